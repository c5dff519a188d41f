// Programs in and out of the calculator: import and export of listings and
// .raw files, the refusals, paste, the command line, and programs run after
// the trip.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "state/calcstate.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "interchange/listing.h"
#include "state/programmemory.h"
#include "tests/support.h"

namespace zelvan {
namespace {

using testing::runlines;
using testing::shown;
using testing::plainvalue;
using testing::tempfolder;

void writefile(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary);
  out << data;
}

std::string readfile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The keys that type a number in run mode.
std::string keysof(const std::string& number) {
  static const char* digit[] = {"82", "72", "73", "74", "62", "63", "64", "52", "53", "54"};
  std::string k = "key";
  for (char c : number) k += std::string(" ") + (c == '.' ? "83" : digit[c - '0']);
  return k + "\n";
}

std::string section(const std::string& out, const std::string& from) {
  size_t p = out.find(from);
  return p == std::string::npos ? "" : out.substr(p);
}

struct Interchange : ::testing::Test {
  tempfolder work, files{true};
  std::string file(const std::string& n) { return files.file(n); }
  testing::scriptresult run(const std::string& lines) { return runlines(work.str(), lines); }
  std::string listing() {
    auto r = run("show prog\n");
    return section(r.out, "prog:\n");
  }
};

TEST_F(Interchange, ImportReplacesProgramMemoryWithThePointerOnStepOne) {
  writefile(file("p.txt"), "01 LBL \"P\"\n02 ENTER\xE2\x86\x91\n03 *\n04 .END.\n");
  auto r = run("key 3\nxeq SIN\nxeq COS\nimport " + file("p.txt") + "\nshow step\nshow display\nshow prog\n");
  EXPECT_NE(r.out.find("import: 4 steps imported from p.txt"), std::string::npos) << r.out << r.err;
  EXPECT_EQ(shown(r.out, "step"), "01 LBL \"P\"");
  EXPECT_EQ(shown(r.out, "display"), "01 LBL \"P\"");
  EXPECT_EQ(section(r.out, "prog:\n"), "prog:\n01 LBL \"P\"\n02 ENTER^\n03 *\n04 END\n");
}

TEST_F(Interchange, RefusedImportsLeaveProgramMemoryAsItWas) {
  run("key 3\nxeq SIN\nxeq COS\nkey 3\n");
  const std::string before = listing();
  ASSERT_EQ(before, "prog:\n01 SIN\n02 COS\n");
  writefile(file("bad.txt"), "01 LBL \"A\"\n02 SIN\n03 FROB\n");
  writefile(file("bad.raw"), std::string("\x59\x59\x1F", 3));
  writefile(file("cut.raw"), std::string("\x59\x91", 2));
  writefile(file("empty.txt"), "; nothing but a comment\n\n");
  struct refusal {
    std::string path, says;
  };
  const refusal kcases[] = {
      {file("bad.txt"), "import: bad.txt: Line 3: cannot read \"03 FROB\" (no such function); nothing loaded"},
      {file("bad.raw"), "import: bad.raw: Unknown byte sequence 1F at offset 2 (0x0002); nothing loaded"},
      {file("cut.raw"), "import: cut.raw: The file ends inside the instruction at offset 1"},
      {file("empty.txt"), "import: empty.txt holds no program steps; nothing loaded"},
      {file("missing.txt"), "import: Cannot read " + file("missing.txt") + "; nothing loaded"},
      {files.str(), "is a folder, not a file; nothing loaded"},
  };
  for (const refusal& c : kcases) {
    auto r = run("import " + c.path + "\n");
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    EXPECT_EQ(listing(), before) << c.path;
  }
}

TEST_F(Interchange, ImportIsRefusedWhileSeveralInstancesRun) {
  writefile(file("p.txt"), "SIN\n");
  auto r = run("key 3\nxeq COS\nkey 3\nconfig 30 2\nimport " + file("p.txt") + "\nshow display\nshow prog\n");
  EXPECT_NE(r.out.find("import: Option is not available with instances > 1"), std::string::npos) << r.out;
  EXPECT_EQ(section(r.out, "prog:\n"), "prog:\n01 COS\n");
}

TEST_F(Interchange, ExportRefusesStepsTheHP41HasNot) {
  auto r = run("key 3\nxeq SIN\nxeq DRAW\nkey 3\nexport " + file("x.raw") + "\nexport " + file("x.txt") + "\n");
  EXPECT_NE(r.out.find("export: Step 2 (DRAW) has no HP-41 instruction and cannot be written to a .raw file; "
                       "nothing exported"),
            std::string::npos)
      << r.out;
  EXPECT_FALSE(std::filesystem::exists(file("x.raw")));
  // A listing holds any step.
  EXPECT_EQ(readfile(file("x.txt")), "01 SIN\n02 DRAW\n03 END\n");
  auto e = run("xeq CLP\nkey 04 04\nexport " + file("e.txt") + "\n");
  EXPECT_NE(e.out.find("export: Program memory is empty; nothing exported"), std::string::npos) << e.out;
}

// A program keyed by hand: LBL "HYP", X^2, X<>Y, X^2, +, SQRT, RTN.
const char* kkeyhyp =
    "key 3\n"
    "key 31 33 4\ntype HYP\nkey 4\n"
    "key 31 13 21 31 13 61 13 31 43\n"
    "key 3\n";

TEST_F(Interchange, AHandKeyedProgramGoesOutAsRawAndComesBackRunning) {
  auto k = run(std::string(kkeyhyp) + keysof("3") + "key 41\n" + keysof("4") + "xeq HYP\nshow x\nexport " +
               file("hyp.raw") + "\n");
  EXPECT_EQ(plainvalue(shown(k.out, "x")), "5") << k.out << k.err;
  // Bytes assembled by hand: the label with its name, six functions, and the
  // .END. pointing 13 bytes (one register and six bytes) back to the label.
  std::string raw = readfile(file("hyp.raw"));
  EXPECT_EQ(raw, std::string("\xC0\x00\xF4\x00HYP\x51\x71\x51\x40\x52\x85\xCC\x01\x29", 16));
  auto r = run("xeq CLP\nkey 04 04\nimport " + file("hyp.raw") + "\nshow prog\n" + keysof("5") + "key 41\n" +
               keysof("12") + "xeq HYP\nshow x\n");
  // The file's .END. is a step now: the program returns from it when called.
  EXPECT_EQ(section(r.out, "prog:\n"),
            "prog:\n01 LBL \"HYP\"\n02 X^2\n03 X<>Y\n04 X^2\n05 +\n06 SQRT\n07 RTN\n08 END\n"
            "x: 13.0000000000000\n");
  // And out again: the same bytes.
  run("export " + file("again.raw") + "\n");
  EXPECT_EQ(readfile(file("again.raw")), raw);
}

// The calendar program of tests/data/calendar.txt, written as HP-41 listings
// are printed (label marks, Unicode signs, "1 E2", "E4", appends with ├).
// The expected values are calendar facts; the blank of the alpha register
// is the no-break space the calculator holds it as.
TEST_F(Interchange, ACalendarListingRunsToKnownResults) {
  const std::string src = std::string(ZELVAN_SOURCE_DIR) + "/tests/data/calendar.txt";
  struct days {
    const char *from, *to, *count;
  };
  const days kdays[] = {
      {"07.201969", "01.012000", "11122"},  // from the first moon landing to 2000
      {"02.282000", "03.012000", "2"},      // 2000 was a leap year
      {"03.011900", "03.012024", "45291"},
  };
  struct weekday {
    const char *date, *alpha, *x;
  };
  const weekday kweek[] = {
      {"07.201969", "DAY:\xC2\xA0SUN", "0"},
      {"12.251999", "DAY:\xC2\xA0SAT", "6"},
      {"02.292000", "DAY:\xC2\xA0TUE", "2"},
      {"03.012024", "DAY:\xC2\xA0" "FRI", "5"},
  };
  auto check = [&](const std::string& before) {
    for (const days& d : kdays) {
      auto r = run(before + keysof(d.from) + "key 41\n" + keysof(d.to) + "xeq DAYS\nshow x\n");
      EXPECT_EQ(plainvalue(shown(r.out, "x")), d.count) << d.from << " to " << d.to << r.err;
    }
    for (const weekday& w : kweek) {
      auto r = run(before + keysof(w.date) + "xeq WDAY\nshow x\nshow alpha\n");
      EXPECT_EQ(shown(r.out, "alpha"), w.alpha) << w.date;
      EXPECT_EQ(trim(shown(r.out, "x")), w.x) << w.date;
    }
  };
  auto imp = run("import " + src + "\n");
  EXPECT_NE(imp.out.find("import: 84 steps imported from calendar.txt"), std::string::npos) << imp.out;
  check("");
  // Through a .raw file and back, it still runs the same.
  auto e = run("export " + file("cal.raw") + "\nxeq CLP\nkey 04 04\nimport " + file("cal.raw") + "\n");
  EXPECT_NE(e.out.find("import: 84 steps imported from cal.raw"), std::string::npos) << e.out;
  check("");
}

TEST_F(Interchange, TheFormatComesFromTheExtensionElseTheContent) {
  writefile(file("prog.bin"), std::string("\x01\x59\xC0\x00\x29", 5));
  writefile(file("prog.lst"), "01 LBL 00\n02 SIN\n");
  writefile(file("prog"), "01 LBL 00\n02 COS\n");
  for (auto [name, last] : {std::pair{"prog.bin", "SIN"}, {"prog.lst", "SIN"}, {"prog", "COS"}}) {
    auto r = run("import " + file(name) + "\nshow prog\n");
    EXPECT_NE(r.out.find("02 " + std::string(last) + "\n"), std::string::npos) << name << r.out;
  }
}

TEST_F(Interchange, CommandLineImportAndExport) {
  writefile(file("in.txt"), "01\xE2\x99\xA6LBL \"CL\"\n02 \xCE\xA3+\n03 END\n");
  auto sh = [&](const std::string& args) {
    std::string cmd = std::string(ZELVAN_BINARY) + " --workdir " + work.str() + " " + args + " 2>" +
                      file("err.txt") + " >" + file("out.txt");
    return std::system(cmd.c_str());
  };
  EXPECT_EQ(sh("--import " + file("in.txt")), 0);
  EXPECT_EQ(readfile(file("out.txt")), "3 steps imported from in.txt\n");
  EXPECT_EQ(sh("--export " + file("out.lst")), 0);
  EXPECT_EQ(readfile(file("out.lst")), "01 LBL \"CL\"\n02 S+\n03 END\n");
  writefile(file("bad.txt"), "NOPE\n");
  EXPECT_NE(sh("--import " + file("bad.txt")), 0);
  EXPECT_NE(readfile(file("err.txt")).find("Line 1: cannot read \"NOPE\""), std::string::npos);
  EXPECT_EQ(listing(), "prog:\n01 LBL \"CL\"\n02 S+\n03 END\n");
}

struct Paste : testing::calctest {};

TEST_F(Paste, StepsGoInAfterTheCurrentStep) {
  replaceprogram({"A", "B", "C"});
  db::program.go(1);
  std::string msg;
  ASSERT_TRUE(pastelisting("01 SIN\n02 X\xE2\x87\x84Y\n", msg)) << msg;
  EXPECT_EQ(programsteps(), (std::vector<std::string>{"A", "SIN", "X<>Y", "B", "C"}));
  EXPECT_EQ(pointerstep(), 3);
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(db::program.number_in(k, db::program.fieldindex("step")), k);
  // A line that cannot be read changes nothing.
  EXPECT_FALSE(pastelisting("COS\nWHAT\n", msg));
  EXPECT_NE(msg.find("Line 2"), std::string::npos) << msg;
  EXPECT_EQ(programsteps().size(), 5u);
  EXPECT_EQ(pointerstep(), 3);
  // Into empty memory the steps come first.
  replaceprogram({});
  db::program.go(1);
  ASSERT_TRUE(pastelisting("LBL 01\nGTO 01\n", msg)) << msg;
  EXPECT_EQ(programsteps(), (std::vector<std::string>{"LBL 01", "GTO 01"}));
  EXPECT_EQ(pointerstep(), 2);
}

}  // namespace
}  // namespace zelvan

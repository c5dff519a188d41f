// Programs in and out of the calculator: import and export of listings and
// .raw files, the refusals, paste, the command line, and programs run after
// the trip.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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
  writefile(file("synth.raw"), std::string("\x01\x90\x7E\xC0\x00\x29", 6));
  writefile(file("synth.txt"), "01 LBL 00\n02 RCL d\n03 END\n");
  struct refusal {
    std::string path, says;
  };
  const refusal kcases[] = {
      {file("bad.txt"), "import: bad.txt: Line 3: cannot read \"03 FROB\" (no such function); nothing loaded"},
      {file("bad.raw"), "import: bad.raw: Unknown byte sequence 1F at offset 2 (0x0002); nothing loaded"},
      {file("cut.raw"), "import: cut.raw: The file ends inside the instruction at offset 1"},
      {file("empty.txt"), "import: empty.txt holds no program steps; nothing loaded"},
      {file("synth.raw"), "import: synth.raw: Step 2 at offset 1 (0x0001): RCL d (90 7E) uses a status register "
                          "Zelvan has not; nothing loaded"},
      {file("synth.txt"), "import: synth.txt: Line 2: cannot read \"02 RCL d\" (the parameter is not a number or "
                          "a stack register); nothing loaded"},
      {file("missing.txt"), "import: Cannot read " + file("missing.txt") + "; nothing loaded"},
      {files.str(), "is a folder, not a file; nothing loaded"},
  };
  for (const refusal& c : kcases) {
    auto r = run("import " + c.path + "\n");
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    EXPECT_EQ(r.status, 1) << c.path;
    EXPECT_EQ(listing(), before) << c.path;
  }
}

TEST_F(Interchange, ImportIsRefusedWhileSeveralInstancesRun) {
  writefile(file("p.txt"), "SIN\n");
  ASSERT_EQ(run("key 3\nxeq COS\nkey 3\n").status, 0);
  instancelock other(work.str());
  ASSERT_TRUE(other.held()) << other.failure();
  auto r = run("import " + file("p.txt") + "\n");
  EXPECT_NE(r.out.find("import: Option is not available with instances > 1"), std::string::npos) << r.out;
  EXPECT_EQ(listing(), "prog:\n01 COS\n");
}

TEST_F(Interchange, ExportRefusesStepsTheHP41HasNot) {
  auto r = run("key 3\nxeq SIN\nxeq DRAW\nkey 3\nexport " + file("x.raw") + "\n");
  EXPECT_NE(r.out.find("export: Step 2 (DRAW) has no HP-41 instruction and cannot be written to a .raw file; "
                       "nothing exported"),
            std::string::npos)
      << r.out;
  EXPECT_FALSE(std::filesystem::exists(file("x.raw")));
  // A listing holds any step.
  run("export " + file("x.txt") + "\n");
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
  // Bytes assembled by hand: the label with its name, six functions, the
  // .END. pointing 13 bytes (one register and six bytes) back to the label,
  // and the checksum: the sum of those bytes modulo 256.
  std::string raw = readfile(file("hyp.raw"));
  EXPECT_EQ(raw, std::string("\xC0\x00\xF4\x00HYP\x51\x71\x51\x40\x52\x85\xCC\x01\x29\xC5", 17));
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

// Hand-made fixtures in tests/data/interchange: one program (the sum of the
// squares of 1 to R00) as a published listing and as .raw files the way HP-41
// tools write them: the program bytes, the checksum byte BD, zero bytes to
// 64; the same with a wrong checksum 42; and the first 12 bytes alone, a
// download that stopped after step 6.
std::string fixture(const std::string& name) {
  return std::string(ZELVAN_SOURCE_DIR) + "/tests/data/interchange/" + name;
}

const char* ksumsq =
    "prog:\n01 LBL \"SQS\"\n02 0\n03 STO 01\n04 LBL 01\n05 RCL 00\n06 X^2\n07 ST+ 01\n08 DSE 00\n"
    "09 GTO 01\n10 RCL 01\n11 RTN\n12 END\n";

TEST_F(Interchange, ARawFileWithChecksumAndTrailerHasTheStepsOfItsListing) {
  auto l = run("import " + fixture("sumsq.txt") + "\nshow prog\n");
  EXPECT_NE(l.out.find("import: 12 steps imported from sumsq.txt\n"), std::string::npos) << l.out;
  EXPECT_EQ(section(l.out, "prog:\n"), ksumsq);
  auto r = run("import " + fixture("sumsq.raw") + "\nshow prog\n" + keysof("4") + "key 33 82 82\nxeq SQS\nshow x\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // The whole outcome: no warning, and no stray step from the checksum.
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "import: 12 steps imported from sumsq.raw");
  EXPECT_EQ(section(r.out, "prog:\n").substr(0, std::string(ksumsq).size()), ksumsq);
  EXPECT_EQ(plainvalue(shown(r.out, "x")), "30");
  // Out again: the same program bytes (this .END. marked as Zelvan marks it,
  // 29), their own checksum, no trailer; and in again, the same steps.
  auto e = run("export " + file("again.raw") + "\nimport " + file("again.raw") + "\nshow prog\n");
  EXPECT_EQ(e.status, 0) << e.err;
  const std::string sumsq = readfile(fixture("sumsq.raw"));
  EXPECT_EQ(readfile(file("again.raw")), sumsq.substr(0, 22) + "\x29\xD9");
  EXPECT_NE(e.out.find("import: 12 steps imported from again.raw\n"), std::string::npos) << e.out;
  EXPECT_EQ(section(e.out, "prog:\n"), ksumsq);
}

TEST_F(Interchange, AWrongChecksumAndACutShortFileAreImportedAndSaidSo) {
  auto b = run("import " + fixture("badsum.raw") + "\nshow prog\n");
  EXPECT_EQ(b.status, 0) << b.err;
  EXPECT_NE(b.out.find("import: 12 steps imported from badsum.raw; warning: the checksum byte is 42 but the "
                       "program bytes add up to BD, so the file may be damaged\n"),
            std::string::npos)
      << b.out;
  EXPECT_EQ(section(b.out, "prog:\n"), ksumsq);
  auto c = run("import " + fixture("cutshort.raw") + "\nshow prog\n");
  EXPECT_EQ(c.status, 0) << c.err;
  EXPECT_NE(c.out.find("import: 7 steps imported from cutshort.raw; the file ends inside a program after step 6 "
                       "and may be cut short (END added)\n"),
            std::string::npos)
      << c.out;
  EXPECT_EQ(section(c.out, "prog:\n"),
            "prog:\n01 LBL \"SQS\"\n02 0\n03 STO 01\n04 LBL 01\n05 RCL 00\n06 X^2\n07 END\n");
}

// tests/data/interchange/escapes.txt writes its texts with \HH escapes:
// "\00\08", a quote mark and 13 blanks, "\8D\BE", a backslash that is
// a backslash, and an alpha register built of such bytes.
TEST_F(Interchange, EscapedTextBytesGoThroughListingRawAndMemory) {
  // The script shows control bytes as \xNN, other Latin-1 bytes as UTF-8.
  std::string memory = "prog:\n01 LBL \"ESC\"\n02 \"\\x00\\x08\"\n03 \"'";
  for (int k = 0; k < 13; ++k) memory += "\xC2\xA0";
  memory += "\"\n04 \"\\x8d\xC2\xBE\"\n05 \"C:\\TEMP\\1\"\n06 \"\\x00\\x08\"\n07 \"|\\x8d\xC2\xBE\"\n08 END\n";
  auto l = run("import " + fixture("escapes.txt") + "\nshow prog\nexport " + file("esc.raw") + "\n");
  EXPECT_EQ(l.status, 0) << l.err;
  EXPECT_EQ(section(l.out, "prog:\n").substr(0, memory.size()), memory);
  // The bytes as the HP-41 holds them, assembled by hand; 48 program bytes
  // and their checksum CC.
  std::string text3 = "\xFE'" + std::string(13, ' ');
  EXPECT_EQ(readfile(file("esc.raw")),
            std::string("\xC0\x00\xF4\x00" "ESC" "\xF2\x00\x08", 10) + text3 + "\xF2\x8D\xBE" +
                "\xF9" "C:\\TEMP\\1" + std::string("\xF2\x00\x08", 3) + "\xF3\x7F\x8D\xBE" + "\xC6\x06\x29\xCC");
  auto r = run("import " + file("esc.raw") + "\nshow prog\nexport " + file("esc.txt") + "\nimport " +
               file("esc.txt") + "\nshow prog\nxeq ESC\nshow alpha\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("import: 8 steps imported from esc.raw\n" + memory), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("import: 8 steps imported from esc.txt\n" + memory), std::string::npos) << r.out;
  EXPECT_EQ(shown(r.out, "alpha"), "\\x00\\x08\\x8d\xC2\xBE");
  // The listing written holds no raw control byte and says every step.
  EXPECT_EQ(readfile(file("esc.txt")),
            "01 LBL \"ESC\"\n02 \"\\00\\08\"\n03 \"'             \"\n04 \"\\8D\\BE\"\n05 \"C:\\TEMP\\1\"\n"
            "06 \"\\00\\08\"\n07 >\"\\8D\\BE\"\n08 END\n");
  for (unsigned char c : r.out) EXPECT_TRUE(c == '\n' || c >= 0x20) << int(c);
}

TEST_F(Interchange, AFailedImportOrExportEndsTheScriptWithStatusOne) {
  writefile(file("p.txt"), "01 SIN\n02 END\n");
  struct failing {
    std::string line, says;
  };
  const failing kcases[] = {
      {"import " + file("missing.txt"), "import: Cannot read " + file("missing.txt") + "; nothing loaded\n"},
      {"import " + fixture("escapes.txt") + "x", "; nothing loaded\n"},
      {"export " + file("no/such/folder/p.raw"), "export: Cannot write " + file("no/such/folder/p.raw") + "\n"},
      {"key 3\nxeq DRAW\nkey 3\nexport " + file("d.raw"), "export: Step 2 (DRAW) has no HP-41 instruction"},
  };
  for (const failing& c : kcases) {
    auto r = run("import " + file("p.txt") + "\n" + c.line + "\nshow x\n");
    EXPECT_EQ(r.status, 1) << c.line << "\n" << r.out << r.err;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    // The outcome is the last line: the lines after the failure did not run.
    EXPECT_EQ(r.out.find("x: "), std::string::npos) << r.out;
  }
  auto empty = run("xeq CLP\nkey 04 04\nexport " + file("e.txt") + "\nshow x\n");
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.out, "export: Program memory is empty; nothing exported\n");
  // Imports that warn have done their work.
  auto warned = run("import " + fixture("badsum.raw") + "\nshow x\n");
  EXPECT_EQ(warned.status, 0) << warned.err;
  EXPECT_NE(warned.out.find("x: "), std::string::npos);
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

// The program itself, as another user who may read the working folder but
// not write it (the tests may run as root, whom no permission stops).
int runasreader(const std::vector<std::string>& args, const std::string& out, const std::string& err) {
  pid_t pid = fork();
  if (pid == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
    if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr)) _exit(91);
    std::vector<char*> argv{const_cast<char*>(ZELVAN_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(ZELVAN_BINARY, argv.data());
    _exit(92);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// Every file of a folder with its size and time, to see that nothing there
// was written, made or removed.
std::string folderstate(const std::filesystem::path& p) {
  std::string s;
  for (const auto& e : std::filesystem::recursive_directory_iterator(p)) {
    s += e.path().string();
    if (e.is_regular_file())
      s += " " + std::to_string(e.file_size()) + " " +
           std::to_string(e.last_write_time().time_since_epoch().count());
    s += "\n";
  }
  return s;
}

TEST_F(Interchange, CommandLineExportReadsAReadOnlyWorkingFolder) {
  namespace fs = std::filesystem;
  writefile(file("in.txt"), "01 LBL \"RO\"\n02 \"\\01\"\n03 END\n");
  ASSERT_EQ(run("import " + file("in.txt") + "\n").status, 0);
  const fs::perms readonly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(files.p, fs::perms::all);
  fs::permissions(work.p / "dat", readonly);
  fs::permissions(work.p, readonly);
  const std::string before = folderstate(work.p);
  const std::string out = file("out.txt"), err = file("err.txt");
  EXPECT_EQ(runasreader({"--workdir", work.str(), "--export", file("ro.raw")}, out, err), 0) << readfile(err);
  EXPECT_EQ(readfile(out), "3 steps exported to ro.raw\n");
  EXPECT_EQ(readfile(file("ro.raw")), std::string("\xC0\x00\xF3\x00RO\xF1\x01\xC2\x01\x29\x32", 12));
  EXPECT_EQ(runasreader({"--workdir", work.str(), "--export", file("ro.txt")}, out, err), 0) << readfile(err);
  EXPECT_EQ(readfile(file("ro.txt")), "01 LBL \"RO\"\n02 \"\\01\"\n03 END\n");
  // A target that cannot be written is still a failure; an import, which
  // writes program memory, is still refused.
  EXPECT_EQ(runasreader({"--workdir", work.str(), "--export", work.file("x.raw")}, out, err), 1);
  EXPECT_EQ(readfile(err), "error: Cannot write " + work.file("x.raw") + "\n");
  EXPECT_EQ(runasreader({"--workdir", work.str(), "--import", file("in.txt")}, out, err), 1);
  EXPECT_NE(readfile(err).find("working folder is read-only"), std::string::npos) << readfile(err);
  EXPECT_EQ(folderstate(work.p), before);
  fs::permissions(work.p, fs::perms::owner_all, fs::perm_options::add);
  fs::permissions(work.p / "dat", fs::perms::owner_all, fs::perm_options::add);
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

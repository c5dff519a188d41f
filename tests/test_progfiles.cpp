// Program files, GETP and SAVEP, and the catalogues.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "state/calcstate.h"
#include "session/startup.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "operations/stack.h"
#include "state/programmemory.h"
#include "program/progfiles.h"
#include "tests/support.h"

using namespace zelvan;
using zelvan::testing::runlines;
using zelvan::testing::shown;
using folder = zelvan::testing::tempfolder;
namespace fs = std::filesystem;

namespace {

// GETP and SAVEP by their routine names.
void getprg() { callroutine(rid::get_program); }
void saveprg() { callroutine(rid::save_program); }

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writefile(const std::string& path, const std::string& data) {
  std::ofstream o(path, std::ios::binary | std::ios::trunc);
  o << data;
}

std::string padded(const std::string& s) { return s + std::string(48 - s.size(), ' ') + "\r\n"; }

std::vector<std::string> program() {
  std::vector<std::string> r;
  for (int k = 1; k <= stepcount(); ++k) r.push_back(steplinetext(k));
  return r;
}

// Keys a small program: SIN, 12, +, "HI", STO 05.
const char* kkeyprogram =
    "key 03\nkey 23\nkey 72 73\nkey 61\nkey 04\ntype HI\nkey 04\nkey 33 82 63\nkey 03\n";

class Files : public zelvan::testing::calctest {
 protected:
  std::string ext(const std::string& n) { return f.file("extendedmem/" + n); }
  void alpha(const std::string& a) { stackput("alpha", a); }
};

}  // namespace

TEST(ProgramFiles, SavepThenGetpRoundTrip) {
  for (const char* name : {"DEMO", ",DEMO"}) {
    folder f;
    auto r = runlines(f.str(), std::string(kkeyprogram) + "key 04\ntype " + name +
                                   "\nkey 04\nxeq SAVEP\nxeq CLP\nshow step\nkey 04\ntype DEMO\nkey 04\nxeq GETP\nshow step\nshow prog\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("step: 00 REG 999\n"), std::string::npos) << r.out;
    EXPECT_EQ(shown(r.out, "step"), "01 SIN") << name;
    EXPECT_NE(r.out.find("prog:\n01 SIN\n02 12\n03 +\n04 \"HI\"\n05 STO 05\n"), std::string::npos) << r.out;
    // One line per step, padded to the step field, CR LF; nothing else.
    EXPECT_EQ(slurp(f.file("extendedmem/DEMO.prg")),
              padded("SIN") + padded("12") + padded("+") + padded("\"HI\"") + padded("STO 05"))
        << name;
  }
}

TEST(ProgramFiles, AFileWrittenBySavepLoadsBackByteForByteAfterARestart) {
  folder f;
  auto r = runlines(f.str(), std::string(kkeyprogram) +
                                 "key 04\ntype DEMO\nkey 04\nxeq SAVEP\nshow prog\nrestart\nxeq CLP\n"
                                 "key 04\ntype DEMO\nkey 04\nxeq GETP\nkey 04\ntype COPY\nkey 04\nxeq SAVEP\nshow prog\n");
  ASSERT_EQ(r.status, 0) << r.err;
  std::string a = slurp(f.file("extendedmem/DEMO.prg")), b = slurp(f.file("extendedmem/COPY.prg"));
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  size_t first = r.out.find("prog:\n"), second = r.out.rfind("prog:\n");
  ASSERT_NE(first, second);
  EXPECT_EQ(r.out.substr(first, second - first), r.out.substr(second));
}

TEST(ProgramFiles, AnEmptyProgramMemoryMakesAnEmptyFile) {
  folder f;
  auto r = runlines(f.str(), "key 04\ntype NIL\nkey 04\nxeq SAVEP\nkey 72\nxeq GETP\nkey 03\nshow step\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(f.file("extendedmem/NIL.prg")));
  EXPECT_EQ(fs::file_size(f.file("extendedmem/NIL.prg")), 0u);
  EXPECT_EQ(shown(r.out, "step"), "00 REG 999");
}

TEST(ProgramFiles, AGetpStepChainsToTheNextProgram) {
  folder f;
  fs::create_directories(f.file("extendedmem"));
  // The file is written before the first start so the folder is created
  // around it; the loaded program runs from its step 1.
  writefile(f.file("extendedmem/next.prg"), padded("7") + padded("ENTER^") + padded("+") + padded("STOP") +
                                                padded("99"));
  auto r = runlines(f.str(),
                    "key 03\nkey 04\ntype NEXT\nkey 04\nxeq GETP\nkey 72\nkey 03\nkey 31 43\nkey 84\n"
                    "show x\nshow step\nshow prog\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out, "x"), "14");
  EXPECT_EQ(shown(r.out, "step"), "05 99");
  EXPECT_NE(r.out.find("prog:\n01 7\n02 ENTER^\n03 +\n04 STOP\n05 99\n"), std::string::npos) << r.out;
}

TEST_F(Files, NamesAreFoundWithoutRegardToCase) {
  writefile(ext("abc.PRG"), padded("LN"));
  alpha("ABC");
  getprg();
  EXPECT_FALSE(cs.hayerror) << cs.msgsent;
  EXPECT_EQ(program(), (std::vector<std::string>{"LN"}));
  EXPECT_EQ(pointerstep(), 1);
  // SAVEP replaces the file that answers to the name instead of adding one.
  replaceprogram({"COS", "TAN"});
  alpha("Abc");
  saveprg();
  EXPECT_EQ(slurp(ext("abc.PRG")), padded("COS") + padded("TAN"));
  int prgfiles = 0;
  for (auto& e : fs::directory_iterator(f.file("extendedmem"))) prgfiles += upper(e.path().extension().string()) == ".PRG";
  EXPECT_EQ(prgfiles, 1);
}

TEST_F(Files, GetpLeavesProgramMemoryAloneWhenTheFileCannotBeLoaded) {
  const std::vector<std::string> before = {"LBL 01", "SIN", "GTO 01"};
  struct {
    const char* name;
    std::string data;  // nullptr-like: "" with no file written when `write` is false
    bool write;
    const char* message;
  } cases[] = {
      {"MISSING", "", false, "FL NOT FOUND"},
      {"LONG", padded("SIN") + std::string(49, 'X') + "\r\n", true, "FILE ERROR"},
      {"BINARY", std::string("SIN\r\n\x01\x02\x03\r\n", 10), true, "FILE ERROR"},
  };
  for (auto& c : cases) {
    replaceprogram(before);
    db::templ.go(2);
    if (c.write) writefile(ext(std::string(c.name) + ".prg"), c.data);
    alpha(c.name);
    cs.hayerror = false;
    getprg();
    EXPECT_TRUE(cs.hayerror) << c.name;
    EXPECT_EQ(cs.msgsent, c.message) << c.name;
    EXPECT_EQ(program(), before) << c.name;
    EXPECT_EQ(pointerstep(), 2) << c.name;
  }
}

TEST_F(Files, NamesThatCouldLeaveTheFolderAreRefused) {
  replaceprogram({"SIN"});
  fs::create_directories(f.file("extendedmem/sub"));
  for (const char* name : {"../OUT", "sub/IN", "..", "A\\B", "C:D", ",../OUT"}) {
    alpha(name);
    cs.hayerror = false;
    saveprg();
    EXPECT_TRUE(cs.hayerror) << name;
    EXPECT_EQ(cs.msgsent, "NAME ERR") << name;
    cs.hayerror = false;
    getprg();
    EXPECT_EQ(cs.msgsent, "NAME ERR") << name;
  }
  EXPECT_FALSE(fs::exists(f.file("OUT.prg")));
  EXPECT_FALSE(fs::exists(f.file("extendedmem/sub/IN.prg")));
  EXPECT_TRUE(fs::is_empty(f.file("extendedmem/sub")));
  EXPECT_EQ(program(), (std::vector<std::string>{"SIN"}));
}

TEST_F(Files, AnEmptyAlphaRegisterIsAlphaEmpty) {
  replaceprogram({"SIN"});
  for (void (*fn)() : {getprg, saveprg}) {
    h.messages.clear();
    alpha("");
    cs.hayerror = false;
    fn();
    ASSERT_EQ(h.messages.size(), 1u);
    EXPECT_EQ(h.messages[0], "Alpha Empty");
    EXPECT_FALSE(cs.hayerror);
  }
  // A comma alone leaves no name either.
  h.messages.clear();
  alpha(",");
  saveprg();
  EXPECT_EQ(h.messages, (std::vector<std::string>{"Alpha Empty"}));
  EXPECT_TRUE(fs::is_empty(f.file("extendedmem")));
}

TEST_F(Files, GetpClearsTheReturnStackAndClosesTheProgramWindow) {
  writefile(ext("P.prg"), padded("SIN"));
  db::stack.gofirst();
  db::stack.setnum("sub1", 5);
  db::stack.setnum("sub2", 9);
  cs.openprogram = true;
  cs.disablestack = "SI";
  alpha("P");
  getprg();
  EXPECT_EQ(db::stack.num("sub1"), 0);
  EXPECT_EQ(db::stack.num("sub2"), 0);
  EXPECT_EQ(cs.disablestack, "NO");
  ASSERT_FALSE(h.windowcalls.empty());
  EXPECT_EQ(h.windowcalls.back(), "keyprg close");
}

TEST_F(Files, LoadingWhileAnotherInstanceHoldsProgramMemoryChangesNothing) {
  replaceprogram({"SIN", "COS"});
  db::commitop();
  db::beginop();
  writefile(ext("P.prg"), padded("TAN"));
  store other("other");
  std::string err;
  ASSERT_TRUE(other.open(f.file("template.41c"), false, err)) << err;
  alpha("P");
  getprg();
  EXPECT_TRUE(cs.hayerror);
  // The reason in the message box, the failure in the display.
  EXPECT_EQ(cs.msgsent, "FILE ERROR");
  ASSERT_FALSE(h.messages.empty());
  EXPECT_EQ(h.messages.back(), "Option is not available with\n instances > 1");
  EXPECT_EQ(program(), (std::vector<std::string>{"SIN", "COS"}));
  other.close();
  // The store is still usable, and shared: the next load goes through.
  cs.hayerror = false;
  getprg();
  EXPECT_FALSE(cs.hayerror);
  EXPECT_EQ(program(), (std::vector<std::string>{"TAN"}));
  EXPECT_FALSE(db::templ.isexclusive());
}

TEST_F(Files, LoadStepsIsRefusedWithSeveralInstancesAndChecksEveryStep) {
  replaceprogram({"SIN"});
  std::string err;
  setconfigvalue(30, "2");
  EXPECT_EQ(loadsteps({"COS"}, true, err), loadresult::refused);
  EXPECT_EQ(program(), (std::vector<std::string>{"SIN"}));
  setconfigvalue(30, "1");
  EXPECT_EQ(loadsteps({"COS", std::string(49, 'A')}, true, err), loadresult::failed);
  EXPECT_EQ(program(), (std::vector<std::string>{"SIN"}));
  EXPECT_EQ(loadsteps({"COS  ", "TAN"}, true, err), loadresult::loaded) << err;
  EXPECT_EQ(program(), (std::vector<std::string>{"COS", "TAN"}));
  EXPECT_EQ(pointerstep(), 1);
}

TEST_F(Files, CatalogueEntries) {
  writefile(f.file("b.PRG"), "");
  writefile(f.file("a.prg"), "");
  writefile(f.file("notes.txt"), "");
  writefile(f.file("programs/c.prg"), "");
  EXPECT_EQ(catalogentries(1).size(), 3u);
  std::vector<std::string> names;
  for (auto& e : catalogentries(1)) names.push_back(e.display);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));

  // CAT 4 shows every file of the extended memory with the kind's letter.
  EXPECT_TRUE(catalogentries(4).empty());
  writefile(ext("DATA.dat"), "");
  writefile(ext("DATA.dat-lock"), "");
  writefile(ext("text.asc"), "");
  writefile(ext("PROG.prg"), "");
  auto c4 = catalogentries(4);
  ASSERT_EQ(c4.size(), 3u);
  EXPECT_EQ(c4[0].display, "DATA");
  EXPECT_EQ(c4[0].expo, "  D");
  EXPECT_EQ(c4[1].display, "PROG");
  EXPECT_EQ(c4[1].expo, "  P");
  EXPECT_EQ(c4[2].expo, "  A");

  // CAT 2, 3 and 7 list the dictionary by its catalogue number.
  auto has = [](const std::vector<catentry>& v, const char* n) {
    for (auto& e : v)
      if (e.display == n) return true;
    return false;
  };
  EXPECT_TRUE(has(catalogentries(3), "SIN"));
  EXPECT_FALSE(has(catalogentries(2), "SIN"));
  EXPECT_TRUE(has(catalogentries(7), "POKE"));
  EXPECT_TRUE(catalogentries(5).empty());
  EXPECT_TRUE(catalogentries(6).empty());
}

TEST(Catalogues, EmptyListingsAndWhatComesBack) {
  folder f;
  auto r = runlines(f.str(),
                    "key 72\nkey 31 41 64\nshow display\nkey 44\nkey 31 41 62\nshow display\nkey 44\n"
                    "key 31 41 63\nshow display\n"
                    "key 31 32 04\ntype SIN\nkey 04\nkey 15\nkey 31 41 64\nshow display\nshow expo\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // CAT 6 and CAT 4 with nothing to show; CAT 5 shows nothing and leaves X;
  // CAT 6 with an assignment ends on the display it started from.
  EXPECT_NE(r.out.find("display: CAT EMPTY\ndisplay: CAT EMPTY\ndisplay: 1.0000\ndisplay: 1.0000\nexpo: \n"),
            std::string::npos)
      << r.out;
}

TEST(Catalogues, CatInProgramModeIsAStepThatDoesNothing) {
  folder f;
  auto r = runlines(f.str(), "key 03\nxeq CAT\nkey 64\nkey 72\nkey 03\nkey 31 43\nkey 84\nshow prog\nshow x\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("prog:\n01 CAT 6\n02 1\n"), std::string::npos) << r.out;
  EXPECT_EQ(shown(r.out, "x"), "1");
}

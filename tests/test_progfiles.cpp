// Program files, GETP and SAVEP, and the catalogues.
#include <gtest/gtest.h>

#include <sys/file.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "session/startup.h"
#include "store/stores.h"
#include "state/programmemory.h"
#include "program/progfiles.h"
#include "app/headless.h"
#include "tests/observe.h"

using namespace zelvan;
using zelvan::testing::runlines;
using zelvan::testing::shown;
using zelvan::testing::calcfolder;
using zelvan::testing::errorshown;
using zelvan::testing::heldstore;
using zelvan::testing::livecalc;
using zelvan::testing::storefile;
using folder = zelvan::testing::tempfolder;
namespace fs = std::filesystem;

namespace {

// Checks that programs travel unchanged between program memory and .prg files, that a load which
// fails leaves memory as it was, and what the catalogues list. Whole sessions run as scripts
// through runlines; FilesLive keeps a calculator running while the test changes its stores and
// files from outside; Files calls the loading and catalogue functions directly. The helpers build
// and read the exact bytes of a file. A missing file reads as an empty string, so tests that
// compare contents must also rule out that case where it matters.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Binary mode keeps CR LF as given. A path whose folder does not exist writes nothing and reports
// nothing, so the folder must be there first.
void writefile(const std::string& path, const std::string& data) {
  std::ofstream o(path, std::ios::binary | std::ios::trunc);
  o << data;
}

// One record is a 48-character field and CR LF, 50 bytes: SIN gets 45 blanks. A longer text must
// not be passed, as the unsigned subtraction would wrap.
std::string padded(const std::string& s) { return s + std::string(48 - s.size(), ' ') + "\r\n"; }

// Steps count from 1, so the loop includes stepcount(); empty memory gives an empty list.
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
};

// A calculator running on a folder: alpha is set as the stack window sets
// it, GETP and SAVEP run by XEQ, program memory is read from its store.
class FilesLive : public ::testing::Test {
 protected:
  // The calculator is built on f_ and h_, so it starts after them and TearDown ends it while both
  // still exist.
  void SetUp() override { c_ = std::make_unique<livecalc>(f_.str(), h_); }
  void TearDown() override { c_.reset(); }
  std::string ext(const std::string& n) { return f_.file("extendedmem/" + n); }
  // Writes the register straight into the stack store, so a name reaches GETP or SAVEP exactly as
  // given, with its case, slashes or commas, without going through the keys.
  void alpha(const std::string& a) { storefile(f_.file("dat/stack.41c")).set(1, "alpha", a); }
  void run(const std::string& name) { c_->xeq(name); }
  calcfolder f_;
  headless h_;
  std::unique_ptr<livecalc> c_;
};

}  // namespace

// A leading comma is not part of the name: both spellings must write DEMO.prg, and GETP then loads
// it as plain DEMO. The step shown between CLP and GETP proves that memory was empty, so the steps
// listed at the end can only come from the file.
TEST(ProgramFiles, SavepThenGetpRoundTrip) {
  for (const char* name : {"DEMO", ",DEMO"}) {
    folder f;
    auto r = runlines(f.str(), std::string(kkeyprogram) + "key 04\ntype " + name +
                                   "\nkey 04\nxeq SAVEP\nxeq CLP\nkey 04 04\nshow step\nkey 04\ntype DEMO\nkey 04\nxeq GETP\nshow step\nshow prog\n");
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

// DEMO is saved, loaded after a restart and saved again as COPY, so a difference made by either
// direction shows up as a difference between the two files.
TEST(ProgramFiles, AFileWrittenBySavepLoadsBackByteForByteAfterARestart) {
  folder f;
  auto r = runlines(f.str(), std::string(kkeyprogram) +
                                 "key 04\ntype DEMO\nkey 04\nxeq SAVEP\nshow prog\nrestart\nxeq CLP\nkey 04 04\n"
                                 "key 04\ntype DEMO\nkey 04\nxeq GETP\nkey 04\ntype COPY\nkey 04\nxeq SAVEP\nshow prog\n");
  ASSERT_EQ(r.status, 0) << r.err;
  std::string a = slurp(f.file("extendedmem/DEMO.prg")), b = slurp(f.file("extendedmem/COPY.prg"));
  // Two missing files would both read as empty and compare equal.
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  // The first listing runs up to the second and the second to the end of the output, so nothing
  // else may be shown after either. With a single listing both searches find the same place, which
  // the assertion catches.
  size_t first = r.out.find("prog:\n"), second = r.out.rfind("prog:\n");
  ASSERT_NE(first, second);
  EXPECT_EQ(r.out.substr(first, second - first), r.out.substr(second));
}

TEST(ProgramFiles, AnEmptyProgramMemoryMakesAnEmptyFile) {
  folder f;
  auto r = runlines(f.str(), "key 04\ntype NIL\nkey 04\nxeq SAVEP\nkey 72\nxeq GETP\nkey 03\nshow step\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // slurp cannot tell an empty file from a missing one, so existence is checked on its own.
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
  // The program keyed in is "NEXT", GETP, 1; RTN (31 43) and R/S (84) start it from the top. GETP
  // replaces that program while it runs and goes on at step 1 of the new one: 7 ENTER^ + gives 14,
  // and STOP leaves the pointer on 05. Had the old 1 or the 99 run, X would differ.
  auto r = runlines(f.str(),
                    "key 03\nkey 04\ntype NEXT\nkey 04\nxeq GETP\nkey 72\nkey 03\nkey 31 43\nkey 84\n"
                    "show x\nshow step\nshow prog\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_VALUE(shown(r.out, "x"), "14");
  EXPECT_EQ(shown(r.out, "step"), "05 99");
  EXPECT_NE(r.out.find("prog:\n01 7\n02 ENTER^\n03 +\n04 STOP\n05 99\n"), std::string::npos) << r.out;
}

TEST_F(FilesLive, NamesAreFoundWithoutRegardToCase) {
  writefile(ext("abc.PRG"), padded("LN"));
  alpha("ABC");
  run("GETP");
  EXPECT_EQ(errorshown(livecalc::display()), "");
  EXPECT_EQ(f_.steps(), (std::vector<std::string>{"LN"}));
  EXPECT_EQ(c_->stepnumber(), 1);
  // SAVEP replaces the file that answers to the name instead of adding one.
  f_.setprogram({"COS", "TAN"});
  // A third spelling, matching neither the file name nor the alpha text used before, must still
  // find abc.PRG.
  alpha("Abc");
  run("SAVEP");
  EXPECT_EQ(slurp(ext("abc.PRG")), padded("COS") + padded("TAN"));
  int prgfiles = 0;
  for (auto& e : fs::directory_iterator(f_.file("extendedmem"))) {
    std::string x = e.path().extension().string();
    // toupper takes an unsigned char value; a negative char would be undefined behaviour.
    for (auto& ch : x) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    prgfiles += x == ".PRG";
  }
  EXPECT_EQ(prgfiles, 1);
}

// Both bad files begin with a valid SIN, so a loader that stored steps while still reading would
// be caught with memory half replaced. LONG has a line of 49 characters, one more than the step
// field, and BINARY has control bytes; its length of 10 is 3 + 2 + 3 + 2.
TEST_F(FilesLive, GetpLeavesProgramMemoryAloneWhenTheFileCannotBeLoaded) {
  const std::vector<std::string> before = {"LBL 01", "SIN", "GTO 01"};
  struct {
    const char* name;
    std::string data;  // written only when `write` is set
    bool write;
    const char* message;
  } cases[] = {
      {"MISSING", "", false, "FL NOT FOUND"},
      {"LONG", padded("SIN") + std::string(49, 'X') + "\r\n", true, "FILE ERROR"},
      {"BINARY", std::string("SIN\r\n\x01\x02\x03\r\n", 10), true, "FILE ERROR"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    f_.setprogram(before);
    // The pointer starts on step 2 because a successful load puts it on 1, so a failed load that
    // moved it would be noticed.
    c_->keys("31 34 83 82 82 73");  // GTO .002
    ASSERT_EQ(c_->stepnumber(), 2);
    if (c.write) writefile(ext(std::string(c.name) + ".prg"), c.data);
    alpha(c.name);
    run("GETP");
    EXPECT_EQ(livecalc::display(), c.message);
    EXPECT_EQ(f_.steps(), before);
    EXPECT_EQ(c_->stepnumber(), 2);
    // Back-arrow clears the message so that the next case starts without it.
    c_->keys("44");
  }
}

TEST_F(FilesLive, NamesThatCouldLeaveTheFolderAreRefused) {
  f_.setprogram({"SIN"});
  // The subfolder exists, so sub/IN is refused for its name and not because the path cannot be
  // opened.
  fs::create_directories(f_.file("extendedmem/sub"));
  for (const char* name : {"../OUT", "sub/IN", "..", "A\\B", "C:D", ",../OUT"}) {
    SCOPED_TRACE(name);
    alpha(name);
    run("SAVEP");
    EXPECT_EQ(livecalc::display(), "NAME ERR");
    c_->keys("44");
    run("GETP");
    EXPECT_EQ(livecalc::display(), "NAME ERR");
    c_->keys("44");
  }
  // Seen from extendedmem, ../OUT would be OUT.prg in the calculator's own folder, so that is
  // where a stray file would appear.
  EXPECT_FALSE(fs::exists(f_.file("OUT.prg")));
  EXPECT_FALSE(fs::exists(f_.file("extendedmem/sub/IN.prg")));
  EXPECT_TRUE(fs::is_empty(f_.file("extendedmem/sub")));
  EXPECT_EQ(f_.steps(), (std::vector<std::string>{"SIN"}));
}

TEST_F(FilesLive, AnEmptyAlphaRegisterIsAlphaEmpty) {
  f_.setprogram({"SIN"});
  for (const char* fn : {"GETP", "SAVEP"}) {
    SCOPED_TRACE(fn);
    // Cleared before each run so that the count of one belongs to this function alone.
    h_.messages.clear();
    alpha("");
    run(fn);
    ASSERT_EQ(h_.messages.size(), 1u);
    EXPECT_EQ(h_.messages[0], "Alpha Empty");
    EXPECT_EQ(errorshown(livecalc::display()), "");
  }
  // A comma alone leaves no name either.
  h_.messages.clear();
  alpha(",");
  run("SAVEP");
  EXPECT_EQ(h_.messages, (std::vector<std::string>{"Alpha Empty"}));
  // Neither SAVEP run may leave a file with an empty name behind.
  EXPECT_TRUE(fs::is_empty(f_.file("extendedmem")));
}

TEST_F(FilesLive, GetpClearsTheReturnStackAndClosesTheProgramWindow) {
  writefile(ext("P.prg"), padded("SIN"));
  // The program window is open (only the window itself raises its flag).
  ASSERT_TRUE(livecalc::setstate("openprogram", "true"));
  // Right after ENTER, with two returns pending.
  c_->keys("41");
  {
    storefile s(f_.file("dat/stack.41c"));
    s.set(1, "sub1", "5");
    s.set(1, "sub2", "9");
    s.set(1, "x", "1");
    s.set(1, "y", "2");
    s.set(1, "z", "3");
  }
  alpha("P");
  // Cleared just before GETP, so the close call found below can only come from it. ENTER had
  // disabled the stack lift, so "lifts" afterwards shows that GETP enabled it.
  h_.windowcalls.clear();
  run("GETP");
  EXPECT_VALUE(c_->stack("sub1"), "0");
  EXPECT_VALUE(c_->stack("sub2"), "0");
  EXPECT_EQ(c_->lift(), "lifts");
  EXPECT_NE(std::find(h_.windowcalls.begin(), h_.windowcalls.end(),
                      headless::windowcall{sidewindow::program, windowaction::close}),
            h_.windowcalls.end());
}

// The refusal is tried twice, from the keyboard and as a program step. Flag 01 is record 2 of the
// flag store and is set to 0 first: if the run went on past the refused GETP, SF 01 would turn it
// to 1.
TEST_F(FilesLive, LoadingWhileAnotherInstanceHoldsProgramMemoryChangesNothing) {
  f_.setprogram({"SIN", "COS"});
  writefile(ext("P.prg"), padded("TAN"));
  alpha("P");
  {
    heldstore other(f_.file("template.41c"));
    run("GETP");
    ASSERT_FALSE(h_.messages.empty());
    EXPECT_EQ(h_.messages.back(), "Option is not available with\n instances > 1");
    EXPECT_EQ(f_.steps(), (std::vector<std::string>{"SIN", "COS"}));
    // A failure, not a quiet return: as a step, the refused GETP stops the
    // run on itself.
    const std::vector<std::string> prog = {"GETP", "SF 01", "STOP"};
    f_.setprogram(prog);
    storefile(f_.file("dat/flags.41c")).set(2, "status", "0");
    h_.messages.clear();
    c_->keys("31 34 83 82 82 72 84");
    EXPECT_EQ(h_.messages.size(), 1u);
    EXPECT_EQ(f_.steps(), prog);
    EXPECT_EQ(storefile(f_.file("dat/flags.41c")).get(2, "status"), "0");
  }
  // The store is still usable, and shared: the next load goes through.
  c_->keys("44");
  // Alpha still holds P, so the same load that was refused now succeeds.
  run("GETP");
  EXPECT_EQ(errorshown(livecalc::display()), "");
  EXPECT_EQ(f_.steps(), (std::vector<std::string>{"TAN"}));
  // flock belongs to the open file, so this new descriptor competes even with locks taken in the
  // same process. A shared lock is granted at once unless someone holds the file exclusively;
  // LOCK_NB makes the test fail instead of waiting.
  int fd = ::open(f_.file("template.41c-lock").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(flock(fd, LOCK_SH | LOCK_NB), 0) << "no instance holds program memory alone";
  ::close(fd);
}

// Walks through the three results in turn: refused while a second instance lives, failed on a step
// of 49 characters, and loaded. In the failed call COS is valid but still must not be stored, so
// the steps are checked before memory changes. A successful load drops trailing blanks and puts
// the pointer on step 1.
TEST_F(Files, LoadStepsIsRefusedWithSeveralInstancesAndChecksEveryStep) {
  replaceprogram({"SIN"});
  std::string err;
  {
    instancelock other(workfolder());
    ASSERT_TRUE(other.held()) << other.failure();
    EXPECT_EQ(loadsteps({"COS"}, true, err), loadresult::refused);
    EXPECT_EQ(program(), (std::vector<std::string>{"SIN"}));
  }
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
  // Empty program memory is its .END. alone, then the files.
  std::vector<std::string> names;
  for (auto& e : catalogentries(1)) names.push_back(e.display);
  EXPECT_EQ(names, (std::vector<std::string>{".END. REG 999", "a", "b", "c"}));

  // CAT 4 shows every file of the extended memory with the kind's letter.
  EXPECT_TRUE(catalogentries(4).empty());
  writefile(ext("DATA.dat"), "");
  writefile(ext("DATA.dat-lock"), "");
  writefile(ext("text.asc"), "");
  writefile(ext("PROG.prg"), "");
  auto c4 = catalogentries(4);
  // Guards the indexing below, which would otherwise read past the end of a shorter list.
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
  // Key 72 puts 1 in X so that a return to X shows 1.0000 and not the 0.0000 of a fresh
  // calculator. 31 41 is CATALOG, followed by 64, 62 or 63 for 6, 4 or 5; 31 32 assigns SIN to key
  // 15, and tick getkey lets the catalogue pause pass.
  auto r = runlines(f.str(),
                    "key 72\nkey 31 41 64\nshow display\nkey 44\nkey 31 41 62\nshow display\nkey 44\n"
                    "key 31 41 63\nshow display\n"
                    "key 31 32 04\ntype SIN\nkey 04\nkey 15\nkey 31 41 64\nshow display\nshow expo\n"
                    "tick getkey\nshow display\nshow expo\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // CAT 6 and CAT 4 with nothing to show; CAT 5 shows nothing and leaves X;
  // CAT 6 with an assignment shows it with its key, and after the
  // catalogue pause ends on the display it started from.
  EXPECT_NE(r.out.find("display: CAT EMPTY\ndisplay: CAT EMPTY\ndisplay: 1.0000\ndisplay: SIN\nexpo: 15\n"
                       "display: 1.0000\nexpo: \n"),
            std::string::npos)
      << r.out;
}

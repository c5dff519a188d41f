// Program memory's decoded steps: what each step text means, the decoded
// form kept beside the store and brought up to date when a step changes,
// and the labels found through it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "state/calcstate.h"
#include "state/commands.h"
#include "state/programmemory.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "program/decodedsteps.h"
#include "program/labels.h"
#include "program/runner.h"
#include "tests/support.h"

using namespace zelvan;

namespace {

struct decodecase {
  const char* stored;
  stepkind kind;
  const char* routine;  // the routine a call runs, "" for none
  const char* value;    // number, text: what X or alpha takes; LBL: the name key; GTO, XEQ: the label
  const char* arg;      // the parameter as decoded
};

const decodecase kdecoded[] = {
    {"12", stepkind::number, "", "12", ""},
    {"-3.50", stepkind::number, "", "-3.5", ""},
    {"1.5E-3", stepkind::number, "", "0.0015", ""},
    {"\"AB C\"", stepkind::text, "", "AB\xA0" "C", ""},
    {"^HELLO", stepkind::text, "", "HELLO", ""},
    {"SIN", stepkind::call, "seno", "", ""},
    {"sin", stepkind::call, "seno", "", ""},
    {"-", stepkind::call, "menos", "", ""},
    {"STO 05", stepkind::call, "prsto", "", "05"},
    {"RCL IND 12", stepkind::call, "prrcl", "", "IND 12"},
    {"ISG 02", stepkind::call, "prisg", "", "02"},
    {"VIEW X", stepkind::call, "prview", "", "X"},
    {"X=Y?", stepkind::call, "xigualy", "", ""},
    {"POKE", stepkind::call, "poke", "", ""},
    {"EVAL", stepkind::call, "eval41", "", ""},
    {"GETP", stepkind::getp, "getprg", "", ""},
    {"AVIEW", stepkind::aview, "aview", "", ""},
    {"PROMPT", stepkind::prompt, "prprompt", "", ""},
    {"LBL 05", stepkind::label, "", "05", ""},
    {"lbl \"AB\"", stepkind::label, "", "\"AB\"", ""},
    {"GTO 05", stepkind::gto, "", "05", ""},
    {"XEQ a", stepkind::xeq, "", "a", ""},
    {"XEQ \"SUB\"", stepkind::xeq, "", "\"SUB\"", ""},
    {"RTN", stepkind::rtn, "", "", ""},
    {"END", stepkind::rtn, "", "", ""},
    {"STOP", stepkind::stop, "", "", ""},
    {"GETKEY", stepkind::getkey, "", "", ""},
    {"OFF", stepkind::off, "", "", ""},
    {"PSE", stepkind::pse, "", "", ""},
    {"CLD", stepkind::cld, "", "", ""},
    // Steps that cannot run, and those that do nothing as steps.
    {"STO", stepkind::unrunnable, "", "", ""},
    {"GTO. 012", stepkind::unrunnable, "", "", ""},
    {"GTO", stepkind::unrunnable, "", "", ""},
    {"CAT 3", stepkind::nothing, "", "", ""},
    {"DEL 005", stepkind::nothing, "", "", ""},
    {"HELLO", stepkind::nothing, "", "", ""},
};

class DecodedSteps : public zelvan::testing::calctest {
 protected:
  void setreg(int n, const std::string& v) { db::registers.set_in(n + 1, db::registers.fieldindex("mem"), v); }
  std::string x() { return trim(db::stack.raw_in(1, db::stack.fieldindex("x"))); }
  int sub1() { return int(db::stack.number_in(1, db::stack.fieldindex("sub1"))); }
  void runfrom(int n) {
    db::program.go(n);
    cs.program_running = true;
    cs.operation_failed = false;
    cs.gto_pause = 0;
    run_program();
  }
};

}  // namespace

TEST(DecodeStep, EachFormOfStepText) {
  for (const decodecase& c : kdecoded) {
    SCOPED_TRACE(c.stored);
    const decodedstep d = decodestep(c.stored);
    EXPECT_EQ(d.kind, c.kind);
    EXPECT_EQ(std::string(routinename(d.command)), c.routine);
    const std::string& value = d.kind == stepkind::label               ? d.labelname
                               : d.kind == stepkind::gto || d.kind == stepkind::xeq ? d.target.label
                                                                                    : d.value;
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(d.arg.text, c.arg);
  }
}

TEST(DecodeStep, TheDecodedArgumentAndTheTexts) {
  decodedstep d = decodestep("RCL IND 12  ");
  EXPECT_TRUE(d.arg.indirect);
  EXPECT_EQ(d.arg.number, 12);
  EXPECT_EQ(d.stored, "RCL IND 12  ");
  EXPECT_EQ(d.text, "RCL IND 12");
  d = decodestep("VIEW IND Y");
  EXPECT_EQ(d.arg.stack, 'Y');
  EXPECT_TRUE(d.arg.indirect);
  // Untyped routines read the upper-cased text; a label letter keeps its case.
  EXPECT_EQ(decodestep("sto 05").commandtext, "STO 05");
  EXPECT_EQ(decodestep("XEQ a").commandtext, "XEQ a");
  // An LBL step keeps both keys a search compares, as stored.
  d = decodestep("LBL 5 ");
  EXPECT_EQ(d.labeldigits, "5 ");
  EXPECT_EQ(d.labelname, "5");
  // An indirect label is read from its register when the step runs.
  d = decodestep("GTO IND 12");
  EXPECT_TRUE(d.indirect);
  EXPECT_FALSE(d.target.ok);
  EXPECT_TRUE(decodestep("XEQ \"AB\"").target.ok);
  EXPECT_TRUE(decodestep("GTO 05").target.numeric);
}

TEST_F(DecodedSteps, ADecodedStepFollowsItsTextInPlace) {
  replaceprogram({"SIN", "COS"});
  const decodedstep& before = decodedstepat(2);
  EXPECT_EQ(before.text, "COS");
  // Written behind the editing routines' back: the store's generation
  // still tells, and the step is decoded again where it was.
  db::program.set_in(2, db::program.fieldindex("line"), "STO 07");
  const decodedstep& after = decodedstepat(2);
  EXPECT_EQ(&after, &before);
  EXPECT_EQ(after.kind, stepkind::call);
  EXPECT_EQ(after.arg.number, 7);
  // Inserting before it moves it to record 3.
  db::program.go(1);
  insertstep("TAN");
  EXPECT_EQ(decodedstepat(2).text, "TAN");
  EXPECT_EQ(decodedstepat(3).text, "STO 07");
}

TEST_F(DecodedSteps, TheLabelIndexComesFromTheDecodedSteps) {
  replaceprogram({"LBL 01", "SIN", "lbl \"AB\"", "COS", "LBL 01"});
  EXPECT_EQ(labelsteps(), (std::vector<int>{1, 3, 5}));
  db::program.go(1);
  EXPECT_EQ(findlabel("01", true), 5);
  EXPECT_EQ(findlabel("\"AB\"", false), 3);
  // A step that becomes a label, and one that stops being one.
  db::program.set_in(2, db::program.fieldindex("line"), "LBL 02");
  db::program.set_in(5, db::program.fieldindex("line"), "TAN");
  EXPECT_EQ(labelsteps(), (std::vector<int>{1, 2, 3}));
  db::program.go(1);
  EXPECT_EQ(findlabel("01", true), 1);
  EXPECT_EQ(findlabel("02", true), 2);
}

TEST_F(DecodedSteps, AnIndirectJumpReadsItsRegisterAtEachRun) {
  replaceprogram({"GTO IND 12", "1", "STOP", "LBL 07", "2", "STOP"});
  setreg(12, "");
  runfrom(1);
  EXPECT_TRUE(cs.operation_failed);
  EXPECT_EQ(cs.message_text, "NONEXISTENT");
  // The register names a label now: the same step finds it.
  setreg(12, "7");
  runfrom(1);
  EXPECT_FALSE(cs.operation_failed) << cs.message_text;
  EXPECT_EQ(x(), "2");
  // An XEQ whose register names nothing stops before it pushes a return.
  replaceprogram({"XEQ IND 12", "STOP", "LBL 07", "3", "RTN"});
  setreg(12, "");
  runfrom(1);
  EXPECT_TRUE(cs.operation_failed);
  EXPECT_EQ(sub1(), 0);
  setreg(12, "7");
  runfrom(1);
  EXPECT_FALSE(cs.operation_failed) << cs.message_text;
  EXPECT_EQ(x(), "3");
}

// What the store's texts say against what the kept indexes give: every
// step decoded from its text, the LBL steps, each record's program, the
// global labels found from the bottom.
void checkindexes(int round) {
  const int line = db::program.fieldindex("line");
  SCOPED_TRACE("round " + std::to_string(round));
  const int n = stepcount();
  std::vector<int> labels, ends;
  for (int r = 1; r <= n; ++r) {
    const std::string raw = db::program.raw_in(r, line);
    ASSERT_EQ(decodedstepat(r).stored, raw) << "record " << r;
    if (to_upper(raw.substr(0, 3)) == "LBL") labels.push_back(r);
    if (isendstep(raw)) ends.push_back(r);
  }
  EXPECT_EQ(labelsteps(), labels);
  for (int r = 1; r <= n; ++r) {
    auto e = std::lower_bound(ends.begin(), ends.end(), r);
    const int last = e == ends.end() ? n : *e;
    const int first = e == ends.begin() ? 1 : *std::prev(e) + 1;
    ASSERT_EQ(programlastrecord(r), last) << "record " << r;
    ASSERT_EQ(programfirstrecord(r), first) << "record " << r;
  }
  // A global label is the one nearest the bottom.
  for (const char* g : {"\"AB\"", "\"CD\""}) {
    int bottom = 0;
    for (int r : labels)
      if (trim(db::program.raw_in(r, line).substr(4)) == g) bottom = r;
    EXPECT_EQ(findlabel(g, false), bottom) << g;
  }
}

// The label index, the ENDs and the decoded steps follow inserts, deletions
// and rewrites of steps without being built again. Checked against what the
// store's texts say after every change, with the indexes read after each
// change or only after several (their changes replayed together), and
// writes behind the editing routines' back mixed in.
TEST_F(DecodedSteps, TheIndexesFollowEveryChangeOfProgramMemory) {
  const char* texts[] = {"SIN", "LBL 01", "LBL 02", "lbl \"AB\"", "LBL \"CD\"", "END", "STO 05", "GTO 01", "LBL a"};
  const int ntexts = int(std::size(texts));
  std::vector<std::string> start;
  for (int i = 0; i < 60; ++i) start.push_back(texts[(i * 7) % ntexts]);
  replaceprogram(start);
  const int line = db::program.fieldindex("line");
  unsigned seed = 12345;
  auto next = [&](int n) {
    seed = seed * 1103515245u + 12345u;
    return int((seed >> 8) % unsigned(n));
  };
  checkindexes(0);
  for (int round = 1; round <= 400; ++round) {
    const int n = stepcount();
    const int what = next(10);
    if (what < 4 || n < 5) {
      movepointer(n == 0 ? 0 : next(n + 1));
      insertstep(texts[next(ntexts)]);
    } else if (what < 7) {
      movepointer(1 + next(n));
      deletesteps(1 + next(3));
    } else if (what < 9) {
      rewritestep(1 + next(n), texts[next(ntexts)]);
    } else {
      db::program.set_in(1 + next(n), line, texts[next(ntexts)]);
    }
    if (next(3) == 0) checkindexes(round);
  }
  checkindexes(401);
}

// Another instance's commit: the reload names the records it touched and the
// indexes follow them without being built again.
TEST_F(DecodedSteps, TheIndexesFollowAnotherInstancesEdits) {
  std::vector<std::string> start;
  // Long enough to have a change log, which the reload follows.
  for (int i = 0; i < 150; ++i) start.push_back(i % 5 == 0 ? "LBL " + std::to_string(10 + i) : i % 9 == 8 ? "END" : "SIN");
  start.push_back("LBL \"ZZ\"");
  replaceprogram(start);
  std::string err;
  ASSERT_TRUE(db::program.flush(err)) << err;
  store other("program");
  ASSERT_TRUE(other.open(db::program.path(), false, err)) << err;
  const int line = other.fieldindex("line");
  struct editcase {
    const char* name;
    std::function<void(store&)> edit;
  };
  const std::vector<editcase> cases = {
      {"a label inserted", [&](store& o) { o.insertblank(12); o.set(line, "LBL \"ZZ\""); }},
      {"a step rewritten as END", [&](store& o) { o.set_in(3, line, "END"); }},
      {"the last label deleted", [&](store& o) { o.go(o.record_count()); o.remove(); o.compact(); }},
      {"a label rewritten", [&](store& o) { o.set_in(1, line, "COS"); }},
      {"ten steps inserted apart and two deleted", [&](store& o) {
         for (int k = 0; k < 10; ++k) { o.insertblank(2 + 4 * k); o.set(line, k % 2 ? "END" : "LBL " + std::to_string(60 + k)); }
         o.go(7); o.remove();
         o.go(30); o.remove();
         o.compact();
       }},
  };
  for (const editcase& c : cases) {
    SCOPED_TRACE(c.name);
    db::beginop();
    checkindexes(0);
    const std::uint64_t seen = progversion();
    const std::uint64_t logged = db::program.reloads().logged;
    c.edit(other);
    ASSERT_TRUE(other.flush(err)) << err;
    db::beginop();
    std::vector<programchange> changes;
    EXPECT_TRUE(program_changes_since(seen, changes)) << "followed, not built again";
    EXPECT_EQ(db::program.reloads().logged, logged + 1) << "only the changed rows read";
    EXPECT_FALSE(changes.empty());
    checkindexes(1);
  }
}

// The commands of the program layer and of the keys in the typed form: the
// lift each leaves (the command table's column, as the calculator has always
// done it), and a failing one that leaves the lift and the register alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/calcstate.h"
#include "state/commands.h"
#include "state/programmemory.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "tests/support.h"

using namespace zelvan;

namespace {

class ProgramCommands : public zelvan::testing::calctest {
 protected:
  void setreg(int n, const std::string& v) { db::registers.set_in(n + 1, db::registers.fieldindex("mem"), v); }
  std::string reg(int n) { return trim(db::registers.raw_in(n + 1, db::registers.fieldindex("mem"))); }
  void set(const char* f, const std::string& v) { db::stack.set_in(1, db::stack.fieldindex(f), v); }
};

struct liftcase {
  const char* routine;
  const char* command;  // the completed prompt, as the key path leaves it
  const char* alpha;
  const char* lift;     // lift_enabled afterwards, starting from "SI"
};

// "NO": the command enables the lift; "SI": it leaves it as it was.
const liftcase klifts[] = {
    {"prisg", "ISG 01", "", "NO"},      {"prdse", "DSE 01", "", "NO"},
    {"rand", "", "", "NO"},             {"seed", "", "", "NO"},
    {"saveprg", "", "P", "NO"},         {"getprg", "", "P", "NO"},
    {"getprg", "", "", "SI"},           {"saveprg", "", "", "SI"},
    // VIEW, CHS of a completed number, CLKEYS, PASN, keyboard RTN and GTO
    // enable the lift, as on the HP-41; SST and BST leave it.
    {"prview", "VIEW 01", "", "NO"},    {"chs", "", "", "NO"},
    {"clkeys", "", "", "NO"},           {"pasn", "", "SIN", "NO"},
    {"rtn", "", "", "NO"},              {"sst", "", "", "SI"},
    {"bst", "", "", "SI"},              {"prgto", "GTO 01", "", "NO"},
    {"prgtodot", "GTO. 002", "", "SI"}, {"delsteps", "DEL 000", "", "SI"},
    {"prcatalog", "CAT 5", "", "SI"},   {"peek", "", "", "SI"},
    {"poke", "", "", "SI"},             {"appstep", "", "LBL 09", "SI"},
};

}  // namespace

TEST_F(ProgramCommands, EachLeavesTheLiftAsItsColumnSays) {
  for (const liftcase& c : klifts) {
    SCOPED_TRACE(std::string(c.routine) + " " + c.command + " alpha " + c.alpha);
    replaceprogram({"LBL 01", "SIN", "COS"});
    db::program.go(1);
    setreg(1, "1.005");
    set("x", "11");
    set("alpha", c.alpha);
    cs.operation_failed = false;
    cs.lift_enabled = false;
    cs.command_text = c.command;
    ASSERT_TRUE(callroutine(std::string_view(c.routine)));
    EXPECT_FALSE(cs.operation_failed) << cs.message_text;
    EXPECT_EQ(cs.lift_enabled, std::string_view(c.lift) != "SI");
  }
}

TEST_F(ProgramCommands, AFailingCounterChangesNothing) {
  setreg(5, "\"ABC\"");
  setreg(6, "2.003");
  for (const char* command : {"ISG IND 05", "DSE IND 05"}) {
    SCOPED_TRACE(command);
    cs.operation_failed = false;
    cs.lift_enabled = false;
    cs.command_text = command;
    callroutine(std::string_view(command[0] == 'I' ? "prisg" : "prdse"));
    EXPECT_TRUE(cs.operation_failed);
    EXPECT_EQ(cs.message_text, "NONEXISTENT");
    EXPECT_FALSE(cs.lift_enabled);
    EXPECT_EQ(reg(6), "2.003");
  }
}

TEST_F(ProgramCommands, EveryKeyIsACommandByItsCode) {
  // The Commands window and the command line run a key by its name.
  for (const char* name : {"key72", "key73", "key83", "key74"}) ASSERT_TRUE(callroutine(std::string_view(name)));
  EXPECT_EQ(cs.display_text, "12.3_");
  ASSERT_TRUE(callroutine(std::string_view("key41")));
  EXPECT_EQ(trim(db::stack.raw_in(1, db::stack.fieldindex("y"))), "12.3");
}

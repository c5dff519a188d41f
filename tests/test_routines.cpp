// The command table: every name bound to its routine, and the names whose
// functions are not built yet say so instead of doing nothing.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "state/calcstate.h"
#include "state/commands.h"
#include "program/xeqtable.h"
#include "tests/support.h"

using namespace zelvan;

TEST(Routines, EveryListedNameIsBoundOrMarkedNotYet) {
  std::set<std::string> names;
  for (rid r : allroutines()) {
    std::string n = routinename(r);
    EXPECT_FALSE(n.empty());
    EXPECT_TRUE(names.insert(n).second) << n << " is listed twice";
    EXPECT_EQ(findrid(n), r) << n;
    // Bound and not-yet are exclusive: a bound routine is never reported
    // missing, and a not-yet one never runs anything.
    EXPECT_NE(routineof(r) != nullptr, notyet(r)) << n;
  }
  EXPECT_EQ(findrid("nosuchroutine"), rid::none);
  EXPECT_EQ(findroutine("nosuchroutine"), nullptr);
}

TEST(Routines, EveryStepThatCallsHasARoutine) {
  for (const cmdrow& row : commandtable()) {
    rid r = row.progproc != rid::none ? row.progproc : row.proc;
    bool calls = row.prefix && (row.flow == stepflow::call || row.flow == stepflow::getp);
    if (calls) EXPECT_NE(r, rid::none) << row.name << " runs as a step but names no routine";
    if (row.inxeq && row.flow == stepflow::call && row.width == 0)
      EXPECT_NE(row.proc, rid::none) << row.name << " is an XEQ name that runs nothing";
  }
}

TEST(Routines, NamesWithoutARoutineShowNonexistent) {
  // A name typed by the user that no routine has, and no routine at all.
  cs.hayerror = false;
  cs.msgsent.clear();
  EXPECT_FALSE(callroutine(std::string_view("nosuchroutine")));
  EXPECT_TRUE(cs.hayerror);
  EXPECT_EQ(cs.msgsent, "NONEXISTENT");
  cs.hayerror = false;
  cs.msgsent.clear();
  EXPECT_FALSE(callroutine(rid::none));
  EXPECT_EQ(cs.msgsent, "NONEXISTENT");
  // A listed name whose function is not built yet says the same.
  for (rid r : allroutines()) {
    if (!notyet(r)) continue;
    cs.hayerror = false;
    cs.msgsent.clear();
    EXPECT_FALSE(callroutine(r)) << routinename(r);
    EXPECT_EQ(cs.msgsent, "NONEXISTENT") << routinename(r);
  }
}

// The command table: every name bound to its routine, and the names whose
// functions are not built yet say so instead of doing nothing.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "state/commands.h"
#include "program/xeqtable.h"
#include "tests/observe.h"

using namespace zelvan;

TEST(Routines, EveryListedNameIsBoundOrMarkedNotYet) {
  std::set<std::string> names;
  for (routine_id r : allroutines()) {
    std::string n = routinename(r);
    EXPECT_FALSE(n.empty());
    EXPECT_TRUE(names.insert(n).second) << n << " is listed twice";
    EXPECT_EQ(find_routine_id(n), r) << n;
    // Bound and not-yet are exclusive: a bound routine is never reported
    // missing, and a not-yet one never runs anything.
    EXPECT_NE(routineof(r) != nullptr, notyet(r)) << n;
  }
  EXPECT_EQ(find_routine_id("nosuchroutine"), routine_id::none);
  EXPECT_EQ(findroutine("nosuchroutine"), nullptr);
}

TEST(Routines, EveryStepThatCallsHasARoutine) {
  for (const command_row& row : command_table()) {
    routine_id r = row.step_routine != routine_id::none ? row.step_routine : row.keyboard_routine;
    bool calls = row.prefix && (row.flow == stepflow::call || row.flow == stepflow::getp);
    if (calls) EXPECT_NE(r, routine_id::none) << row.name << " runs as a step but names no routine";
    if (row.in_xeq_table && row.flow == stepflow::call && row.parameter_digits == 0)
      EXPECT_NE(row.keyboard_routine, routine_id::none) << row.name << " is an XEQ name that runs nothing";
  }
}

// A name no function, program file or label answers to, keyed by the user
// or run as a step, and every listed name whose function is not built yet,
// all say "NONEXISTENT".
TEST(Routines, NamesWithoutARoutineShowNonexistent) {
  std::string script = "xeq NOSUCH\nshow display\n";
  // A step that calls such a name stops the run on it.
  script += "key 03\nxeq NOSUCH\nkey 03\nkey 31 43 84\nshow display\nshow step\n";
  std::vector<std::string> notbuilt;
  for (const command_row& row : command_table())
    if (row.in_xeq_table && row.keyboard_routine != routine_id::none && notyet(row.keyboard_routine))
      notbuilt.push_back(row.name);
  for (const std::string& n : notbuilt) script += "xeq " + n + "\nshow display\nkey 44\n";
  zelvan::testing::calcfolder f;
  auto r = f.run(script);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(zelvan::testing::shownat(r.out, "display", 0), "NONEXISTENT") << r.out;
  EXPECT_EQ(zelvan::testing::shownat(r.out, "display", 1), "NONEXISTENT") << r.out;
  EXPECT_EQ(zelvan::testing::shownat(r.out, "step", -1), "01 XEQ \"NOSUCH\"");
  for (size_t i = 0; i < notbuilt.size(); ++i)
    EXPECT_EQ(zelvan::testing::shownat(r.out, "display", int(i) + 2), "NONEXISTENT") << notbuilt[i];
}

// How each command leaves the stack lift, against the HP-41's class of the
// function and the list of places where this calculator still does
// otherwise. Every typed command of the command table runs twice, once with
// the lift enabled (after X<>Y) and once with it disabled (after ENTER^),
// and a digit keyed next shows whether the stack lifted: a command that
// enables the lift lifts both times, one that disables it neither time,
// and a neutral one only after X<>Y. A lift column that gives anything else
// fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/headless.h"
#include "base/textutil.h"
#include "input/keys.h"
#include "operations/stack.h"
#include "session/startup.h"
#include "state/calcstate.h"
#include "state/commands.h"
#include "store/stores.h"
#include "tests/support.h"

using namespace zelvan;
using folder = zelvan::testing::tempfolder;

namespace {

// What a command needs to run without an error: its parameter text and
// the X it works on. A command without a row gets "05" when it takes a
// parameter, and the standard stack.
struct setup {
  const char* parameter = "05";
  const char* x = "0.5";
};

const std::map<std::string, setup> kcases = {
    // The block of the statistics stays where it is.
    {"psigmarg", {"11"}},
    // bbb.eeeii must name registers that exist.
    {"clrgx", {"", "1.002"}},
    // Factorials and octal digits are of whole numbers.
    {"fact", {"", "5"}},
    {"oct", {"", "5"}},
};

constexpr liftkind enables = liftkind::enables, disables = liftkind::disables,
                   neutral = liftkind::neutral;

// The HP-41 classes: ENTER^, CLX, CLST, Σ+ and Σ− disable the lift; every
// other function, module functions included, enables it (a function that
// fails leaves it alone, which the walk does not reach).
const std::map<std::string, liftkind> khp41 = {
    {"enter", disables},    {"clx", disables},      {"clst", disables},
    {"sigmamas", disables}, {"sigmamen", disables},
};

// Where this calculator does otherwise today, and what it does: nowhere.
// The display format, angle mode, register block, alpha and flag
// functions, the program forms of the tests and CLST now follow the
// HP-41's classes too.
const std::map<std::string, liftkind> kdiffers = {};

// Functions of the table's later part that the walk takes as well: the
// display format is set in the program part of the table.
const std::vector<std::string> kalsowalked = {"prfix", "prsci", "preng"};

// Routines the HP-41 does not have.
const std::map<std::string, liftkind> kown = {
    {"subestac", neutral}, {"bajastac", neutral},  // the stack's lift and drop
    {"cllast", neutral},   {"clflags", neutral},  {"clall", enables},
};

liftkind expected(const std::string& name) {
  for (const auto* table : {&kdiffers, &kown, &khp41})
    if (auto i = table->find(name); i != table->end()) return i->second;
  return enables;
}

const char* describe(liftkind k) {
  switch (k) {
    case liftkind::enables: return "enables";
    case liftkind::disables: return "disables";
    case liftkind::neutral: return "neutral";
    case liftkind::byroutine: return "byroutine";
  }
  return "?";
}

class LiftColumns : public ::testing::Test {
 protected:
  void SetUp() override {
    set_host(&h);
    std::string err;
    ASSERT_TRUE(startup(f.str(), err)) << err;
    startup_finish();
  }
  void TearDown() override {
    if (isstarted()) shutdown();
    set_host(nullptr);
  }
  template <class F>
  auto inop(F fn) {
    db::beginop();
    auto r = fn();
    db::commitop();
    return r;
  }
  void setstack(const std::vector<std::string>& xyzt) {
    inop([&] {
      const stack_register f[] = {stack_register::x, stack_register::y, stack_register::z,
                                  stack_register::t};
      for (size_t i = 0; i < xyzt.size(); ++i) set_stack_text(f[i], xyzt[i]);
      set_stack_text(stack_register::l, "9");
      return 0;
    });
  }
  std::string stack(const char* f) {
    return inop([&] { return trim(stack_value(stack_register_at(f[0])).text()); });
  }
  // Registers the commands may read: R00 to R10 hold 0, the statistics
  // block R11 to R16 two points, so that MEAN and SDEV have something.
  void registers() {
    inop([] {
      store& m = db::registers;
      const int f = m.fieldindex("mem");
      for (int r = 0; r <= 10; ++r) m.set_in(r + 1, f, "0");
      const char* block[] = {"4", "10", "6", "20", "14", "2"};
      for (int k = 0; k < 6; ++k) m.set_in(11 + k + 1, f, block[k]);
      return 0;
    });
  }

  // Runs the command from a state whose lift is enabled or disabled, then
  // keys a digit: true when the stack lifted for it. `why` is set when the
  // command failed instead of running.
  bool liftsafter(routine_id r, const setup& s, bool enabledbefore, std::string& why) {
    registers();
    setstack({s.x, "0.25", "3", "4"});
    presskey(enabledbefore ? 21 : 41);  // X<>Y enables the lift, ENTER^ disables it
    if (enabledbefore) presskey(21);
    setstack({s.x, "0.25", "3", "4"});
    const bool failed = inop([&] {
      cs.operation_failed = false;
      const argument a =
          routineargument(r) == argkind::none ? argument{} : decodeargument(s.parameter);
      callroutine(r, a);
      if (cs.operation_failed) why = cs.message_text.empty() ? "an error" : "\"" + cs.message_text + "\"";
      return cs.operation_failed;
    });
    if (failed) {
      presskey(44);
      return false;
    }
    // Distinct values, written without touching the lift, so that the digit
    // shows whether it lifted whatever the command left in the stack.
    setstack({"1", "2", "3", "4"});
    presskey(52);  // 7
    const bool lifted = stack("y") == "1";
    EXPECT_TRUE(lifted || stack("y") == "2") << routinename(r) << ": y is " << stack("y");
    presskey(44);  // the digit taken back
    presskey(44);
    return lifted;
  }

  headless h;
  folder f;
};

TEST_F(LiftColumns, EveryCommandLeavesTheLiftAsItShould) {
  std::vector<std::string> checked;
  for (routine_id r : allroutines()) {
    // Routines not yet typed set the lift themselves, on paths of their own.
    if (routinelift(r) == liftkind::byroutine || notyet(r)) continue;
    // The walk is for the functions of the first part of the table and the
    // ones its tables name. The key and program commands that follow (from
    // the ON key on) and the module functions (from ASTO on) have tables of
    // their own with the programs, files, alpha and clock they need
    // (test_programcommands.cpp, test_module_lift.cpp).
    if (r >= routine_id::key_on && !kdiffers.count(routinename(r)) && !kown.count(routinename(r)) &&
        std::find(kalsowalked.begin(), kalsowalked.end(), routinename(r)) == kalsowalked.end())
      continue;
    const std::string name = routinename(r);
    SCOPED_TRACE(name);
    auto c = kcases.find(name);
    const setup s = c == kcases.end() ? setup{} : c->second;
    std::string why;
    const bool enabled = liftsafter(r, s, true, why);
    const bool disabled = why.empty() ? liftsafter(r, s, false, why) : false;
    if (!why.empty()) {
      ADD_FAILURE() << name << " failed with " << why
                    << " in the standard state: give it a row in kcases";
      continue;
    }
    ASSERT_FALSE(!enabled && disabled) << name << " lifted only after ENTER^";
    const liftkind seen = enabled && disabled ? enables : enabled ? neutral : disables;
    EXPECT_STREQ(describe(seen), describe(expected(name))) << name;
    checked.push_back(name);
  }
  // The walk reached commands of every kind: disabling, enabling and
  // neutral ones, program tests, ones with a parameter.
  for (const char* n :
       {"clx", "sigmamas", "mas", "seno", "prsto", "prsf", "clst", "xigual0", "prisfs", "prfix"})
    EXPECT_NE(std::find(checked.begin(), checked.end(), n), checked.end())
        << n << " was not checked";
  // Every name the tables speak of is a command of the table.
  for (const auto* table : {&kdiffers, &kown, &khp41})
    for (const auto& [n, k] : *table) EXPECT_NE(find_routine_id(n), routine_id::none) << n;
}

// The two ends the walk above starts from, checked on their own: a digit
// after X<>Y lifts the stack, after ENTER^ and after CLX it does not.
TEST_F(LiftColumns, TheStartingStatesAreWhatTheySeem) {
  struct row {
    std::vector<int> keys;
    bool lifts;
  } rows[] = {{{21}, true}, {{41}, false}, {{52, 44, 44}, false}, {{21, 21}, true}};
  for (const row& k : rows) {
    setstack({"1", "2", "3", "4"});
    for (int c : k.keys) presskey(c);
    setstack({"1", "2", "3", "4"});
    presskey(52);
    EXPECT_EQ(stack("y"), k.lifts ? "1" : "2");
    presskey(44);
    presskey(44);
  }
}

}  // namespace

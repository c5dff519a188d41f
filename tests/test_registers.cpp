// The data registers: the address forms, STO, RCL, the store arithmetic,
// X<>, SIZE and PSIZE, SIZE?, CLRG, CLRGX, REGMOVE and REGSWAP; then the
// same from the keys, across a restart and seen by a second instance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/headless.h"
#include "state/commands.h"
#include "tests/observe.h"

using namespace zelvan;
using zelvan::testing::addresskeys;
using zelvan::testing::asvalues;
using zelvan::testing::calcfolder;
using zelvan::testing::heldstore;
using zelvan::testing::keynumber;
using zelvan::testing::lift;
using zelvan::testing::liftprobe;
using zelvan::testing::livecalc;
using zelvan::testing::numbershown;
using zelvan::testing::runlines;
using zelvan::testing::runstep;
using zelvan::testing::shown;
using zelvan::testing::shownat;
using zelvan::testing::storefile;
using zelvan::testing::value;
using folder = zelvan::testing::tempfolder;

namespace {

// A register function with its address, keyed: STO, RCL and the store
// arithmetic on their keys, the others by name.
std::string keyed(const std::string& fn, const std::string& address) {
  static const std::pair<const char*, const char*> onkeys[] = {
      {"STO", "33"}, {"RCL", "34"}, {"ST+", "33 61"}, {"ST-", "33 51"}, {"ST*", "33 71"}, {"ST/", "33 81"}};
  for (auto [n, k] : onkeys)
    if (fn == n) return "key " + std::string(k) + " " + addresskeys(address) + "\n";
  return "xeq " + fn + "\nkey " + addresskeys(address) + "\n";
}

// A cell named as "R5", "R5.10" (register 5, column 10) or a stack field.
std::string cell(calcfolder& f, const std::string& c) {
  if (c[0] != 'R') return f.stack(c);
  size_t dot = c.find('.');
  return f.reg(std::stoi(c.substr(1, dot)), dot == std::string::npos ? 0 : std::stoi(c.substr(dot + 1)));
}
void setcell(calcfolder& f, const std::string& c, const std::string& v) {
  if (c[0] != 'R') return f.setstack(c, v);
  size_t dot = c.find('.');
  f.setreg(std::stoi(c.substr(1, dot)), v, dot == std::string::npos ? 0 : std::stoi(c.substr(dot + 1)));
}

// Registers in use (the SIZE).
int registers(calcfolder& f) { return storefile(f.file("mem.41c")).records(); }

}  // namespace

// --- addresses ---------------------------------------------------------------

// Each address form, as a step gives it, stores X (7) into the cell it
// names and nowhere else.
TEST(Registers, AddressFormsNameTheirOperand) {
  calcfolder f;
  struct row {
    const char* text;
    const char* cell;
  } rows[] = {
      {"STO 05", "R5"},        {"STO 99", "R99"},      {"STO 5", "R5"},
      {"STO IND 07", "R3"},    {"STO IND 12", "R5.3"}, {"STO IND 08", "R5.10"},
      {"STO IND 09", "R7.25"}, {"STO IND X", "R7"},    {"STO IND Z", "R4"},
      {"STO IND M", "R2.2"},   {"STO X", "x"},         {"STO L", "l"},
      {"STO P", "p"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    const bool intox = std::string(r.cell) == "x";
    f.setreg(12, "5.03");
    f.setreg(7, "3");
    f.setreg(8, "5.1");
    f.setreg(9, "7.25");
    if (!intox) setcell(f, r.cell, "0");
    f.setprogram({r.text});
    // M = 2.02; then Z = 4 as a sum leaves it, and X = 7 (ended by STO 50).
    auto setup = f.run("key 73 83 82 73 33 83 34\nkey 73 41 73 61 41 41 52 33 63 82\n");
    ASSERT_EQ(setup.status, 0) << setup.err;
    const auto before = f.snapshot();
    const std::string was = cell(f, r.cell);
    if (!intox) ASSERT_NE(value(was), "7");
    auto run = f.run("key 84\nshow display\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(numbershown(shown(run.out, "display"))) << shown(run.out, "display");
    EXPECT_VALUE(cell(f, r.cell), "7");
    // Put back what the step stored: then nothing else may differ.
    if (!intox) setcell(f, r.cell, was);
    EXPECT_EQ(f.changessince(before), "");
  }
}

// Every address that names nothing: each register function shows
// "NONEXISTENT" and writes no register, column or stack register.
TEST(Registers, AddressesThatNameNothingChangeNothing) {
  calcfolder f;
  f.setreg(20, "100");         // at the SIZE (100 registers)
  f.setreg(21, "-1");          // negative
  f.setreg(22, "5.26");        // column above 25
  f.setreg(23, "5.001");       // column rounds to 0
  f.setreg(24, "\"123   \"");  // alpha data that looks like a number
  f.setreg(25, "ABC");         // alpha data
  f.setreg(26, "1E300");
  f.setreg(27, "99.999");      // column rounds to 100
  f.setstack("x", "12.5");
  f.setstack("y", "HELLO");
  const char* bad[] = {"IND 20", "IND 21", "IND 22", "IND 23", "IND 24", "IND 25",
                       "IND 26", "IND 27", "IND Y",  "IND Q",  "IND",    "Q",
                       "",       "-1",     "IND -1"};
  const char* fns[] = {"STO ", "RCL ", "ST+ ", "ST- ", "ST* ", "ST/ ", "ST^ ", "X<> "};
  // Each as a step of its own, run by itself.
  std::vector<std::string> steps;
  for (const char* fn : fns)
    for (const char* a : bad) steps.push_back(std::string(fn) + a);
  f.setprogram(steps);
  std::string script;
  for (size_t k = 1; k <= steps.size(); ++k) script += runstep(int(k)) + "show display\n";
  const auto before = f.snapshot();
  auto r = f.run(script);
  ASSERT_EQ(r.status, 0) << r.err;
  for (size_t k = 0; k < steps.size(); ++k)
    EXPECT_EQ(shownat(r.out, "display", int(k)), "NONEXISTENT") << "[" << steps[k] << "]";
  EXPECT_EQ(f.changessince(before), "");
  // A register beyond the SIZE named directly, after SIZE 010.
  r = f.run("xeq SIZE\nkey 82 72 82\nshow display\n");
  ASSERT_TRUE(numbershown(shown(r.out, "display"))) << r.out;
  const auto sized = f.snapshot();
  r = f.run(keyed("STO", "10") + "show display\n" + keyed("RCL", "10") + "show display\n" + keyed("ST+", "10") +
            "show display\n" + keyed("X<>", "10") + "show display\n" + keyed("STO", "99") + "show display\n");
  ASSERT_EQ(r.status, 0) << r.err;
  for (int k = 0; k < 5; ++k) EXPECT_EQ(shownat(r.out, "display", k), "NONEXISTENT") << k;
  EXPECT_EQ(f.changessince(sized), "");
}

TEST(Registers, ExchangeHasNoColumnForm) {
  calcfolder f;
  f.setreg(12, "5.03");
  f.setstack("x", "8");
  const auto before = f.snapshot();
  auto r = f.run(keyed("X<>", "IND 12") + "show display\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out, "display"), "NONEXISTENT");
  EXPECT_EQ(f.changessince(before), "");
}

// --- STO, RCL, X<> -----------------------------------------------------------

TEST(Registers, StoreKeepsXAndLeavesTheLiftEnabled) {
  calcfolder f;
  for (const char* x : {"1.5", "-3", "1.5E05", "HELLO"}) {
    SCOPED_TRACE(x);
    f.setstack("x", x);
    f.setstack("y", "77");
    // ENTER first: STO enables the lift it disabled.
    auto r = f.run("key 41\n" + keyed("STO", "05") + liftprobe);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_VALUE(f.reg(5), x);
    EXPECT_EQ(lift(r.out), "lifts");
  }
  // Into a stack register and a column.
  f.setstack("x", "7.5");
  f.run(keyed("STO", "L"));
  EXPECT_VALUE(f.stack("l"), "7.5");
  f.setreg(12, "5.03");
  f.setreg(5, "1");
  f.run(keyed("STO", "IND 12"));
  EXPECT_VALUE(f.reg(5, 3), "7.5");
  EXPECT_VALUE(f.reg(5, 0), "1");
}

TEST(Registers, RecallLiftsAlwaysAndReadsBeforeTheLift) {
  calcfolder f;
  // R05 = 6.25, R12 = 5.03, R05 column 3 = 42, R01 = 3.5.
  auto r = f.run("key 64 83 73 63 33 82 63\nkey 63 83 82 74 33 72 73\nkey 62 73 33 31 72 73\n"
                 "key 74 83 63 33 82 72\n");
  ASSERT_EQ(r.status, 0) << r.err;
  struct row {
    const char* address;
    const char* x;
  } rows[] = {{"05", "6.25"}, {"X", "1"}, {"T", "4"}, {"L", "9"}, {"IND 12", "42"}, {"IND X", "3.5"}};
  for (const row& k : rows) {
    SCOPED_TRACE(k.address);
    // L = 9; then 4 ENTER 3 ENTER 2 ENTER 1: right after ENTER, and RCL
    // lifts all the same.
    r = f.run("key 54 33 83 33\nkey 62 41 74 41 73 41 72\n" + keyed("RCL", k.address) +
              "show display\nshow x\nshow y\nshow z\nshow t\n" + liftprobe);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(numbershown(shown(r.out, "display"))) << shown(r.out, "display");
    EXPECT_VALUE(shownat(r.out, "x", 0), k.x);
    EXPECT_VALUE(shownat(r.out, "y", 0), "1");
    EXPECT_VALUE(shownat(r.out, "z", 0), "2");
    EXPECT_VALUE(shownat(r.out, "t", 0), "3");
    EXPECT_EQ(lift(r.out), "lifts");
  }
}

TEST(Registers, ExchangeSwapsXAndTheRegister) {
  calcfolder f;
  f.setstack("x", "1.5");
  f.setreg(5, "ABC");
  // A step written without the blank, then X<> Y.
  f.setprogram({"X<>05", "STOP", "X<> Y", "STOP"});
  auto r = f.run(runstep(1) + "show x\nshow reg 5\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out, "x"), "ABC");
  EXPECT_VALUE(shown(r.out, "reg 5"), "1.5");
  f.setstack("y", "2");
  r = f.run(runstep(3) + "show x\nshow y\n");
  EXPECT_VALUE(shown(r.out, "x"), "2");
  EXPECT_EQ(shown(r.out, "y"), "ABC");
}

// --- store arithmetic ------------------------------------------------------------

TEST(Registers, StoreArithmetic) {
  calcfolder f;
  struct row {
    const char* fn;
    const char* operand;
    const char* x;
    const char* result;
  } rows[] = {
      {"ST+", "3", "2", "5"},
      {"ST-", "3", "2", "1"},
      {"ST*", "3", "2.5", "7.5"},
      {"ST/", "1", "3", "0.3333333333"},
      {"ST/", "2", "3", "0.6666666667"},
      {"ST/", "7", "0", "7"},  // no change on division by zero
      {"ST^", "2", "10", "1024"},
      {"ST^", "-8", "3", "-512"},
      {"ST/", "1E-60", "1E60", "0"},
      {"ST+", "0.1", "0.2", "0.3"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.fn) + " 03 with R03 " + r.operand + ", X " + r.x);
    f.setreg(3, r.operand);
    f.setstack("x", r.x);
    auto out = f.run(keyed(r.fn, "03") + "show display\nshow x\n");
    ASSERT_EQ(out.status, 0) << out.err;
    EXPECT_TRUE(numbershown(shown(out.out, "display"))) << shown(out.out, "display");
    EXPECT_VALUE(f.reg(3), r.result);
    EXPECT_VALUE(shown(out.out, "x"), r.x);
    EXPECT_LE(f.reg(3).size(), 20u);
  }
  // Beyond the range: OUT OF RANGE and no change, or the largest value
  // with flag 24 set.
  for (bool flag : {false, true}) {
    SCOPED_TRACE(flag ? "flag 24 set" : "flag 24 clear");
    f.setreg(3, "-9E99");
    f.setstack("x", "9E99");
    auto out = f.run(std::string(flag ? "xeq SF\n" : "xeq CF\n") + "key 73 62\n" + keyed("ST*", "03") +
                     "show display\n");
    EXPECT_EQ(shown(out.out, "display") == "OUT OF RANGE", !flag) << shown(out.out, "display");
    EXPECT_VALUE(f.reg(3), flag ? "-9.999999999E99" : "-9E99");
  }
}

TEST(Registers, StoreArithmeticOnColumnsAndStackRegisters) {
  calcfolder f;
  f.setreg(7, "3");
  f.setreg(12, "5.03");
  f.setreg(3, "10");
  f.setreg(5, "1", 3);
  f.setstack("x", "2");
  auto r = f.run(keyed("ST+", "IND 07") + keyed("ST-", "IND 12") + keyed("ST+", "X") + "show x\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_VALUE(f.reg(3), "12");
  EXPECT_VALUE(f.reg(5, 3), "-1");
  EXPECT_VALUE(f.reg(5, 0), "0");
  EXPECT_VALUE(shown(r.out, "x"), "4");
  f.setstack("y", "3");
  r = f.run(keyed("ST^", "Y") + "show y\n");
  EXPECT_VALUE(shown(r.out, "y"), "81");
}

TEST(Registers, PowersWithoutAValueAreDataErrors) {
  calcfolder f;
  struct row {
    const char* operand;
    const char* x;
  } rows[] = {{"-8", "0.5"}, {"0", "-1"}, {"0", "0"}};
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.operand) + " ^ " + r.x);
    f.setreg(3, r.operand);
    f.setstack("x", r.x);
    const auto before = f.snapshot();
    auto out = f.run(keyed("ST^", "03") + "show display\n");
    EXPECT_EQ(shown(out.out, "display"), "DATA ERROR");
    EXPECT_EQ(f.changessince(before), "");
  }
}

// --- SIZE --------------------------------------------------------------------------

TEST(Registers, SizeAddsAndDeletesRegisters) {
  folder dir;
  ASSERT_EQ(runlines(dir.str(), "").status, 0);
  auto size = [&](const char* digits) { return "xeq SIZE\nkey " + zelvan::testing::numberkeys(digits) + "\n"; };
  headless h;
  {
    livecalc c(dir.str(), h);
    auto regs = [&] { return storefile(dir.file("mem.41c")); };
    auto reg = [&](int n, int col = 0) { return regs().get(n + 1, col ? "mem" + std::to_string(col) : "mem"); };
    c.xeq("SIZE");
    c.keys("82 82 63");
    ASSERT_EQ(regs().records(), 5);
    c.keys("62 62 33 82 62");  // 44 STO 04
    c.xeq("SIZE");
    c.keys("82 72 82");
    ASSERT_EQ(regs().records(), 10);
    for (int n = 0; n < 10; ++n) EXPECT_EQ(regs().get(n + 1, "memnumber"), std::to_string(n));
    EXPECT_VALUE(reg(4), "44");
    for (int n = 5; n < 10; ++n) {
      EXPECT_VALUE(reg(n), "0");
      EXPECT_EQ(reg(n, 1), "");
    }
    // The register store is shared again: another instance reads it.
    std::string cmd = "printf 'show reg 04\\n' | " + std::string(ZELVAN_BINARY) + " --script - --workdir " +
                      dir.str() + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[256] = {0};
    std::string other = fgets(buf, sizeof buf, p) ? buf : "";
    pclose(p);
    EXPECT_EQ(other, "reg 04: 44\n");
    c.xeq("SIZE");
    c.keys("82 82 74");
    EXPECT_EQ(regs().records(), 3);  // no deleted record left behind
  }
  // Deleted for good: SIZE 010 again brings R04 back empty.
  auto r = runlines(dir.str(), size("010") + "show reg 4\n" + size("000") + "show display\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_VALUE(shown(r.out, "reg 4"), "0");
  EXPECT_TRUE(numbershown(shown(r.out, "display"))) << r.out;
  EXPECT_EQ(storefile(dir.file("mem.41c")).records(), 0);
}

TEST(Registers, SizeRefusesWhatItCannotDo) {
  calcfolder f;
  f.setreg(4, "44");
  struct row {
    const char* text;
    const char* message;
  } rows[] = {{"SIZE 10000", "NO ROOM"}, {"SIZE 99999", "NO ROOM"}, {"SIZE ABC", "DATA ERROR"},
              {"SIZE -05", "DATA ERROR"}, {"SIZE 1.5", "DATA ERROR"},
              // Without digits a SIZE step names no function the runner has.
              {"SIZE", "NONEXISTENT"}};
  std::vector<std::string> steps;
  for (const row& r : rows) steps.push_back(r.text);
  steps.push_back("SIZE 9999");
  f.setprogram(steps);
  std::string script;
  for (size_t k = 1; k <= std::size(rows); ++k) script += runstep(int(k)) + "show display\n";
  const auto before = f.snapshot();
  auto r = f.run(script);
  ASSERT_EQ(r.status, 0) << r.err;
  for (size_t k = 0; k < std::size(rows); ++k) EXPECT_EQ(shownat(r.out, "display", int(k)), rows[k].message) << rows[k].text;
  EXPECT_EQ(f.changessince(before), "");
  r = f.run(runstep(int(steps.size())) + "show display\n");
  EXPECT_TRUE(numbershown(shown(r.out, "display"))) << r.out;
  EXPECT_EQ(registers(f), 9999);
  EXPECT_VALUE(f.reg(4), "44");
}

// Another instance holds the register store: SIZE says so and changes
// nothing; once it lets go, SIZE goes through.
TEST(Registers, SizeWhileAnotherInstanceHoldsTheRegisters) {
  calcfolder f;
  f.setreg(4, "44");
  headless h;
  livecalc c(f.str(), h);
  const auto before = f.snapshot();
  heldstore other(f.file("mem.41c"));
  h.messages.clear();
  c.xeq("SIZE");
  c.keys("82 82 74");
  ASSERT_EQ(h.messages.size(), 1u);
  EXPECT_EQ(h.messages[0], "Option is not available with\n instances > 1");
  EXPECT_EQ(f.changessince(before), "");
  other.release();
  c.xeq("SIZE");
  c.keys("82 82 74");
  EXPECT_EQ(registers(f), 3);
  EXPECT_VALUE(f.reg(0), "0");
  EXPECT_EQ(h.messages.size(), 1u) << "no second refusal";
}

TEST(Registers, SizeClosesTheRegisterWindow) {
  calcfolder f;
  headless h;
  livecalc c(f.str(), h);
  // The register window is open (only the window itself raises its flag).
  ASSERT_TRUE(livecalc::setstate("openmemory", "true"));
  h.windowcalls.clear();
  c.xeq("SIZE");
  c.keys("82 73 82");
  EXPECT_EQ(registers(f), 20);
  EXPECT_NE(std::find(h.windowcalls.begin(), h.windowcalls.end(),
                      headless::windowcall{sidewindow::memory, windowaction::close}),
            h.windowcalls.end());
}

TEST(Registers, PsizeRoundsXIntoASize) {
  calcfolder f;
  struct row {
    const char* x;
    int size;
  } rows[] = {{"25", 25}, {"7.4", 7}, {"7.5", 8}, {"250", 250}, {"0.2", 0}, {"1000", 1000}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.x);
    f.setstack("x", r.x);
    auto out = f.run("xeq PSIZE\nshow display\nshow x\n");
    ASSERT_EQ(out.status, 0) << out.err;
    EXPECT_TRUE(numbershown(shown(out.out, "display"))) << shown(out.out, "display");
    EXPECT_EQ(registers(f), r.size);
    EXPECT_VALUE(shown(out.out, "x"), r.x);
  }
  for (const char* x : {"-1", "-0.6", "10000", "9999.5", "1E200"}) {
    SCOPED_TRACE(x);
    f.setstack("x", x);
    const auto before = f.snapshot();
    auto out = f.run("xeq PSIZE\nshow display\n");
    EXPECT_EQ(shown(out.out, "display"), "DATA ERROR");
    EXPECT_EQ(f.changessince(before), "");
  }
}

TEST(Registers, SizeQuestionCountsAndLifts) {
  calcfolder f;
  f.setstack("x", "5");
  f.setstack("y", "6");
  auto r = f.run("xeq SIZE?\nshow x\nshow y\nshow z\nxeq SIZE\nkey 82 82 74\nxeq SIZE?\nshow x\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_VALUE(shownat(r.out, "x", 0), "100");
  EXPECT_VALUE(shown(r.out, "y"), "5");
  EXPECT_VALUE(shown(r.out, "z"), "6");
  EXPECT_VALUE(shownat(r.out, "x", 1), "3");
}

// --- clearing and moving -------------------------------------------------------------

TEST(Registers, ClrgClearsEveryRegisterButNotTheColumns) {
  calcfolder f;
  {
    storefile m(f.file("mem.41c"));
    for (int n = 0; n < 100; ++n) m.set(n + 1, "mem", std::to_string(n + 1));
    m.set(6, "mem3", "7");
    m.setcursor(50);
  }
  auto r = f.run("xeq CLRG\n");
  ASSERT_EQ(r.status, 0) << r.err;
  for (int n = 0; n < 100; ++n) EXPECT_VALUE(f.reg(n), "0") << n;
  EXPECT_VALUE(f.reg(5, 3), "7");
  // The register window's current record is the first again.
  EXPECT_EQ(storefile(f.file("mem.41c")).cursor(), 1);
}

TEST(Registers, ClrgxClearsEveryStepOfTheRange) {
  calcfolder f;
  auto fill = [&] {
    storefile m(f.file("mem.41c"));
    for (int n = 0; n < 100; ++n) m.set(n + 1, "mem", "9");
  };
  std::vector<int> all;
  for (int k = 0; k < 100; ++k) all.push_back(k);
  struct row {
    const char* x;
    std::vector<int> cleared;
  } rows[] = {
      {"1.01003", {1, 4, 7, 10}},
      {"1.011", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"5", {}},      // eee 0 below bbb 5: none
      {"12.01", {}},  // eee 10 below bbb 12: none
      {"0.099", all},
      {"-3.003", {3}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.x);
    fill();
    f.setstack("x", r.x);
    auto out = f.run("xeq CLRGX\nshow display\n");
    EXPECT_TRUE(numbershown(shown(out.out, "display"))) << shown(out.out, "display");
    for (int n = 0; n < 100; ++n) {
      bool want = std::find(r.cleared.begin(), r.cleared.end(), n) != r.cleared.end();
      EXPECT_VALUE(f.reg(n), want ? "0" : "9") << "R" << n;
    }
  }
  // A range that runs past the SIZE clears nothing.
  fill();
  for (const char* x : {"95.10001", "100.1", "1E50"}) {
    SCOPED_TRACE(x);
    f.setstack("x", x);
    const auto before = f.snapshot();
    auto out = f.run("xeq CLRGX\nshow display\n");
    EXPECT_EQ(shown(out.out, "display"), "NONEXISTENT");
    EXPECT_EQ(f.changessince(before), "");
  }
  // The last register reached may stop short of eee.
  f.setstack("x", "95.10005");  // 95, 100 would pass the SIZE: 95 only exists
  auto out = f.run("xeq CLRGX\nshow display\n");
  EXPECT_EQ(shown(out.out, "display"), "NONEXISTENT");
  f.setstack("x", "95.10004");  // 95, 99
  out = f.run("xeq CLRGX\nshow display\n");
  EXPECT_TRUE(numbershown(shown(out.out, "display"))) << shown(out.out, "display");
  EXPECT_VALUE(f.reg(95), "0");
  EXPECT_VALUE(f.reg(99), "0");
  EXPECT_VALUE(f.reg(96), "9");
}

TEST(Registers, RegmoveAndRegswap) {
  calcfolder f;
  auto fill = [&] {
    storefile m(f.file("mem.41c"));
    for (int n = 0; n < 100; ++n) m.set(n + 1, "mem", "r" + std::to_string(n));
  };
  struct row {
    const char* fn;
    const char* x;
    std::map<int, std::string> after;
  } rows[] = {
      {"REGMOVE", "1.002003", {{2, "r1"}, {3, "r1"}, {4, "r1"}}},  // overlapping, upwards
      {"REGMOVE", "10.001002", {{1, "r10"}, {2, "r11"}}},
      {"REGSWAP", "2.010002", {{2, "r10"}, {3, "r11"}, {10, "r2"}, {11, "r3"}}},
      {"REGMOVE", "5.006", {}},  // nnn = 0
      {"REGSWAP", "98.001002", {{98, "r1"}, {99, "r2"}, {1, "r98"}, {2, "r99"}}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.fn) + " " + r.x);
    fill();
    f.setstack("x", r.x);
    f.setstack("y", "77");
    // After ENTER, which disabled the lift: REGMOVE and REGSWAP enable it,
    // as every HP-41 function but five does.
    auto out = f.run("key 41\nxeq " + std::string(r.fn) + "\nshow display\n" + liftprobe);
    ASSERT_EQ(out.status, 0) << out.err;
    EXPECT_TRUE(numbershown(shown(out.out, "display"))) << shown(out.out, "display");
    for (int n = 0; n < 100; ++n) {
      auto it = r.after.find(n);
      EXPECT_EQ(f.reg(n), it == r.after.end() ? "r" + std::to_string(n) : it->second) << "R" << n;
    }
    EXPECT_EQ(lift(out.out), "lifts");
  }
  for (const char* x : {"98.001003", "1.098003", "1000.001001"}) {
    SCOPED_TRACE(x);
    fill();
    f.setstack("x", x);
    const auto before = f.snapshot();
    auto out = f.run("xeq REGMOVE\nshow display\nxeq REGSWAP\nshow display\n");
    EXPECT_EQ(shownat(out.out, "display", 0), "NONEXISTENT");
    EXPECT_EQ(shownat(out.out, "display", 1), "NONEXISTENT");
    EXPECT_EQ(f.changessince(before), "");
  }
}

// --- the stored texts ------------------------------------------------------------------

// What STO, X<>, ST^ and SIZE? write into the stores, text for text: the
// register and stack windows and the register files show these texts, and
// files written before keep reading the same. X takes each text from R10
// by X<> inside the same run, so that it reaches STO as it was stored.
TEST(RegistersStoredText, StoreWritesXWithoutTrailingZeros) {
  calcfolder f;
  struct row {
    const char* x;
    const char* stored;
  } rows[] = {{"    1.5000000000000", "1.5"}, {"2.0000000000000", "2"}, {"1.500E+05", "1.5E05"},
              {"-3", "-3"},  {"HELLO", "HELLO"}, {"HE.00", "HE.00"}, {"\"100   \"", "\"100   \""}};
  f.setprogram({"X<> 10", "STO 05", "STOP", "X<> 10", "STO L", "STOP", "X<> 10", "STO IND 12", "STOP"});
  for (const row& r : rows) {
    SCOPED_TRACE(r.x);
    f.setreg(10, r.x);
    f.run(runstep(1));
    EXPECT_EQ(f.reg(5), r.stored);
  }
  f.setreg(10, "7.50");
  f.run(runstep(4));
  EXPECT_EQ(f.stack("l"), "7.5");
  f.setreg(10, "7.50");
  f.setreg(12, "5.03");
  f.run(runstep(7));
  EXPECT_EQ(f.reg(5, 3), "7.5");
}

TEST(RegistersStoredText, ExchangeSwapsTheTextsUnchanged) {
  calcfolder f;
  f.setreg(10, "    1.5000000000000");
  f.setreg(5, "ABC");
  f.setprogram({"X<> 10", "X<>05"});
  f.run(runstep(1));
  EXPECT_EQ(f.stack("x"), "ABC");
  EXPECT_EQ(f.reg(5), "    1.5000000000000");
}

TEST(RegistersStoredText, PowerOfAStackRegisterAndSizeQuestionAreFixedTexts) {
  calcfolder f;
  f.setstack("x", "4");
  f.setstack("y", "3");
  f.run(keyed("ST^", "Y"));
  EXPECT_EQ(f.stack("y"), "    81.0000000000000");
  EXPECT_EQ(f.stack("y").size(), 20u);
  // SIZE?'s result, carried up into Y by the next step before any display.
  f.setprogram({"SIZE?", "ENTER^"});
  f.run(runstep(1));
  EXPECT_EQ(f.stack("y"), "   100.0000000000000");
}

TEST(RegisterRoutines, AreReachableByName) {
  for (const char* n : {"prsto", "prrcl", "prstomas", "prstomenos", "prstopor", "prstodivide",
                        "prstomax", "prxintmm", "prsize", "psize", "cualsize", "clrg", "clrgx",
                        "regmove", "regswap"})
    EXPECT_NE(findroutine(n), nullptr) << n;
}

namespace {

// --- from the keys -------------------------------------------------------------------

// Keys: STO 33, RCL 34, shift 31, point 83, ENTER 41, - 51, + 61, back 44,
// digits 0 82, 1 72, 2 73, 3 74, 4 62, 5 63, 6 64, 7 52, 8 53, 9 54.
struct keycase {
  const char* name;
  const char* script;
  std::vector<std::pair<std::string, std::string>> expect;
};

class RegisterKeys : public ::testing::TestWithParam<keycase> {};

TEST_P(RegisterKeys, Script) {
  const keycase& c = GetParam();
  folder f;
  auto r = runlines(f.str(), c.script);
  ASSERT_EQ(r.status, 0) << r.err;
  // The display as shown; X and the registers as values.
  for (auto& [name, want] : c.expect) {
    if (name == "display") EXPECT_EQ(shown(r.out, name), want) << r.out;
    else EXPECT_VALUE(shown(r.out, name), want) << name << "\n" << r.out;
  }
}

const keycase kregisterkeys[] = {
    {"StoDirect", "key 74 41 73 33 82 63\nshow reg 05\nshow display\nshow x\n",
     {{"reg 05", "2"}, {"display", "2.0000"}, {"x", "2"}}},
    {"StoIndirectToAColumn",
     // R12 = 5.03, then 9 STO IND 12 writes R5.03; RCL IND 12 reads it back.
     "key 63 83 82 74 33 72 73\nkey 54 33 31 72 73\nkey 34 31 72 73\nshow reg 5.03\nshow reg 05\nshow x\nshow y\n",
     {{"reg 5.03", "9"}, {"reg 05", "0"}, {"x", "9"}, {"y", "9"}}},
    {"StoStackX", "key 64 33 83 64\nshow x\nshow y\nshow display\n",
     {{"x", "6"}, {"y", "0"}, {"display", "6.0000"}}},
    {"StoIndT",
     // T = 4 (4 ENTER ENTER ENTER), X = 8: STO IND T writes R04.
     "key 62 41 41 41 53 33 31 83 54\nshow reg 04\nshow x\n", {{"reg 04", "8"}, {"x", "8"}}},
    {"StoMinus", "key 72 82 33 82 74\nkey 74 33 51 82 74\nshow reg 03\nshow x\n",
     {{"reg 03", "7"}, {"x", "3"}}},
    {"StoPlusThenMinusReplaces", "key 62 33 82 74\nkey 72 33 61 51 82 74\nshow reg 03\n",
     {{"reg 03", "3"}}},
    {"RclIndX", "key 63 33 82 52\nkey 52 34 31 83 64\nshow x\nshow y\n",
     {{"x", "5"}, {"y", "7"}}},
    // Back-arrow twice closes the prompt: the next digit is a number, not
    // the rest of a register address.
    {"StoBackArrowClosesThePrompt", "key 63 33 72 44\nkey 44\nkey 74\nshow display\nshow reg 01\nshow reg 13\n",
     {{"display", "3_"}, {"reg 01", "0"}, {"reg 13", "0"}}},
    {"RegistersSurviveARestart", "key 73 63 33 82 63\nrestart\nshow reg 05\nshow x\n",
     {{"reg 05", "25"}, {"x", "25"}}},
};

INSTANTIATE_TEST_SUITE_P(Keys, RegisterKeys, ::testing::ValuesIn(kregisterkeys),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(RegisterKeysDisplay, StoBackArrowShowsTheShortenedPrompt) {
  folder f;
  auto r = runlines(f.str(), "key 63 33 72\nshow display\nkey 44\nshow display\nkey 44\nshow display\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "display: STO 1_\ndisplay: STO _\ndisplay: 5.0000\n");
}

// Runs the built program on the folder as a second instance.
std::string secondinstance(const std::string& folder, const std::string& script) {
  std::string cmd = "printf '" + script + "' | " + ZELVAN_BINARY + " --script - --workdir " + folder + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return "<no process>";
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// The keys that type a number.
std::string keysfor(const std::string& number) {
  static const char* const digit[] = {"82", "72", "73", "74", "62", "63", "64", "52", "53", "54"};
  std::string k;
  for (char c : number) k += std::string(" ") + (c == '.' ? "83" : digit[c - '0']);
  return k;
}

// "value STO nn" as keys.
std::string storekeys(const std::string& value, const std::string& reg) {
  return "key" + keysfor(value) + " 33" + keysfor(reg) + "\n";
}

}  // namespace

TEST(RegisterScripts, SizeByNameAddsAndDeletes) {
  folder f;
  auto r = runlines(f.str(), storekeys("4", "04") +
                                 "xeq SIZE\nshow display\nkey 82 72 82\nshow reg 09\nshow reg 04\n"
                                 "xeq SIZE?\nshow x\n"
                                 "xeq SIZE\nkey 82 82 74\nxeq SIZE\nkey 82 72 82\nshow reg 04\n");
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_EQ(asvalues(r.out), "display: SIZE ___\nreg 09: 0\nreg 04: 4\nx: 10\nreg 04: 0\n");
  // Register 10 is gone.
  auto gone = runlines(f.str(), "show reg 10\n");
  EXPECT_EQ(gone.status, 2);
}

TEST(RegisterScripts, ClearingAndMovingBlocks) {
  folder f;
  std::string fill;
  for (int n = 0; n <= 12; ++n) fill += storekeys(std::to_string(n + 20), (n < 10 ? "0" : "") + std::to_string(n));
  auto show = [](std::initializer_list<int> regs) {
    std::string t;
    for (int n : regs) t += "show reg " + std::to_string(n) + "\n";
    return t;
  };
  auto r = runlines(f.str(), fill + "key" + keysfor("1.01003") + "\nxeq CLRGX\n" +
                                 show({0, 1, 2, 3, 4, 7, 10, 11}));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(asvalues(r.out), "reg 0: 20\nreg 1: 0\nreg 2: 22\nreg 3: 23\nreg 4: 0\nreg 7: 0\nreg 10: 0\nreg 11: 31\n");
  r = runlines(f.str(), fill + "key" + keysfor("1.011") + "\nxeq CLRGX\n" + show({0, 1, 11, 12}));
  EXPECT_EQ(asvalues(r.out), "reg 0: 20\nreg 1: 0\nreg 11: 0\nreg 12: 32\n");
  r = runlines(f.str(), fill + "key" + keysfor("1.002003") + "\nxeq REGMOVE\n" + show({1, 2, 3, 4, 5}) +
                            "show x\n");
  EXPECT_EQ(asvalues(r.out), "reg 1: 21\nreg 2: 21\nreg 3: 21\nreg 4: 21\nreg 5: 25\nx: 1.002003\n");
  r = runlines(f.str(), fill + "key" + keysfor("2.010002") + "\nxeq REGSWAP\n" + show({2, 3, 10, 11}));
  EXPECT_EQ(asvalues(r.out), "reg 2: 30\nreg 3: 31\nreg 10: 22\nreg 11: 23\n");
  // Past the SIZE: the message, and nothing moved.
  r = runlines(f.str(), fill + "key" + keysfor("98.001003") + "\nxeq REGMOVE\nshow display\n" + show({1, 98}));
  EXPECT_EQ(asvalues(r.out), "display: NONEXISTENT\nreg 1: 21\nreg 98: 0\n");
}

TEST(RegisterScripts, ANonexistentRegisterStopsAProgram) {
  folder f;
  // R20 = 100 (the SIZE); the program STO IND 20, 7 stops on its first step.
  auto r = runlines(f.str(), storekeys("100", "20") +
                                 "key 03 33 31 73 82 52 03\nkey 31 43 84\n"
                                 "show display\nshow x\nshow step\nshow reg 99\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(asvalues(r.out), "display: NONEXISTENT\nx: 100\nstep: 01 STO IND 20\nreg 99: 0\n");
}

TEST(RegisterInstances, SizeIsRefusedWhileASecondInstanceRuns) {
  folder f;
  headless h;
  livecalc c(f.str(), h);
  // The other instance cannot take the registers: its SIZE 010 changes nothing.
  EXPECT_EQ(secondinstance(f.str(), "xeq SIZE\\nkey 82 72 82\\nshow reg 99\\n"), "reg 99: 0\n");
  EXPECT_EQ(storefile(f.file("mem.41c")).records(), 100);
  // Once the other instance has ended, SIZE takes the store here.
  c.xeq("SIZE");
  c.keys("82 72 82");
  EXPECT_TRUE(numbershown(livecalc::display())) << livecalc::display();
  EXPECT_EQ(storefile(f.file("mem.41c")).records(), 10);
}

// The display during the pause of a completed prompt.
class pausewatch : public headless {
 public:
  void pause_ns(std::int64_t ns) override {
    headless::pause_ns(ns);
    during.push_back(livecalc::display());
  }
  std::vector<std::string> during;
};

TEST(RegisterKeysDisplay, StoShowsTheCompletedPromptForThePause) {
  folder f;
  pausewatch h;
  livecalc c(f.str(), h);
  c.keys("74 33 82");
  EXPECT_EQ(livecalc::display(), "STO 0_");
  h.during.clear();
  c.keys("63");
  ASSERT_FALSE(h.during.empty());
  EXPECT_EQ(h.during.front(), "STO 05");
  EXPECT_EQ(livecalc::display(), "3.0000");
  EXPECT_VALUE(storefile(f.file("mem.41c")).get(6, "mem"), "3");
}

TEST(RegisterInstances, ASecondInstanceSeesAStoreOfTheFirst) {
  folder f;
  headless h;
  livecalc c(f.str(), h);
  c.keys("52 73 33 72 73");  // 72 STO 12
  EXPECT_EQ(secondinstance(f.str(), "show reg 12\\nshow config 30\\nkey 54 33 72 74\\n"),
            "reg 12: 72\nconfig 30: 2\n");
  // The other instance's STO 13 shows here at the next operation.
  EXPECT_VALUE(storefile(f.file("mem.41c")).get(14, "mem"), "9");
}

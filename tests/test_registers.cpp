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

#include "state/calcstate.h"
#include "app/headless.h"
#include "state/commands.h"
#include "session/startup.h"
#include "store/stores.h"
#include "operations/flags.h"
#include "operations/registers.h"
#include "session/keypress.h"
#include "tests/support.h"

using namespace zelvan;
using zelvan::testing::runlines;
using zelvan::testing::shown;
using folder = zelvan::testing::tempfolder;

namespace {

// The register functions by their routine names, as a completed prompt or a
// step runs them: the argument decoded from the command text.
void prsto() { callroutine(rid::store_register); }
void prrcl() { callroutine(rid::recall_register); }
void prstomas() { callroutine(rid::store_add); }
void prstomenos() { callroutine(rid::store_subtract); }
void prstopor() { callroutine(rid::store_multiply); }
void prstodivide() { callroutine(rid::store_divide); }
void prstomax() { callroutine(rid::store_power); }
void prxintmm() { callroutine(rid::swap_x_register); }
void prsize() { callroutine(rid::set_size); }
void psize() { callroutine(rid::size_from_x); }
void cualsize() { callroutine(rid::size_query); }
void clrg() { callroutine(rid::clear_registers); }
void clrgx() { callroutine(rid::clear_register_block); }
void regmove() { callroutine(rid::move_registers); }
void regswap() { callroutine(rid::swap_registers); }

// A started calculator, one operation open for the whole test.
class Registers : public zelvan::testing::calctest {
 protected:

  static std::string col(int c) { return c == 0 ? "mem" : "mem" + std::to_string(c); }
  void setreg(int n, const std::string& v, int c = 0) {
    store& m = db::memoria;
    m.setat(n + 1, m.fieldindex(col(c)), v);
  }
  std::string reg(int n, int c = 0) {
    store& m = db::memoria;
    return m.rawat(n + 1, m.fieldindex(col(c)));
  }
  void setstack(const std::string& f, const std::string& v) {
    store& s = db::stack;
    s.setat(1, s.fieldindex(f), v);
  }
  std::string stack(const std::string& f) {
    store& s = db::stack;
    return s.rawat(1, s.fieldindex(f));
  }
  void run(void (*fn)(), const std::string& text) {
    cs.preslinea = text;
    cs.hayerror = false;
    cs.msgstatus = false;
    cs.msgsent = "";
    fn();
  }
  // Every register cell and every stack register, to prove nothing moved.
  std::vector<std::string> snapshot() {
    std::vector<std::string> v;
    store& m = db::memoria;
    for (int r = 1; r <= m.reccount(); ++r)
      for (int c = 0; c < m.fieldcount(); ++c) v.push_back(m.rawat(r, c));
    for (const char* f : {"x", "y", "z", "t", "l", "m", "n", "o", "p"}) v.push_back(stack(f));
    return v;
  }
  bool nonexistent() { return cs.hayerror && cs.msgstatus && cs.msgsent == "NONEXISTENT"; }

};

// --- addresses ---------------------------------------------------------------

TEST_F(Registers, AddressFormsNameTheirOperand) {
  setreg(12, "5.03");
  setreg(7, "3");
  setreg(8, "5.1");
  setreg(9, "7.25");
  setstack("x", "7");
  setstack("z", "4.0000000000000");
  setstack("m", "2.02");
  struct row {
    const char* text;
    bool stack;
    const char* field;
    int reg;
  } rows[] = {
      {"STO 05", false, "mem", 5},      {"STO 99", false, "mem", 99},
      {"STO 5", false, "mem", 5},       {"STO IND 07", false, "mem", 3},
      {"STO IND 12", false, "mem3", 5}, {"STO IND 08", false, "mem10", 5},
      {"STO IND 09", false, "mem25", 7}, {"STO IND X", false, "mem", 7},
      {"STO IND Z", false, "mem", 4},   {"STO IND M", false, "mem2", 2},
      {"STO X", true, "x", -1},         {"STO L", true, "l", -1},
      {"STO P", true, "p", -1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    cs.hayerror = false;
    regref ref;
    ASSERT_TRUE(resolveaddress(r.text, 4, ref));
    EXPECT_EQ(ref.stack, r.stack);
    EXPECT_EQ(ref.field, r.field);
    EXPECT_EQ(ref.reg, r.reg);
    EXPECT_FALSE(cs.hayerror);
  }
}

// Every address that names nothing: each register function shows
// "NONEXISTENT" and writes no register, column or stack register.
TEST_F(Registers, AddressesThatNameNothingChangeNothing) {
  setreg(20, "100");       // at the SIZE (100 registers)
  setreg(21, "-1");        // negative
  setreg(22, "5.26");      // column above 25
  setreg(23, "5.001");     // column rounds to 0
  setreg(24, "\"123   \"");  // alpha data that looks like a number
  setreg(25, "ABC");       // alpha data
  setreg(26, "1E300");
  setreg(27, "99.999");    // column rounds to 100
  setstack("x", "12.5");
  setstack("y", "HELLO");
  const char* bad[] = {"IND 20", "IND 21", "IND 22", "IND 23", "IND 24", "IND 25",
                       "IND 26", "IND 27", "IND Y",  "IND Q",  "IND",    "Q",
                       "",       "-1",     "IND -1"};
  struct fn {
    const char* word;
    void (*run)();
  } fns[] = {{"STO ", prsto},      {"RCL ", prrcl},       {"ST+ ", prstomas},
             {"ST- ", prstomenos}, {"ST* ", prstopor},    {"ST/ ", prstodivide},
             {"ST^ ", prstomax},   {"X<> ", prxintmm}};
  auto before = snapshot();
  for (const fn& f : fns)
    for (const char* a : bad) {
      std::string text = std::string(f.word) + a;
      SCOPED_TRACE(text);
      run(f.run, text);
      EXPECT_TRUE(nonexistent());
      EXPECT_EQ(snapshot(), before);
    }
  // A register beyond the SIZE named directly, after SIZE 010.
  run(prsize, "SIZE 010");
  ASSERT_FALSE(cs.hayerror);
  before = snapshot();
  const std::pair<void (*)(), const char*> direct[] = {
      {prsto, "STO 10"}, {prrcl, "RCL 10"}, {prstomas, "ST+ 10"}, {prxintmm, "X<> 10"}, {prsto, "STO 99"}};
  for (auto [fn, text] : direct) {
    SCOPED_TRACE(text);
    run(fn, text);
    EXPECT_TRUE(nonexistent());
    EXPECT_EQ(snapshot(), before);
  }
}

TEST_F(Registers, ExchangeHasNoColumnForm) {
  setreg(12, "5.03");
  setstack("x", "8");
  auto before = snapshot();
  run(prxintmm, "X<> IND 12");
  EXPECT_TRUE(nonexistent());
  EXPECT_EQ(snapshot(), before);
}

// --- STO, RCL, X<> -----------------------------------------------------------

TEST_F(Registers, StoreKeepsXWithoutTrailingZeros) {
  struct row {
    const char* x;
    const char* stored;
  } rows[] = {{"    1.5000000000000", "1.5"}, {"2.0000000000000", "2"}, {"1.500E+05", "1.5E05"},
              {"-3", "-3"},  {"HELLO", "HELLO"}, {"HE.00", "HE.00"}, {"\"100   \"", "\"100   \""}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.x);
    setstack("x", r.x);
    cs.disablestack = "SI";
    run(prsto, "STO 05");
    EXPECT_EQ(reg(5), r.stored);
    EXPECT_EQ(cs.disablestack, "NO");
  }
  // Into a stack register and a column.
  setstack("x", "7.50");
  run(prsto, "STO L");
  EXPECT_EQ(stack("l"), "7.5");
  setreg(12, "5.03");
  setreg(5, "1");
  run(prsto, "STO IND 12");
  EXPECT_EQ(reg(5, 3), "7.5");
  EXPECT_EQ(reg(5, 0), "1");
}

TEST_F(Registers, RecallLiftsAlwaysAndReadsBeforeTheLift) {
  auto load = [&] {
    setstack("x", "1");
    setstack("y", "2");
    setstack("z", "3");
    setstack("t", "4");
    setstack("l", "9");
  };
  struct row {
    const char* text;
    const char* x;
  } rows[] = {{"RCL 05", "6.25"}, {"RCL X", "1"}, {"RCL T", "4"}, {"RCL L", "9"},
              {"RCL IND 12", "42"}, {"RCL IND X", "3.5"}};
  setreg(5, "6.2500000000000");
  setreg(12, "5.03");
  setreg(5, "42", 3);
  setreg(1, "3.5");
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    load();
    cs.disablestack = "SI";  // right after ENTER: RCL lifts all the same
    run(prrcl, r.text);
    EXPECT_FALSE(cs.hayerror);
    EXPECT_EQ(stack("x"), r.x);
    EXPECT_EQ(stack("y"), "1");
    EXPECT_EQ(stack("z"), "2");
    EXPECT_EQ(stack("t"), "3");
    EXPECT_EQ(cs.disablestack, "NO");
  }
}

TEST_F(Registers, ExchangeSwapsTheTextsUnchanged) {
  setstack("x", "    1.5000000000000");
  setreg(5, "ABC");
  run(prxintmm, "X<>05");  // a step written without the blank
  EXPECT_EQ(stack("x"), "ABC");
  EXPECT_EQ(reg(5), "    1.5000000000000");
  setstack("y", "2");
  run(prxintmm, "X<> Y");
  EXPECT_EQ(stack("x"), "2");
  EXPECT_EQ(stack("y"), "ABC");
}

// --- store arithmetic ------------------------------------------------------------

TEST_F(Registers, StoreArithmetic) {
  struct row {
    void (*fn)();
    const char* word;
    const char* operand;
    const char* x;
    const char* result;
  } rows[] = {
      {prstomas, "ST+", "3", "2", "5"},
      {prstomenos, "ST-", "3", "2", "1"},
      {prstopor, "ST*", "3", "2.5", "7.5"},
      {prstodivide, "ST/", "1", "3", "0.3333333333"},
      {prstodivide, "ST/", "2", "3", "0.6666666667"},
      {prstodivide, "ST/", "7", "0", "7"},  // no change on division by zero
      {prstomax, "ST^", "2", "10", "1024"},
      {prstomax, "ST^", "-8", "3", "-512"},
      {prstomas, "ST+", "ABC", "2", "2"},  // alpha data counts as 0
      {prstomas, "ST+", "4XYZ", "1", "5"},  // as the number it begins with
      {prstodivide, "ST/", "1E-60", "1E60", "0"},
      {prstomas, "ST+", "0.1", "0.2", "0.3"},
  };
  for (const row& r : rows) {
    std::string text = std::string(r.word) + " 03";
    SCOPED_TRACE(text + " with R03 " + r.operand + ", X " + r.x);
    setreg(3, r.operand);
    setstack("x", r.x);
    run(r.fn, text);
    EXPECT_FALSE(cs.hayerror);
    EXPECT_FALSE(cs.msgstatus);
    EXPECT_EQ(reg(3), r.result);
    EXPECT_EQ(stack("x"), r.x);
    EXPECT_LE(reg(3).size(), 20u);
  }
  // Beyond the range: OUT OF RANGE and no change, or the largest value
  // with flag 24 set.
  for (bool flag : {false, true}) {
    if (flag) setflag(24); else clearflag(24);
    cs.hayerror = false;
    setreg(3, "-9E99");
    setstack("x", "9E99");
    run(prstopor, "ST* 03");
    EXPECT_EQ(cs.hayerror, !flag);
    EXPECT_EQ(reg(3), flag ? "-9.999999999E99" : "-9E99");
  }
  clearflag(24);
}

TEST_F(Registers, StoreArithmeticOnColumnsAndStackRegisters) {
  setreg(7, "3");
  setreg(12, "5.03");
  setreg(3, "10");
  setreg(5, "1", 3);
  setstack("x", "2");
  run(prstomas, "ST+ IND 07");
  EXPECT_EQ(reg(3), "12");
  run(prstomenos, "ST- IND 12");
  EXPECT_EQ(reg(5, 3), "-1");
  EXPECT_EQ(reg(5, 0), "0");
  run(prstomas, "ST+ X");
  EXPECT_EQ(stack("x"), "4");
  // ST^ on a stack register keeps the fixed 20-character text.
  setstack("y", "3");
  run(prstomax, "ST^ Y");
  EXPECT_EQ(stack("y"), "    81.0000000000000");
  EXPECT_EQ(stack("y").size(), 20u);
}

TEST_F(Registers, PowersWithoutAValueAreDataErrors) {
  struct row {
    const char* operand;
    const char* x;
  } rows[] = {{"-8", "0.5"}, {"0", "-1"}, {"0", "0"}};
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.operand) + " ^ " + r.x);
    setreg(3, r.operand);
    setstack("x", r.x);
    auto before = snapshot();
    run(prstomax, "ST^ 03");
    EXPECT_TRUE(cs.hayerror);
    EXPECT_EQ(cs.msgsent, "DATA ERROR");
    EXPECT_EQ(snapshot(), before);
  }
}

// --- SIZE --------------------------------------------------------------------------

TEST_F(Registers, SizeAddsAndDeletesRegisters) {
  run(prsize, "SIZE 005");
  ASSERT_FALSE(cs.hayerror);
  ASSERT_EQ(regcount(), 5);
  setreg(4, "44");
  run(prsize, "SIZE 010");
  ASSERT_EQ(regcount(), 10);
  store& m = db::memoria;
  for (int n = 0; n < 10; ++n) EXPECT_EQ(m.numat(n + 1, m.fieldindex("memnumber")), n);
  EXPECT_EQ(reg(4), "44");
  for (int n = 5; n < 10; ++n) {
    EXPECT_EQ(reg(n), "0");
    EXPECT_EQ(reg(n, 1), "");
  }
  EXPECT_TRUE(m.isopen());
  EXPECT_FALSE(m.isexclusive());
  run(prsize, "SIZE 003");
  EXPECT_EQ(regcount(), 3);
  EXPECT_EQ(m.count(), 3);
  run(prsize, "SIZE 010");
  EXPECT_EQ(reg(4), "0");  // deleted for good
  run(prsize, "SIZE 000");
  EXPECT_EQ(regcount(), 0);
  EXPECT_FALSE(cs.hayerror);
}

TEST_F(Registers, SizeRefusesWhatItCannotDo) {
  setreg(4, "44");
  struct row {
    const char* text;
    const char* message;
  } rows[] = {{"SIZE 10000", "NO ROOM"}, {"SIZE 99999", "NO ROOM"}, {"SIZE ABC", "DATA ERROR"},
              {"SIZE", "DATA ERROR"},    {"SIZE -05", "DATA ERROR"}, {"SIZE 1.5", "DATA ERROR"}};
  auto before = snapshot();
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    run(prsize, r.text);
    EXPECT_TRUE(cs.hayerror);
    EXPECT_EQ(cs.msgsent, r.message);
    EXPECT_EQ(snapshot(), before);
  }
  run(prsize, "SIZE 9999");
  EXPECT_FALSE(cs.hayerror);
  EXPECT_EQ(regcount(), kmaxsize);
  EXPECT_EQ(reg(4), "44");
}

// Another instance holds the register store (here a second handle on the same
// file, which takes the same lock): SIZE says so and changes nothing.
TEST_F(Registers, SizeWhileAnotherInstanceHoldsTheRegisters) {
  setreg(4, "44");
  db::commitop();
  store other("memoria");
  std::string err;
  ASSERT_TRUE(other.open(db::memoria.path(), false, err)) << err;
  db::beginop();
  auto before = snapshot();
  h.messages.clear();
  run(prsize, "SIZE 003");
  EXPECT_TRUE(cs.hayerror);
  ASSERT_EQ(h.messages.size(), 1u);
  EXPECT_EQ(h.messages[0], "Option is not available with\n instances > 1");
  EXPECT_EQ(snapshot(), before);
  EXPECT_TRUE(db::memoria.isopen());
  EXPECT_FALSE(db::memoria.isexclusive());
  db::commitop();
  other.close();
  db::beginop();
  run(prsize, "SIZE 003");
  EXPECT_FALSE(cs.hayerror);
  EXPECT_EQ(regcount(), 3);
}

TEST_F(Registers, SizeClosesTheRegisterWindow) {
  cs.open[sidewindow::memory] = true;
  h.windowcalls.clear();
  run(prsize, "SIZE 020");
  EXPECT_EQ(h.windowcalls, (std::vector<headless::windowcall>{{sidewindow::memory, windowaction::close}}));
}

TEST_F(Registers, PsizeRoundsXIntoASizeText) {
  struct row {
    const char* x;
    int size;
  } rows[] = {{"25", 25}, {"7.4", 7}, {"7.5", 8}, {"250", 250}, {"0.2", 0}, {"1000", 1000}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.x);
    setstack("x", r.x);
    run(psize, "PSIZE");
    EXPECT_FALSE(cs.hayerror);
    EXPECT_EQ(regcount(), r.size);
    EXPECT_EQ(stack("x"), r.x);
  }
  auto before = snapshot();
  for (const char* x : {"-1", "-0.6", "10000", "9999.5", "1E200"}) {
    SCOPED_TRACE(x);
    setstack("x", x);
    before = snapshot();
    run(psize, "PSIZE");
    EXPECT_TRUE(cs.hayerror);
    EXPECT_EQ(cs.msgsent, "DATA ERROR");
    EXPECT_EQ(snapshot(), before);
  }
}

TEST_F(Registers, SizeQuestionCountsAndLifts) {
  setstack("x", "5");
  setstack("y", "6");
  run(cualsize, "SIZE?");
  EXPECT_EQ(stack("x"), "   100.0000000000000");
  EXPECT_EQ(stack("y"), "5");
  EXPECT_EQ(stack("z"), "6");
  run(prsize, "SIZE 003");
  run(cualsize, "SIZE?");
  EXPECT_EQ(stack("x"), "     3.0000000000000");
}

// --- clearing and moving -------------------------------------------------------------

TEST_F(Registers, ClrgClearsEveryRegisterButNotTheColumns) {
  for (int n = 0; n < 100; ++n) setreg(n, std::to_string(n + 1));
  setreg(5, "7", 3);
  db::memoria.go(50);
  run(clrg, "CLRG");
  for (int n = 0; n < 100; ++n) EXPECT_EQ(reg(n), "0") << n;
  EXPECT_EQ(reg(5, 3), "7");
  EXPECT_EQ(db::memoria.recno(), 1);
}

TEST_F(Registers, ClrgxClearsEveryStepOfTheRange) {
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
    for (int n = 0; n < 100; ++n) setreg(n, "9");
    setstack("x", r.x);
    run(clrgx, "CLRGX");
    EXPECT_FALSE(cs.hayerror);
    for (int n = 0; n < 100; ++n) {
      bool want = std::find(r.cleared.begin(), r.cleared.end(), n) != r.cleared.end();
      EXPECT_EQ(reg(n), want ? "0" : "9") << "R" << n;
    }
  }
  // A range that runs past the SIZE clears nothing.
  for (int n = 0; n < 100; ++n) setreg(n, "9");
  for (const char* x : {"95.10001", "100.1", "1E50"}) {
    SCOPED_TRACE(x);
    setstack("x", x);
    auto before = snapshot();
    run(clrgx, "CLRGX");
    EXPECT_TRUE(nonexistent());
    EXPECT_EQ(snapshot(), before);
  }
  // The last register reached may stop short of eee.
  setstack("x", "95.10005");  // 95, 100 would pass the SIZE: 95 only exists
  run(clrgx, "CLRGX");
  EXPECT_TRUE(nonexistent());
  setstack("x", "95.10004");  // 95, 99
  run(clrgx, "CLRGX");
  EXPECT_FALSE(cs.hayerror);
  EXPECT_EQ(reg(95), "0");
  EXPECT_EQ(reg(99), "0");
  EXPECT_EQ(reg(96), "9");
}

TEST_F(Registers, RegmoveAndRegswap) {
  auto fill = [&] {
    for (int n = 0; n < 100; ++n) setreg(n, "r" + std::to_string(n));
  };
  struct row {
    void (*fn)();
    const char* x;
    std::map<int, std::string> after;
  } rows[] = {
      {regmove, "1.002003", {{2, "r1"}, {3, "r1"}, {4, "r1"}}},  // overlapping, upwards
      {regmove, "10.001002", {{1, "r10"}, {2, "r11"}}},
      {regswap, "2.010002", {{2, "r10"}, {3, "r11"}, {10, "r2"}, {11, "r3"}}},
      {regmove, "5.006", {}},  // nnn = 0
      {regswap, "98.001002", {{98, "r1"}, {99, "r2"}, {1, "r98"}, {2, "r99"}}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.x);
    fill();
    setstack("x", r.x);
    cs.disablestack = "SI";
    run(r.fn, "");
    EXPECT_FALSE(cs.hayerror);
    for (int n = 0; n < 100; ++n) {
      auto it = r.after.find(n);
      EXPECT_EQ(reg(n), it == r.after.end() ? "r" + std::to_string(n) : it->second) << "R" << n;
    }
    EXPECT_EQ(cs.disablestack, "SI");
  }
  for (const char* x : {"98.001003", "1.098003", "1000.001001"}) {
    SCOPED_TRACE(x);
    fill();
    setstack("x", x);
    auto before = snapshot();
    run(regmove, "");
    EXPECT_TRUE(nonexistent());
    EXPECT_EQ(snapshot(), before);
    run(regswap, "");
    EXPECT_TRUE(nonexistent());
    EXPECT_EQ(snapshot(), before);
  }
}

TEST(RegisterRoutines, AreReachableByName) {
  for (const char* n : {"prsto", "prrcl", "prstomas", "prstomenos", "prstopor", "prstodivide",
                        "prstomax", "prxintmm", "prsize", "psize", "cualsize", "clrg", "clrgx",
                        "regmove", "regswap"})
    EXPECT_NE(findroutine(n), nullptr) << n;
}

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
  for (auto& [name, value] : c.expect) EXPECT_EQ(shown(r.out, name), value) << name << "\n" << r.out;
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
    {"StoBackArrowKeepsThePrompt",
     "key 63 33 72 44\nkey 44\nshow state insto\nshow state entrandopar\nshow reg 01\n",
     {{"state insto", "false"}, {"state entrandopar", "NO"}, {"reg 01", "0"}}},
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

TEST(RegisterScripts, SizeByNameAddsAndDeletes) {
  folder f;
  auto r = runlines(f.str(), storekeys("4", "04") +
                                 "xeq SIZE\nshow display\nkey 82 72 82\nshow reg 09\nshow reg 04\n"
                                 "xeq SIZE?\nshow x\n"
                                 "xeq SIZE\nkey 82 82 74\nxeq SIZE\nkey 82 72 82\nshow reg 04\n");
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_EQ(r.out.substr(0, r.out.find("x: ")), "display: SIZE ___\nreg 09: 0\nreg 04: 4\n");
  EXPECT_EQ(zelvan::testing::plainvalue(shown(r.out, "x")), "10");
  EXPECT_EQ(r.out.substr(r.out.find("\nreg 04: ", r.out.find("x: "))), "\nreg 04: 0\n");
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
  EXPECT_EQ(r.out,
            "reg 0: 20\nreg 1: 0\nreg 2: 22\nreg 3: 23\nreg 4: 0\nreg 7: 0\nreg 10: 0\nreg 11: 31\n");
  r = runlines(f.str(), fill + "key" + keysfor("1.011") + "\nxeq CLRGX\n" + show({0, 1, 11, 12}));
  EXPECT_EQ(r.out, "reg 0: 20\nreg 1: 0\nreg 11: 0\nreg 12: 32\n");
  r = runlines(f.str(), fill + "key" + keysfor("1.002003") + "\nxeq REGMOVE\n" + show({1, 2, 3, 4, 5}) +
                            "show x\n");
  EXPECT_EQ(r.out, "reg 1: 21\nreg 2: 21\nreg 3: 21\nreg 4: 21\nreg 5: 25\nx: 1.002003\n");
  r = runlines(f.str(), fill + "key" + keysfor("2.010002") + "\nxeq REGSWAP\n" + show({2, 3, 10, 11}));
  EXPECT_EQ(r.out, "reg 2: 30\nreg 3: 31\nreg 10: 22\nreg 11: 23\n");
  // Past the SIZE: the message, and nothing moved.
  r = runlines(f.str(), fill + "key" + keysfor("98.001003") + "\nxeq REGMOVE\nshow display\n" + show({1, 98}));
  EXPECT_EQ(r.out, "display: NONEXISTENT\nreg 1: 21\nreg 98: 0\n");
}

TEST(RegisterScripts, ANonexistentRegisterStopsAProgram) {
  folder f;
  // R20 = 100 (the SIZE); the program STO IND 20, 7 stops on its first step.
  auto r = runlines(f.str(), storekeys("100", "20") +
                                 "key 03 33 31 73 82 52 03\nkey 31 43 84\n"
                                 "show display\nshow x\nshow step\nshow reg 99\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "display: NONEXISTENT\nx: 100\nstep: 01 STO IND 20\nreg 99: 0\n");
}

TEST(RegisterInstances, SizeIsRefusedWhileASecondInstanceRuns) {
  folder f;
  headless h;
  setplatform(&h);
  std::string err;
  ASSERT_TRUE(startup(f.str(), err)) << err;
  startup_finish();
  // The other instance cannot take the registers: its SIZE 010 changes nothing.
  EXPECT_EQ(secondinstance(f.str(), "xeq SIZE\\nkey 82 72 82\\nshow reg 99\\n"), "reg 99: 0\n");
  // Once the other instance has ended, SIZE takes the store here.
  db::beginop();
  EXPECT_EQ(db::memoria.count(), 100);
  cs.preslinea = "SIZE 010";
  prsize();
  EXPECT_FALSE(cs.hayerror);
  EXPECT_EQ(db::memoria.count(), 10);
  db::commitop();
  shutdown();
  setplatform(nullptr);
}

// The display during the pause of a completed prompt.
class pausewatch : public headless {
 public:
  void pause_ns(std::int64_t ns) override {
    headless::pause_ns(ns);
    during.push_back(cs.displayx);
  }
  std::vector<std::string> during;
};

TEST(RegisterKeysDisplay, StoShowsTheCompletedPromptForThePause) {
  folder f;
  pausewatch h;
  setplatform(&h);
  std::string err;
  ASSERT_TRUE(startup(f.str(), err)) << err;
  startup_finish();
  for (int k : {74, 33, 82}) presskey(k);
  EXPECT_EQ(cs.displayx, "STO 0_");
  h.during.clear();
  presskey(63);
  ASSERT_FALSE(h.during.empty());
  EXPECT_EQ(h.during.front(), "STO 05");
  EXPECT_EQ(cs.displayx, "3.0000");
  db::beginop();
  EXPECT_EQ(db::memoria.rawat(6, db::memoria.fieldindex("mem")), "3");
  db::commitop();
  shutdown();
  setplatform(nullptr);
}

TEST(RegisterInstances, ASecondInstanceSeesAStoreOfTheFirst) {
  folder f;
  headless h;
  setplatform(&h);
  std::string err;
  ASSERT_TRUE(startup(f.str(), err)) << err;
  startup_finish();
  for (int k : {52, 73, 33, 72, 73}) presskey(k);  // 72 STO 12
  EXPECT_EQ(secondinstance(f.str(), "show reg 12\\nshow config 30\\nkey 54 33 72 74\\n"),
            "reg 12: 72\nconfig 30: 2\n");
  // The other instance's STO 13 shows here at the next operation.
  db::beginop();
  EXPECT_EQ(db::memoria.rawat(14, db::memoria.fieldindex("mem")), "9");
  db::commitop();
  shutdown();
  setplatform(nullptr);
}

}  // namespace

// The decoded values of the stack and the registers: what a stored text
// decodes to, that writing a value gives the store back the same text, and
// that the decoded cells follow every change of the store they mirror (a
// window's edit, a reload, a cut text), since a stale cell would compute
// with a number the store no longer holds.
#include <gtest/gtest.h>

#include <string>

#include "base/decimal.h"
#include "state/value.h"
#include "store/stores.h"
#include "support.h"

namespace zelvan {
namespace {

struct decoded_case {
  const char* stored;
  bool alpha, blank;
  const char* number;  // what it reads as
};

TEST(ValueDecode, NumbersAlphaDataAndBlanks) {
  const decoded_case cases[] = {
      {"5.0000000000000", false, false, "5"},
      {"     0.3333333333000", false, false, "0.3333333333"},
      {"1.5E12", false, false, "1.5E12"},
      {"-2.5E-7", false, false, "-2.5E-7"},
      {"\"12\"", true, false, "0"},
      {"ABC", true, false, "0"},
      {"12AB", true, false, "12"},
      {"", false, true, "0"},
      {"   ", false, true, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    const value v = value::decode(c.stored);
    EXPECT_EQ(v.is_alpha(), c.alpha);
    EXPECT_EQ(v.is_blank(), c.blank);
    EXPECT_EQ(v.is_number(), !c.alpha && !c.blank);
    EXPECT_EQ(v.number(), decimal::read(c.number));
    EXPECT_EQ(v.text(), c.stored);
  }
}

TEST(ValueDecode, MakersAgreeWithDecodeOnBlankTexts) {
  // A value made blank must not read as a number until it is decoded again.
  EXPECT_TRUE(value::number(decimal(5), "").is_blank());
  EXPECT_TRUE(value::number(decimal(5), "").number().iszero());
  EXPECT_TRUE(value::alpha("  ").is_blank());
  EXPECT_FALSE(value::alpha("  ").is_alpha());
  EXPECT_TRUE(value::alpha("AB").is_alpha());
}

class DecodedCells : public testing::calctest {
 protected:
  static const std::string& stored_x() { return db::stack.raw_in(1, db::stack.fieldindex("x")); }
  static const std::string& stored_register(int n) {
    return db::registers.raw_in(n + 1, db::registers.fieldindex("mem"));
  }
};

TEST_F(DecodedCells, WritesKeepTheirTextInTheStore) {
  set_stack_value(stack_register::x, value::number(decimal(5), "5.0000000000000"));
  EXPECT_EQ(stored_x(), "5.0000000000000");
  set_register_value(3, 0, value::alpha("\"AB\""));
  EXPECT_EQ(stored_register(3), "\"AB\"");
  EXPECT_TRUE(register_value(3).is_alpha());
  // A column of a register row.
  set_register_value(2, 7, value::decode("42"));
  EXPECT_EQ(db::registers.raw_in(3, db::registers.fieldindex("mem7")), "42");
  EXPECT_EQ(register_value(2, 7).number(), decimal(42));
}

TEST_F(DecodedCells, FollowEditsMadeToTheStoreDirectly) {
  set_stack_value(stack_register::x, value::decode("5"));
  set_register_value(1, 0, value::decode("6"));
  EXPECT_EQ(stack_value(stack_register::x).number(), decimal(5));
  EXPECT_EQ(register_value(1).number(), decimal(6));
  // What a side window does: it writes the field's text.
  db::stack.set_in(1, db::stack.fieldindex("x"), "ABC");
  db::registers.set_in(2, db::registers.fieldindex("mem"), "7.25");
  EXPECT_TRUE(stack_value(stack_register::x).is_alpha());
  EXPECT_EQ(register_value(1).number(), decimal::read("7.25"));
}

TEST_F(DecodedCells, FollowAReloadThatDropsPendingChanges) {
  set_stack_value(stack_register::y, value::decode("1"));
  db::commitop();
  db::beginop();
  set_stack_value(stack_register::y, value::decode("99"));
  EXPECT_EQ(stack_value(stack_register::y).number(), decimal(99));
  db::stack.discard();
  EXPECT_EQ(stack_value(stack_register::y).number(), decimal(1));
  EXPECT_EQ(stack_value(stack_register::y).text(), "1");
}

namespace {
int g_texts_made = 0;
std::string counted_text(const decimal& v, int form) {
  ++g_texts_made;
  return v.str() + (form == 1 ? "!" : "");
}
}  // namespace

// A computed value's text is made when it is first read, once: a register
// written a thousand times inside one operation gets one text, the last.
TEST_F(DecodedCells, TextsAreMadeOnceWhenTheStoreIsReadOrCommitted) {
  g_texts_made = 0;
  for (int i = 1; i <= 1000; ++i) set_register_value(1, 0, value::deferred(decimal(i), 1, counted_text));
  EXPECT_EQ(g_texts_made, 0);
  EXPECT_EQ(register_value(1).number(), decimal(1000));
  EXPECT_EQ(g_texts_made, 0) << "the number is read without its text";
  EXPECT_EQ(stored_register(1), "1000!");
  EXPECT_EQ(g_texts_made, 1);
  EXPECT_EQ(register_value(1).text(), "1000!");
  EXPECT_EQ(g_texts_made, 1);

  // Left unread, the commit writes it.
  set_stack_value(stack_register::t, value::deferred(decimal(7), 0, counted_text));
  db::commitop();
  db::beginop();
  EXPECT_EQ(g_texts_made, 2);
  EXPECT_FALSE(db::stack.dirty());
  EXPECT_EQ(db::stack.raw_in(1, db::stack.fieldindex("t")), "7");
}

// Writes kept aside and writes made to the store directly land in the order
// they were made, whichever way the cell is read afterwards.
TEST_F(DecodedCells, KeptWritesAndDirectWritesKeepTheirOrder) {
  const int fx = db::stack.fieldindex("x");
  set_stack_value(stack_register::x, value::deferred(decimal(1), 0, counted_text));
  db::stack.set_in(1, fx, "2");
  EXPECT_EQ(stack_value(stack_register::x).number(), decimal(2));
  EXPECT_EQ(stored_x(), "2");
  set_stack_value(stack_register::x, value::deferred(decimal(3), 0, counted_text));
  EXPECT_EQ(stored_x(), "3");
  EXPECT_EQ(stack_value(stack_register::x).number(), decimal(3));
  // A record put in front moves the registers down: the kept write goes to
  // the register it was made for.
  set_register_value(2, 0, value::deferred(decimal(44), 0, counted_text));
  db::registers.go(1);
  db::registers.insertblank(1);
  EXPECT_EQ(db::registers.raw_in(4, db::registers.fieldindex("mem")), "44");
}

// An operation undone takes its kept writes with it.
TEST_F(DecodedCells, AnUndoneOperationDropsItsKeptWrites) {
  set_stack_value(stack_register::z, value::decode("5"));
  db::commitop();
  db::beginop();
  set_stack_value(stack_register::z, value::deferred(decimal(6), 0, counted_text));
  db::stack.abort();
  EXPECT_EQ(stack_value(stack_register::z).number(), decimal(5));
  EXPECT_EQ(db::stack.raw_in(1, db::stack.fieldindex("z")), "5");
  db::commitop();
  db::beginop();
  EXPECT_EQ(db::stack.raw_in(1, db::stack.fieldindex("z")), "5");
}

TEST_F(DecodedCells, HoldWhatTheStoreKeptOfATooLongText) {
  const std::string thirty(30, 'A');
  set_stack_value(stack_register::z, value::alpha(thirty));
  const std::string kept = db::stack.raw_in(1, db::stack.fieldindex("z"));
  ASSERT_LT(kept.size(), thirty.size());
  EXPECT_EQ(stack_value(stack_register::z).text(), kept);
}

TEST_F(DecodedCells, LevelsAndRegistersOutsideTheStoreReadZeroAndTakeNothing) {
  EXPECT_TRUE(stack_level_value(7).number().iszero());
  set_stack_level_value(7, value::decode("3"));
  EXPECT_FALSE(db::stack.hasfield("st07"));
  const int size = db::registers.record_count();
  EXPECT_TRUE(register_value(size).number().iszero());
  set_register_value(size, 0, value::decode("3"));
  EXPECT_EQ(db::registers.record_count(), size);
  EXPECT_TRUE(register_value(-1).number().iszero());
}

}  // namespace
}  // namespace zelvan

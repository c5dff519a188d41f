// What a stack register or a data register holds: a number or alpha data,
// kept decoded. The stores keep texts; a value is decoded from its text once,
// when it is first read after the store changed, and carries the exact text
// it is stored as, so that writing it back gives the store the same text
// (a number keeps the form its function wrote it in: "5.0000000000000",
// "1.5E12", a date "12.251990"; alpha data keeps its quotes).
//
// The stack and the registers are read and written through the accessors
// below; the functions compute with `number()` and never parse a text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/decimal.h"

namespace zelvan {

class store;

class value {
 public:
  // The number 0, stored as "0".
  value() : text_("0") {}

  // The store edge, reading: a text that is a whole number (blanks around it
  // allowed) or only blanks is a number; any other text is alpha data.
  static value decode(std::string_view stored);
  // A number with the text it is stored as (made by the function that
  // computed it, in one of the calculator's forms).
  static value number(const decimal& v, std::string text);
  // Alpha data, its text as stored (ASTO's quoted form included).
  static value alpha(std::string text);
  // A computed number whose text is made only when it is first asked for:
  // `make(v, form)` gives it. A value written many times between two commits
  // (a loop counter) has its text made once, when it is committed.
  using textmaker = std::string (*)(const decimal& v, int form);
  static value deferred(const decimal& v, int form, textmaker make);

  bool is_alpha() const { return alpha_; }
  // Only blanks (a register emptied in a window): it reads as 0 but holds no
  // number text, so the tests that compare texts see it as such.
  bool is_blank() const { return blank_; }
  // A number written as one: neither alpha data nor blank.
  bool is_number() const { return !alpha_ && !blank_; }
  // The number; alpha data reads as the number its text begins with, or 0,
  // as the calculator has always read it.
  const decimal& number() const { return number_; }
  // The store edge, writing: the text the store keeps.
  const std::string& text() const {
    if (make_) maketext();
    return text_;
  }

 private:
  void maketext() const;

  decimal number_;
  mutable std::string text_;
  mutable textmaker make_ = nullptr;  // set while the text is still to be made
  int form_ = 0;
  bool alpha_ = false;
  bool blank_ = false;
};

// The registers of the stack record, in the order of its fields.
enum class stack_register : std::uint8_t { x, y, z, t, l, m, n, o, p };
inline constexpr int kstack_registers = 9;
// The register of a letter ('X' ... 'P' in the order above, either case);
// false for any other character.
bool stack_register_of(char letter, stack_register& r);
// The register named by its letter, which must be one of them.
stack_register stack_register_at(char letter);

// The stack: X, Y, Z, T, LAST X and M, N, O, P; and the levels above T of a
// deeper stack (4 to 99). A level the stack does not have reads as 0 and
// takes no write.
const value& stack_value(stack_register r);
void set_stack_value(stack_register r, const value& v);
const value& stack_level_value(int level);
void set_stack_level_value(int level, const value& v);

// Data register `reg` (from 0); column 0 is the register itself, 1 to 25
// the further columns of its row. A register or column the store does not
// have reads as 0 and takes no write.
const value& register_value(int reg, int column = 0);
void set_register_value(int reg, int column, const value& v);

// The decoded cells of one store, each decoded from its text when first read
// after the store changed (by this instance or, seen at an operation's
// start, by another). A write goes to the cell at once and to the store's
// text when the store is next read as text, changed otherwise, or committed
// (the store asks for it): a register written at every step of a loop is
// written to its store once per commit.
// A reference handed out stays valid until the store's fields change.
class decoded_cells {
 public:
  explicit decoded_cells(store& s) : store_(s) {}
  const value& get(int record, int field);
  void put(int record, int field, const value& v);
  // Writes the cells put since the last time into the store.
  void write_pending();

 private:
  struct cell {
    value v;
    std::uint64_t epoch = 0;
    bool unwritten = false;  // put, and not yet in the store
  };
  void see_changes();
  // Every get and put goes through here: the cell already made is found
  // inline, and making one is out of line.
  cell* at(int record, int field) {
    if (record >= 1 && record <= records_ && field >= 0 && field < fields_ && size_t(record) <= rows_.size()) {
      std::vector<cell>& row = rows_[size_t(record) - 1];
      if (size_t(field) < row.size()) return &row[size_t(field)];
    }
    return make_cell(record, field);
  }
  cell* make_cell(int record, int field);

  store& store_;
  std::uint64_t generation_ = ~std::uint64_t(0);
  std::uint64_t epoch_ = 1;
  // The store's size as of generation_: records and fields change only with it.
  int records_ = 0, fields_ = 0;
  std::vector<std::vector<cell>> rows_;
  std::vector<std::pair<int, int>> pending_;  // record, field
};

}  // namespace zelvan

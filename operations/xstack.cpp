#include "operations/xstack.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "state/calcstate.h"
#include "base/host.h"
#include "state/instance.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "operations/flags.h"
#include "operations/stack.h"
#include "state/operation.h"

namespace zelvan {

namespace {

std::string level_field_name(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "st%02d", n);
  return buf;
}

// The field of row `row` ("x" ... "t") in column c (0 to 3): x, x1, x2, x3.
std::string column_field(const char* row, int c) { return c == 0 ? std::string(row) : row + std::to_string(c); }

const char* const krow_names[] = {"x", "y", "z", "t"};

void refresh_column_window() {
  if (cs.open[sidewindow::stack2d]) current_host().window(sidewindow::stack2d, windowaction::refresh);
}

// ENTER> and SWAP> first end a number being keyed, as any function does.
void finish_number_entry() {
  finishentry();
  cs.entering_number = false;
}

// The rows ENTER> and SWAP> move: all four, or X alone.
int rows_moved() { return cs.stack2d_all_rows ? 4 : 1; }

}  // namespace

bool set_stack_levels(int levels) {
  store& s = db::stack;
  std::string err;
  if (!s.reopen(true, err)) {
    instancesmessage();
    return false;
  }
  int have = top_stack_level();
  if (have < 4) have = 3;
  const int wanted = std::clamp(levels, 4, 100) - 1;
  // Extra levels are as wide as X, so that a value lifted into them keeps
  // all its characters.
  const int width = [&] {
    for (auto& f : s.fields())
      if (f.name == "x") return f.width;
    return 24;
  }();
  for (int n = have + 1; n <= wanted; ++n) s.addfield({level_field_name(n), fieldkind::text, width, 0}, "0");
  for (int n = have; n > wanted; --n) s.dropfield(level_field_name(n));
  cs.stack_levels = wanted + 1;
  if (!s.reopen(false, err)) {
    current_host().message("The stack store: " + err);
    return false;
  }
  return true;
}

// A refusal while other instances run is a message box, not a calculator
// error.
outcome set_stack_depth(const argument&) {
  const decimal x = stack_value(stack_register::x).number();
  // A count within 4 to 100 whatever X holds; a value with no number in it
  // counts as the fewest levels.
  int levels = x.finite() ? int(std::clamp<long long>(x.floor().toint(), 0, 1000)) : 4;
  set_stack_levels(levels);
  return outcome::ok();
}

outcome shift_columns_right(const argument&) {
  finish_number_entry();
  store& s = db::stack;
  s.go_first();
  for (int r = 0, rows = rows_moved(); r < rows; ++r)
    for (int c = 3; c >= 1; --c) s.set(column_field(krow_names[r], c), s.raw(column_field(krow_names[r], c - 1)));
  refresh_column_window();
  return outcome::ok();
}

outcome swap_first_columns(const argument&) {
  finish_number_entry();
  store& s = db::stack;
  s.go_first();
  for (int r = 0, rows = rows_moved(); r < rows; ++r) {
    std::string first = s.raw(column_field(krow_names[r], 0)), second = s.raw(column_field(krow_names[r], 1));
    s.set(column_field(krow_names[r], 0), second);
    s.set(column_field(krow_names[r], 1), first);
  }
  refresh_column_window();
  if (cs.open[sidewindow::stack]) current_host().window(sidewindow::stack, windowaction::refresh);
  return outcome::ok();
}

outcome columns_move_whole(const argument&) {
  cs.stack2d_all_rows = true;
  refresh_column_window();
  return outcome::ok();
}

outcome columns_move_x_row(const argument&) {
  cs.stack2d_all_rows = false;
  refresh_column_window();
  return outcome::ok();
}

outcome alpha_mode_on(const argument&) {
  set_alpha_mode(true);
  cs.exponent_box_visible = false;
  notealphaswitch();
  db::stack.go_first();
  cs.display_text = rtrim(db::stack.raw("alpha"));
  return outcome::ok();
}

outcome alpha_mode_off(const argument&) {
  set_alpha_mode(false);
  cs.entering_alpha = false;
  cs.alpha_keyed_chars = 0;
  notealphaswitch();
  cs.exponent_box_visible = cs.powered_on && !program_mode();
  return outcome::ok();
}

}  // namespace zelvan

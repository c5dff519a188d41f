/*
 * Keeps the calculator's modes as single flags in the flags store, where setters go through
 * writeflag and getters through flagset. Format and angle each use two flags, and both clear means
 * the third choice. Setting the digits also updates a copy in the stack store. The word functions
 * turn format and angle into text and back.
 */
#include "state/modes.h"

#include <algorithm>

#include "store/stores.h"

namespace zelvan {

namespace {

int statusfield() {
  static fieldref status(db::flags, "status");
  return status;
}

// Written without moving the flag store's cursor, so whatever store and
// record the caller works on stay as they were.
void writeflag(int n, bool on) {
  store& f = db::flags;
  // Flag n lives in record n + 1, so the last usable flag is one below the record count: with 56
  // records, flag 55 writes record 56 and flag 56 is ignored.
  if (n >= 0 && n < f.record_count()) f.set_number_in(n + 1, statusfield(), on ? 1 : 0);
}

}  // namespace

void setflag(int n) { writeflag(n, true); }
void clearflag(int n) { writeflag(n, false); }

bool flagset(int n) {
  store& f = db::flags;
  return n >= 0 && n < f.record_count() && f.number_in(n + 1, statusfield()) != 0;
}

bool ismodeflag(int n) {
  return n == kflaguser || (n >= kflagdigits && n <= kflagrad) || n == kflagalpha || n == kflagprgm;
}

bool program_mode() { return flagset(kflagprgm); }
void set_program_mode(bool on) { writeflag(kflagprgm, on); }

bool alpha_mode() { return flagset(kflagalpha); }
void set_alpha_mode(bool on) { writeflag(kflagalpha, on); }

bool user_mode() { return flagset(kflaguser); }
void set_user_mode(bool on) { writeflag(kflaguser, on); }

number_format display_format() {
  // FIX is tested first, so it wins if both flags are set.
  if (flagset(kflagfix)) return number_format::fix;
  if (flagset(kflageng)) return number_format::eng;
  return number_format::sci;
}

void set_display_format(number_format f) {
  writeflag(kflagfix, f == number_format::fix);
  writeflag(kflageng, f == number_format::eng);
}

int display_digits() {
  int n = 0;
  // The first flag is the high bit: 36 and 39 set give 8 + 1 = 9, while 36 and 37 give 12, cut to
  // 9 below.
  for (int i = 0; i < 4; ++i) n = n * 2 + (flagset(kflagdigits + i) ? 1 : 0);
  return std::min(n, 9);
}

void set_display_digits(int digits) {
  const int n = std::clamp(digits, 0, 9);
  // For 5, binary 0101, flags 37 and 39 are set and 36 and 38 cleared.
  for (int i = 0; i < 4; ++i) writeflag(kflagdigits + i, (n >> (3 - i)) & 1);
  store& s = db::stack;
  if (s.record_count() >= 1) s.set_number_in(1, s.fieldindex("decimals"), n);
}

angle_unit angle_mode() {
  if (flagset(kflaggrad)) return angle_unit::grad;
  if (flagset(kflagrad)) return angle_unit::rad;
  return angle_unit::deg;
}

void set_angle_mode(angle_unit u) {
  writeflag(kflaggrad, u == angle_unit::grad);
  writeflag(kflagrad, u == angle_unit::rad);
}

const char* formatword(number_format f) {
  return f == number_format::fix ? "FIX" : f == number_format::sci ? "SCI" : "ENG";
}

const char* angleword(angle_unit u) { return u == angle_unit::deg ? "DEG" : u == angle_unit::rad ? "RAD" : "GRAD"; }

bool formatofword(std::string_view upper, number_format& f) {
  // Without a match f keeps its old value.
  for (number_format c : {number_format::fix, number_format::sci, number_format::eng})
    if (upper.starts_with(formatword(c))) {
      f = c;
      return true;
    }
  return false;
}

bool angleofword(std::string_view upper, angle_unit& u) {
  for (angle_unit c : {angle_unit::deg, angle_unit::rad, angle_unit::grad})
    if (upper.starts_with(angleword(c))) {
      u = c;
      return true;
    }
  return false;
}

}  // namespace zelvan

#include "operations/registers.h"

#include <cmath>
#include <cstring>

#include "state/calcstate.h"
#include "base/host.h"
#include "state/commands.h"
#include "state/instance.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "base/numformat.h"
#include "operations/numtext.h"
#include "operations/stack.h"

namespace zelvan {

namespace {

const char* const knonexistent = "NONEXISTENT";

bool is_stack_letter(char c, const char* letters) {
  return c != '\0' && std::strchr(letters, c) != nullptr;
}


// A register value taken as an address: blanks (a register emptied by the
// register window) read as 0, alpha data gives no address at all.
bool address_value(const value& r, decimal& v) {
  if (r.is_alpha()) return false;
  v = r.number();
  return v.finite();
}

bool whole_register(const decimal& a) {
  // Register numbers are mostly small whole numbers kept as such: the
  // general comparison is for the rest.
  long long n;
  if (a.small_whole(n)) return n < regcount();
  return !a.negative() && a.isinteger() && a < decimal(regcount());
}


// The text of X as STO and RCL keep it: numbers without the trailing zeros
// of their fraction, alpha data as it is.
value stored_form(const value& v) {
  std::string t = trim(v.text());
  if (v.is_alpha()) return value::alpha(std::move(t));
  return value::number(v.number(), strip_trailing_zeros(t));
}

const value& x_operand() { return stack_value(stack_register::x); }

const std::string& x_text() { return x_operand().text(); }

const decimal& x_value() { return x_operand().number(); }

}  // namespace

int regcount() { return db::registers.record_count(); }

paramkind resolvevalue(const std::string& text, size_t pos, const char* indletters, decimal& value,
                       char& letter) {
  if (pos >= text.size()) return paramkind::none;
  // Two digits, as nearly every step has them.
  if (pos + 1 < text.size() && text[pos] >= '0' && text[pos] <= '9' && text[pos + 1] >= '0' &&
      text[pos + 1] <= '9') {
    value = decimal((text[pos] - '0') * 10 + (text[pos + 1] - '0'));
    return paramkind::number;
  }
  std::string two = text.substr(pos, 2);
  if (is_number_text(two) && decimal::parse(two, value)) return paramkind::number;
  if (text.compare(pos, 4, "IND ") == 0) {
    std::string nn = text.size() > pos + 4 ? text.substr(pos + 4, 2) : "";
    decimal r;
    if (is_number_text(nn) && decimal::parse(nn, r)) {
      if (!whole_register(r)) return paramkind::none;
      return address_value(register_value(int(r.toint())), value) ? paramkind::number
                                                                  : paramkind::none;
    }
    char c = text.size() > pos + 4 ? text[pos + 4] : '\0';
    if (is_stack_letter(c, indletters))
      return address_value(stack_value(stack_register_at(c)), value) ? paramkind::number
                                                                 : paramkind::none;
    return paramkind::none;
  }
  if (is_stack_letter(text[pos], kstackletters)) {
    letter = text[pos];
    return paramkind::letter;
  }
  return paramkind::none;
}

paramkind resolve_value(const argument& a, const char* indletters, decimal& value, char& letter) {
  if (a.indirect) {
    if (a.stack) {
      if (!is_stack_letter(a.stack, indletters)) return paramkind::none;
      return address_value(stack_value(stack_register_at(a.stack)), value) ? paramkind::number
                                                                       : paramkind::none;
    }
    if (a.number < 0 || !whole_register(decimal(a.number))) return paramkind::none;
    return address_value(register_value(a.number), value) ? paramkind::number
                                                          : paramkind::none;
  }
  if (a.number >= 0) {
    value = decimal(a.number);
    return paramkind::number;
  }
  if (char c = stack_letter_of(a)) {
    letter = c;
    return paramkind::letter;
  }
  return paramkind::none;
}

char stack_letter_of(const argument& a) {
  if (a.indirect) return 0;
  if (a.stack) return is_stack_letter(a.stack, kstackletters) ? a.stack : 0;
  // The bare letter a step keeps for a stack register («STO X»).
  size_t p = a.text.find_first_not_of(' ');
  if (a.number >= 0 || p == std::string::npos) return 0;
  return is_stack_letter(a.text[p], kstackletters) ? a.text[p] : 0;
}

namespace {

// The operand of a resolved parameter: the stack register of a letter, or
// the register (or, with `columns`, the column of a fractional address) of
// a number.
bool operand_of(paramkind k, const decimal& a, char letter, regref& r, bool columns) {
  r = regref{};
  switch (k) {
    case paramkind::letter:
      r.stack = true;
      r.letter = stack_register_at(letter);
      return true;
    case paramkind::number:
      if (whole_register(a)) {
        r.reg = int(a.toint());
        return true;
      }
      if (!a.negative() && a.floor() < decimal(regcount()) && !fractions_name_columns()) {
        // The HP-41's indirect address: its integer part (R01 = 10.012, an
        // ISG counter, names R10).
        r.reg = int(a.floor().toint());
        return true;
      }
      if (columns && !a.negative() && a.floor() < decimal(regcount())) {
        const decimal row = a.floor();
        const long long c = ((a - row) * decimal(100)).roundplaces(0).toint();
        if (c >= 1 && c <= 25) {
          r.reg = int(row.toint());
          r.column = int(c);
          return true;
        }
      }
      return false;
    case paramkind::none:
      return false;
  }
  return false;
}

}  // namespace

bool resolve_address(const argument& a, regref& r, bool columns) {
  decimal v;
  char letter = 0;
  const paramkind k = resolve_value(a, kstackletters, v, letter);
  return operand_of(k, v, letter, r, columns);
}

bool resolveaddress(const std::string& text, size_t pos, regref& r, bool columns) {
  decimal a;
  char letter = 0;
  const paramkind k = resolvevalue(text, pos, kstackletters, a, letter);
  return operand_of(k, a, letter, r, columns);
}

const value& operand_value(const regref& r) {
  return r.stack ? stack_value(r.letter) : register_value(r.reg, r.column);
}

void set_operand_value(const regref& r, const value& v) {
  if (r.stack)
    set_stack_value(r.letter, v);
  else
    set_register_value(r.reg, r.column, v);
}

bool fractions_name_columns() { return configvalue(cfg::indirect_columns) != "0"; }

// --- STO, RCL, X<> -----------------------------------------------------------

outcome store_register(const argument& a) {
  regref r;
  if (!resolve_address(a, r)) return outcome::fail(knonexistent);
  set_operand_value(r, stored_form(x_operand()));
  return outcome::ok();
}

outcome recall_register(const argument& a) {
  regref r;
  if (!resolve_address(a, r)) return outcome::fail(knonexistent);
  // Read before the lift: RCL T recalls the old T, RCL X duplicates X.
  const value v = stored_form(operand_value(r));
  lift_for_recall();
  set_stack_value(stack_register::x, v);
  return outcome::ok();
}

outcome swap_x_register(const argument& a) {
  regref r;
  if (!resolve_address(a, r, false)) return outcome::fail(knonexistent);
  const value rv = operand_value(r), xv = x_operand();
  set_operand_value(r, xv);
  set_stack_value(stack_register::x, rv);
  return outcome::ok();
}

// --- store arithmetic -----------------------------------------------------------

namespace {

enum class storeop { add, sub, mul, div, pow };

outcome store_arithmetic(storeop op, const argument& arg) {
  regref r;
  if (!resolve_address(arg, r)) return outcome::fail(knonexistent);
  if (operand_value(r).is_alpha() || x_operand().is_alpha()) return outcome::fail(kalphadata);
  const decimal a = operand_value(r).number(), x = x_value();
  decimal v;
  switch (op) {
    case storeop::add: v = a + x; break;
    case storeop::sub: v = a - x; break;
    case storeop::mul: v = a * x; break;
    case storeop::div:
      // By zero: no change, no message, and the lift as it was.
      if (x.iszero()) return outcome::ok();
      v = a / x;
      break;
    case storeop::pow:
      // As Y^X on the HP-41: no power of zero with a non-positive exponent,
      // no fractional power of a negative number.
      if ((a.iszero() && (x.negative() || x.iszero())) || (a.negative() && !x.isinteger()))
        return outcome::fail(kdataerror);
      v = pow(a, x);
      break;
  }
  if (v.isnan()) return outcome::fail(kdataerror);
  // A result beyond the range changes nothing, as on the arithmetic keys
  // (flag 24 holds it at the largest value instead).
  value out;
  if (!result_value(v, op == storeop::pow && r.stack ? form::fixed : form::shortened, out))
    return outcome::fail(koutofrange);
  set_operand_value(r, out);
  if (op == storeop::div) cs.lift_enabled = true;
  return outcome::ok();
}

}  // namespace

outcome store_add(const argument& a) { return store_arithmetic(storeop::add, a); }
outcome store_subtract(const argument& a) { return store_arithmetic(storeop::sub, a); }
outcome store_multiply(const argument& a) { return store_arithmetic(storeop::mul, a); }
outcome store_divide(const argument& a) { return store_arithmetic(storeop::div, a); }
outcome store_power(const argument& a) { return store_arithmetic(storeop::pow, a); }

// --- SIZE ------------------------------------------------------------------------

namespace {

// Changes the number of registers to n. The store is taken for this
// instance alone while records are dropped or added; another instance that
// has it open keeps it shared and the size unchanged (the refusal is a
// message box, with the error state set and the lift as it was).
outcome resize_registers(int n) {
  if (cs.open[sidewindow::memory]) current_host().window(sidewindow::memory, windowaction::close);
  store& m = db::registers;
  std::string err;
  if (!m.reopen(true, err)) {
    instancesmessage();
    cs.operation_failed = true;
    return outcome::ok();
  }
  m.compact();
  int have = m.count();
  if (n < have) {
    for (int k = have; k > n; --k)
      if (m.go(k)) m.remove();
    m.compact();
  } else {
    int fn = m.fieldindex("memnumber"), fm = m.fieldindex("mem");
    for (int k = have; k < n; ++k) {
      m.appendblank();
      m.set_number(fn, k);
      m.set(fm, "0");
    }
  }
  if (!m.reopen(false, err)) return outcome::fail(err);
  m.go_first();
  cs.lift_enabled = true;
  return outcome::ok();
}

}  // namespace

outcome set_size(const argument& a) {
  // Up to five digits; a fraction or anything else is no size.
  std::string n = trim(a.text.substr(0, 5));
  if (!is_number_text(n)) return outcome::fail(kdataerror);
  const decimal v = decimal::read(n);
  if (v.negative() || !v.isinteger()) return outcome::fail(kdataerror);
  if (v > decimal(kmaxsize)) return outcome::fail("NO ROOM");
  return resize_registers(int(v.toint()));
}

outcome size_from_x(const argument&) {
  const decimal x = x_value().roundplaces(0);
  if (x.negative() || x > decimal(kmaxsize)) return outcome::fail(kdataerror);
  const int k = int(x.toint());
  // The size as SIZE's prompt would have it: three digits, four from 1000 on.
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03d", k);
  return set_size(decodeargument(digits));
}

outcome size_query(const argument&) {
  int n = db::registers.count();
  lift_for_recall();
  set_stack_value(stack_register::x, value::number(decimal(n), fixedtext(decimal(n))));
  return outcome::ok();
}
// --- clearing and moving register_blocks ---------------------------------------------------

namespace {

// X read digit by digit from its decimal value: the whole part and the first
// `decimals` digits of the fraction. False when the whole part is too large
// to name any register.
bool x_digit_groups(long& whole, std::string& frac, int decimals) {
  std::string t = trim(format_fixed(trim(x_text()), 200, 12));
  if (!t.empty() && t[0] == '-') t.erase(0, 1);
  if (t.find('E') != std::string::npos) return false;
  size_t dot = t.find('.');
  std::string w = t.substr(0, dot);
  frac = dot == std::string::npos ? "" : t.substr(dot + 1);
  frac.resize(decimals, '0');
  while (w.size() > 1 && w[0] == '0') w.erase(0, 1);
  if (w.size() > 9) return false;
  whole = w.empty() ? 0 : std::stol(w);
  return true;
}

const value kzero = value::number(decimal(), "0");

}  // namespace

outcome clear_registers(const argument&) {
  int n = regcount();
  for (int k = 0; k < n; ++k) set_register_value(k, 0, kzero);
  db::registers.go_first();
  return outcome::ok();
}

outcome clear_register_block(const argument&) {
  long b = 0;
  std::string f;
  if (!x_digit_groups(b, f, 5)) return outcome::fail(knonexistent);
  long e = std::stol(f.substr(0, 3));
  long step = std::stol(f.substr(3, 2));
  if (step == 0) step = 1;
  if (e >= b) {
    long last = b + (e - b) / step * step;
    if (last >= regcount()) return outcome::fail(knonexistent);
    for (long k = b; k <= e; k += step) set_register_value(int(k), 0, kzero);
  }
  db::registers.go_first();
  return outcome::ok();
}

namespace {

// sss.dddnnn: false when a register of either block does not exist.
bool register_blocks(long& s, long& d, long& n) {
  std::string f;
  if (!x_digit_groups(s, f, 6)) return false;
  d = std::stol(f.substr(0, 3));
  n = std::stol(f.substr(3, 3));
  return !(n > 0 && (s + n > regcount() || d + n > regcount()));
}

}  // namespace

outcome move_registers(const argument&) {
  long s, d, n;
  if (!register_blocks(s, d, n)) return outcome::fail(knonexistent);
  for (long i = 0; i < n; ++i) set_register_value(int(d + i), 0, register_value(int(s + i)));
  return outcome::ok();
}

outcome swap_registers(const argument&) {
  long s, d, n;
  if (!register_blocks(s, d, n)) return outcome::fail(knonexistent);
  for (long i = 0; i < n; ++i) {
    const value a = register_value(int(s + i)), b = register_value(int(d + i));
    set_register_value(int(s + i), 0, b);
    set_register_value(int(d + i), 0, a);
  }
  return outcome::ok();
}

}  // namespace zelvan

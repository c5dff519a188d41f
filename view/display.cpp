// What the display box, the exponent box and the annunciators show. The
// formatting itself is pure text work (base/numformat.h); this file applies
// it to the calculator state: the format and its digits, the X text, the
// modes. Composing reads the state and the stores and writes only the
// display's own output.
#include "view/display.h"

#include <algorithm>
#include <cmath>

#include "base/decimal.h"
#include "base/host.h"
#include "base/numformat.h"
#include "base/textutil.h"
#include "operations/displayformat.h"
#include "operations/flags.h"
#include "state/calcstate.h"
#include "state/programmemory.h"
#include "store/stores.h"

namespace zelvan {

namespace {

// The message the display holds by its right end: the one scrollmessage()
// last scrolled through, or a name prompt's (holdrightend).
std::string g_heldbyend;

// A field of the stack record, read without moving any cursor.
const std::string& stackfield(const char* name) { return db::stack.raw_in(1, db::stack.fieldindex(name)); }

// Exponent of a value text as a number (0 without "E").
double expval(const std::string& x) {
  double e = text_to_double(exponent_text(x));
  return std::isfinite(e) ? e : (e < 0 ? -1e9 : 1e9);
}

bool beyondrange(const std::string& x) {
  double e = expval(x);
  return e > 307 || e < -309;
}

// A value FIX with `digits` decimals rounds to zero: it is shown in SCI.
// One that rounds to a shown digit stays in FIX (0.5 in FIX 0 is "1.").
bool belowdigits(const std::string& x, int digits) {
  return decimal::read(x).abs().roundplaces(digits).iszero();
}

// The text SCI and ENG format: the value rounded for the display first, so
// that a carry goes into the exponent (9.99995 in SCI 4 is 1.0000 01, never
// 10.0000 00). A value that keeps all its digits is left as written.
std::string settled_for_display(const std::string& x) {
  decimal v;
  if (!decimal::parse(trim(x), v) || v.iszero() || !v.finite()) return x;
  const decimal r = rounded_for_display(v, std::min(displaydigits() + 1, 10));
  if (r == v) return x;
  const decimal::parts p = r.digits();
  if (p.digits.empty()) return x;
  std::string t = (p.negative ? "-" : "") + p.digits.substr(0, 1);
  if (p.digits.size() > 1) t += "." + p.digits.substr(1);
  return t + "E" + std::to_string(p.exponent10);
}

std::string fixed20(const std::string& x, int decimals) { return trim(format_fixed(x, 20, decimals)); }

// A text that, without its sign and leading zeros, begins with the point:
// the value is below 1 and written in fixed form (0.00012, .00012).
bool fractionform(const std::string& x) {
  std::string_view t = ltrim_view(x);
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) t.remove_prefix(1);
  while (!t.empty() && t[0] == '0') t.remove_prefix(1);
  return !t.empty() && t[0] == '.';
}

// FIX shows at most ten digits, as the HP-41: the decimals give way to the
// digits of the integer part.
int fixdecimals(const std::string& x, int digits) {
  const int e = decimal::read(x).exponent();
  const int intdigits = e >= 0 ? e + 1 : 1;
  return std::max(0, std::min(digits, 10 - intdigits));
}

// The FIX form of X. The trailing fraction zeros of X's text do not count
// (the text itself stays as its function wrote it). The first pass chooses
// between a fixed text and the SCI form, the second shapes it.
displaytext fixform(const std::string& stored, int digits) {
  const std::string x = strip_trailing_zeros(stored);
  const double ax = std::fabs(text_to_double(x));
  const bool zero = only_zeros(x);
  const bool hase = x.find('E') != std::string::npos;
  displaytext d;

  if (beyondrange(x)) {
    d = format_sci(x);
  } else if (!zero && belowdigits(x, digits)) {
    d = format_sci(x);
  } else if (ax > 9999999999.0) {
    return format_sci(x);
  } else if (count_digits(x) > 12 || int(x.size()) > cs.display_chars) {
    if (hase) d = format_sci(x);
    else d.line = fixed20(x, fixdecimals(x, digits));
  } else {
    std::string t = fixed20(x, fixdecimals(x, digits));
    // Rounding up to eleven digits (9999999999.7 in FIX 0) leaves FIX.
    if (count_digits(t) > 10) return format_sci(x);
    if (int(t.size()) > cs.display_chars) {
      const size_t pt = t.find('.');
      if (t.find('E') == std::string::npos && pt != std::string::npos && t.back() != '.') {
        const size_t w = size_t(cs.display_chars) + (t[0] == '-' ? 1 : 0);
        if (pt >= w) d = format_sci(x);
        else d.line = t.substr(0, w);
      } else {
        d = format_sci(x);
      }
    } else {
      d.line = t;
    }
  }

  if (zero) {
    d.line = "0." + std::string(size_t(std::max(digits, 0)), '0');
    d.exponent = "";
  } else if (beyondrange(x)) {
    d = format_sci(x);
  } else if (belowdigits(x, digits)) {
    // A value written in fixed form keeps its SCI form; one written with an
    // exponent may still show digits in FIX.
    if (!fractionform(x)) d.line = finish_fix(d.line, x, digits, d.exponent);
  } else if (ax < 10000000000.0) {
    d.line = finish_fix(d.line, x, digits, d.exponent);
  }
  return d;
}

// ENG: SCI first; exponents below -21 are shifted here to the multiple of
// three below them.
displaytext engform(const std::string& x, int digits) {
  displaytext d = format_sci(x);
  const long long n = static_cast<long long>(text_to_double(d.exponent));
  if (n >= -21) return format_eng(x);
  std::string t = d.line;
  bool neg = false;
  if (!t.empty() && t[0] == '-') {
    neg = true;
    t.erase(0, 1);
  }
  const long long r = ((n % 3) + 3) % 3;
  if (r == 1) {
    if (t.size() == 2) t += "00";
    else if (t.size() == 3) t += "0";
    t = t.substr(0, 1) + t.substr(2, 1) + "." + t.substr(3);
    if (digits < 2 && t.back() == '0') t.pop_back();
    d.exponent = std::to_string(n - 1);
  } else if (r == 2) {
    if (t.size() == 2) t += "000";
    else if (t.size() == 3) t += "00";
    else if (t.size() == 4) t += "0";
    t = t.substr(0, 1) + t.substr(2, 2) + "." + t.substr(4);
    if (digits < 3 && t.back() == '0') t.pop_back();
    d.exponent = std::to_string(n - 2);
  }
  d.line = (neg ? "-" : "") + t;
  return d;
}

// A message that reads as a number, in the current format.
displaytext messagenumber(const std::string& m) {
  if (display_format() == number_format::fix) {
    std::string t = fixed20(m, fixdecimals(m, displaydigits()));
    // A value the fixed text can only write with an exponent is shown with
    // the exponent box, as X would be.
    if (t.size() > 15 || t.find('E') != std::string::npos) return format_sci(m);
    return {t, ""};
  }
  return (display_format() == number_format::sci) ? format_sci(m) : format_eng(m);
}

}  // namespace

int displaydigits() { return display_digits(); }

displaytext format_sci(const std::string& x) {
  displaytext d;
  d.line = format_sci(settled_for_display(x), displaydigits(), d.exponent);
  return d;
}

displaytext format_eng(const std::string& x) {
  displaytext d;
  d.line = format_eng(settled_for_display(x), displaydigits(), d.exponent);
  return d;
}

displaytext composex(const std::string& x) {
  if (!is_number_text(x)) return {x, ""};
  if (display_format() == number_format::sci) return format_sci(x);
  if (display_format() == number_format::eng) return engform(x, displaydigits());
  return fixform(x, displaydigits());
}

displaytext composex() { return composex(stackfield("x")); }

void showdisplay() {
  if (cs.getkey_waiting) {
    cs.display_text = cs.getkey_from_keyboard ? "" : ">-";
    cs.exponent_text = "";
    return;
  }
  // A catalogue owns the display while it is on show.
  if (cs.catalogue_on_show) return;
  // The entry routines own the display while something is being keyed,
  // unless a run has it.
  if (!cs.runner_active && (cs.entering_parameter || cs.entering_alpha || cs.entering_number)) return;
  if (cs.message_shown) {
    cs.display_text = cs.message_text;
    cs.exponent_text = "";
    if (is_number_text(cs.message_text)) {
      displaytext d = messagenumber(trim(cs.message_text));
      cs.display_text = d.line;
      cs.exponent_text = d.exponent;
    } else if (const std::string t = rtrim(cs.message_text); t == g_heldbyend && int(t.size()) > kdisplaycells) {
      // A text AVIEW, VIEW or PROMPT scrolled through stays where its
      // scroll ended, its right end; so does a long name prompt.
      cs.display_text = displaytail(t);
    }
    return;
  }
  if (program_mode()) {
    // The exponent box belongs to X; a program line has none.
    cs.exponent_text = "";
    cs.display_text = steptext();
    return;
  }
  if (!cs.first_composition) cs.exponent_box_visible = true;
  if (alpha_mode()) {
    cs.exponent_box_visible = false;
    cs.display_text = displaytail(rtrim(stackfield("alpha")));
    return;
  }
  displaytext d = composex();
  cs.display_text = d.line;
  cs.exponent_text = d.exponent;
}

std::string displaytail(const std::string& text) {
  const size_t cells = size_t(kdisplaycells);
  return text.size() > cells ? text.substr(text.size() - cells) : text;
}

void scrolltext(const std::string& text, int width, std::int64_t pause) {
  const size_t w = size_t(std::clamp(width, 1, kdisplaycells));
  if (text.size() <= w) {
    cs.display_text = text;
    return;
  }
  for (size_t from = 0; from + w <= text.size(); ++from) {
    cs.display_text = text.substr(from, w);
    current_host().run_progress();
    pause_for_count(pause);
  }
}

void scrollmessage() {
  if (!cs.message_shown || is_number_text(cs.message_text)) return;
  const std::string t = rtrim(cs.message_text);
  if (int(t.size()) <= std::clamp(cs.alpha_scroll_width, 1, kdisplaycells)) return;
  cs.exponent_text = "";
  g_heldbyend = t;
  scrolltext(t, cs.alpha_scroll_width, cs.command_pause);
  // The right end stays, as showdisplay() composes it from the message.
  cs.display_text = displaytail(t);
}

void holdrightend(const std::string& message) { g_heldbyend = rtrim(message); }

std::string annunciators::describe() const {
  std::string r;
  auto add = [&r](const std::string& s) { r += (r.empty() ? "" : " ") + s; };
  if (shift) add("SHIFT");
  if (user) add("USER");
  if (prgm) add("PRGM");
  if (alpha) add("ALPHA");
  if (!angle.empty()) add(angle);
  for (int i = 0; i < 5; ++i)
    if (flag[i]) add(std::to_string(i));
  return r;
}

displayoutput currentdisplay() {
  displayoutput o;
  o.line = cs.display_text;
  o.exponent = cs.exponent_text;
  o.exponent_shown = cs.exponent_box_visible;
  // Switched off, the calculator shows nothing at all.
  if (!cs.powered_on) return o;
  annunciators& a = o.ann;
  a.shift = cs.shift_pending;
  a.user = user_mode();
  a.prgm = program_mode();
  a.alpha = alpha_mode();
  const angle_unit angle = angle_mode();
  a.angle = angle == angle_unit::deg ? "" : angleword(angle);
  for (int i = 0; i < 5; ++i) a.flag[i] = flagset(i);
  return o;
}

void calcrefresh() {
  if (!cs.powered_on) return;
  // A cursor left past the end of its store (a program that ran past its
  // last step) comes back onto the last record, so the program window and
  // program mode show the last step.
  if (store* s = db::current(); s && s->isopen() && s->at_end()) s->go_last();
  for (const sidewindowinfo& w : sidewindowlist())
    if (w.redrawn && cs.open[w.window]) current_host().window(w.window, windowaction::refresh);
  // The program listing takes the keyboard focus from the windows redrawn
  // before it, unless a number is being keyed.
  if (cs.open[sidewindow::program] && !cs.entering_number)
    current_host().window(sidewindow::program, windowaction::focus);
}

void view_lower() { cs.hint_labels_shown = !cs.hint_labels_shown; }

std::string convert(const std::string& text) {
  if (!is_number_text(text)) return text;
  if (display_format() == number_format::sci) return format_sci(text).line;
  if (display_format() == number_format::eng) return format_eng(text).line;
  return trim(format_fixed(trim(text), 20, displaydigits()));
}

}  // namespace zelvan

#include "input/clipboard.h"

#include "state/calcstate.h"
#include "base/host.h"
#include "state/commands.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "view/display.h"
#include "base/numformat.h"
#include "operations/flags.h"
#include "operations/stack.h"
#include "input/alphaentry.h"
#include "input/keys.h"
#include "input/numentry.h"

namespace zelvan {

namespace {

// Longer texts are not numbers anyone means to paste into one register.
constexpr size_t kmaxnumber = 64;
constexpr size_t kalphamax = 24;

bool blankc(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\xA0'; }
bool digitc(char c) { return c >= '0' && c <= '9'; }

std::string trimblanks(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && blankc(s[b])) ++b;
  while (e > b && blankc(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Removes the group separators of the integer part when every group after
// the first has three digits and one separator is used throughout; a text
// whose separators do not group that way is left as it is (and then does
// not read as a number).
std::string ungroup(const std::string& t) {
  size_t start = (!t.empty() && t[0] == '-') ? 1 : 0;
  size_t end = start;
  while (end < t.size() && (digitc(t[end]) || t[end] == ',' || t[end] == ' ' || t[end] == '\'' ||
                            t[end] == '\xA0'))
    ++end;
  std::string intpart = t.substr(start, end - start);
  char sep = 0;
  for (char c : intpart)
    if (!digitc(c)) { sep = c; break; }
  if (!sep) return t;
  size_t group = 0, groups = 0;
  bool first = true;
  for (char c : intpart) {
    if (digitc(c)) {
      ++group;
      continue;
    }
    if (c != sep) return t;
    if (first ? (group < 1 || group > 3) : group != 3) return t;
    first = false;
    group = 0;
    ++groups;
  }
  if (groups == 0 || group != 3) return t;
  std::string digits;
  for (char c : intpart)
    if (digitc(c)) digits += c;
  return t.substr(0, start) + digits + t.substr(end);
}

// Upper case of a Latin-1 letter (the accented ones too); anything else as
// it is.
char latin1_upper(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  if (u >= 'a' && u <= 'z') return char(u - 32);
  if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return char(u - 32);
  return c;
}

bool name_prompt_open() { return cs.in_xeq_prompt || cs.in_lbl_prompt || cs.in_gto_prompt; }

}  // namespace

std::string copyx() {
  if (cs.entering_number && !cs.entering_parameter && !entering_program_number()) {
    std::string d = cs.display_text;
    remove_cursor();
    std::string typed = trim(cs.display_text);
    cs.display_text = d;
    std::string e = trim(cs.exponent_text);
    return e.empty() ? typed : typed + "E" + e;
  }
  // X as run mode shows it, whatever is on show now.
  const displaytext d = composex();
  const std::string shown = trim(d.line), e = trim(d.exponent);
  return e.empty() ? shown : shown + "E" + e;
}

bool pastednumber(const std::string& text, std::string& value) {
  std::string t = trimblanks(text);
  if (t.empty() || t.size() > kmaxnumber) return false;
  if (t[0] == '+') {
    t.erase(0, 1);
    if (t.empty() || t[0] == '+' || t[0] == '-') return false;
  }
  for (char& c : t)
    if (c == 'e') c = 'E';
  size_t ep = t.find("E+");
  if (ep != std::string::npos) t.erase(ep + 1, 1);
  t = ungroup(t);
  if (t.empty() || t[0] == '+' || !is_number_text(t)) return false;
  // As the keys would have typed it: a digit before a leading point.
  if (t[0] == '.') t.insert(0, "0");
  else if (begins_with(t, "-.")) t.insert(1, "0");
  value = t;
  return true;
}

bool pastetext(const std::string& text) {
  if (!cs.powered_on || cs.getkey_waiting || cs.in_asn_prompt || cs.entering_parameter || name_prompt_open() ||
      program_mode())
    return false;
  if (alpha_mode()) {
    end_alpha_entry();
    db::stack.go_first();
    std::string a = rtrim(db::stack.raw("alpha"));
    std::string dropped;
    for (char c : text) {
      if (a.size() >= kalphamax) break;
      int code = 0;
      bool shifted = false;
      // The HP-41 has lower-case a to e only; any other letter is meant as
      // the letter, so it goes in as its capital.
      if (!alphakey(c, code, shifted)) c = latin1_upper(c);
      if (!alphakey(c, code, shifted)) {
        if (!blankc(c) && dropped.find(c) == std::string::npos) dropped += c;
        continue;
      }
      a += c == ' ' ? '\xA0' : c;
    }
    db::stack.set("alpha", a);
    if (!dropped.empty()) {
      std::string named;
      for (char c : dropped) named += (named.empty() ? "" : " ") + std::string(1, c);
      current_host().message("Not pasted, the calculator cannot show them: " + named);
    }
    cs.message_shown = false;
    cs.shift_pending = false;
    showdisplay();
    return true;
  }
  std::string v;
  if (!pastednumber(text, v)) {
    cs.shift_pending = false;
    actonoutcome(routine_id::none, outcome::fail(kdataerror));
    showdisplay();
    return false;
  }
  cs.message_shown = false;
  cs.shift_pending = false;
  // A number being keyed is finished first, as any key that ends an entry
  // would; the pasted number then follows it as a number of its own.
  end_number_entry();
  if (cs.lift_enabled) lift_stack();
  set_stack_text(stack_register::x, fitrange(v));
  cs.lift_enabled = true;
  setflag(22);
  reset_number_entry();
  showdisplay();
  return true;
}

}  // namespace zelvan

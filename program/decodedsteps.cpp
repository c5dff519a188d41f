#include "program/decodedsteps.h"

#include <deque>

#include "base/decimal.h"
#include "base/numformat.h"
#include "base/textutil.h"
#include "operations/numtext.h"
#include "state/programmemory.h"
#include "store/stores.h"
#include "program/labels.h"
#include "program/xeqtable.h"

namespace zelvan {

namespace {

// The text between an opening quote at `from` and a closing quote that is
// the last character, at most 15 characters, blanks held as no-break spaces.
std::string quoted(const std::string& s, size_t from) {
  std::string t = from < s.size() ? s.substr(from) : "";
  if (!t.empty() && (t.back() == '"' || t.back() == '\'')) t.pop_back();
  t = t.substr(0, 15);
  for (char& c : t)
    if (c == ' ') c = '\xA0';
  return t;
}

// The command text of a stored step: upper case, except that the last
// character of an LBL, GTO or XEQ step keeps its case (local labels a to e).
std::string commandtextof(const std::string& text) {
  bool keeplast = begins(text, "LBL") || begins(text, "GTO") || begins(text, "XEQ");
  std::string u = upper(text);
  if (keeplast && !text.empty()) u.back() = text.back();
  return u;
}

// Whether anything follows the name of a parameter function.
bool hasparameter(const std::string& text, const char* name) {
  size_t n = std::string_view(name).size();
  return text.size() > n + 1 && !trim(text.substr(n)).empty();
}

// The alpha-text forms of a step; false when the step is none of them.
bool decodetext(decodedstep& d) {
  const std::string& t = d.commandtext;
  if (begins(t, "\"|")) {
    d.append = true;
    d.value = quoted(t, 2);
  } else if (begins(t, "^")) {
    d.value = rtrim(rtrim(t.substr(1)).substr(0, 15));
  } else if (begins(t, "\"") || begins(t, "'")) {
    d.value = quoted(t, 1);
  } else if (begins(t, "->") || begins(t, ">-")) {
    d.append = true;
    d.value = t.size() > 2 && (t[2] == '"' || t[2] == '\'') ? quoted(t, 3) : t.substr(2, 15);
  } else if (begins(t, ">\"")) {
    d.append = true;
    d.value = quoted(t, 2);
  } else {
    return false;
  }
  d.kind = stepkind::text;
  return true;
}

// GTO and XEQ: the label keeps the case it was keyed in, like the LBL it
// names. An indirect label is read from its register when the step runs.
void decodejump(decodedstep& d, stepkind kind) {
  if (begins(d.commandtext, "GTO.")) {
    // A step number is no label: such a step can never jump.
    d.kind = stepkind::unrunnable;
    return;
  }
  d.kind = kind;
  d.indirect = begins(upper(trim(d.stored.size() > 4 ? std::string_view(d.stored).substr(4) : "")), "IND");
  if (d.indirect) return;
  d.target = readlabel(d.text);
  if (!d.target.ok) d.kind = stepkind::unrunnable;
}

void decodelabel(decodedstep& d) {
  d.kind = stepkind::label;
  const std::string_view s = d.stored;
  d.labeldigits = std::string(s.size() > 4 ? s.substr(4, 2) : std::string_view());
  d.labelname = trim(s.size() > 4 ? s.substr(4) : std::string_view());
}

// One slot per record, in a deque so that a slot keeps its place while a
// nested run (EVAL) asks for records beyond the end.
struct slot {
  std::uint64_t version = 0;  // program memory as it was when last checked
  bool filled = false;
  decodedstep step;
};
std::deque<slot> g_slots;
fieldref g_line(db::templ, "line");

}  // namespace

std::string numberstepvalue(const std::string& text) {
  decimal v = decimal::read(text);
  // A number keyed beyond the range is held at the largest value, as keyed
  // entry holds it.
  if (!settle(v)) v = v.negative() ? -maxvalue() : maxvalue();
  return shorttext(v);
}

decodedstep decodestep(std::string_view stored) {
  decodedstep d;
  d.stored = std::string(stored);
  d.text = rtrim(stored);
  d.commandtext = commandtextof(d.text);
  const std::string& t = d.commandtext;
  if (!t.empty() && isnumeric(t)) {
    d.kind = stepkind::number;
    d.value = numberstepvalue(t);
    return d;
  }
  if (decodetext(d)) return d;
  const cmdrow* row = matchstep(t);
  if (!row) return d;
  const bool needsparameter = row->flow == stepflow::call || row->flow == stepflow::aview;
  if (row->width > 0 && needsparameter && !hasparameter(t, row->name)) {
    d.kind = stepkind::unrunnable;
    return d;
  }
  switch (row->flow) {
    case stepflow::call:
    case stepflow::getp:
    case stepflow::aview:
      d.command = row->progproc != rid::none ? row->progproc : row->proc;
      if (d.command == rid::none) return d;
      d.routine = routineof(d.command);
      if (routineargument(d.command) != argkind::none) d.arg = decodeargument(parameterof(t));
      d.kind = row->flow == stepflow::getp ? stepkind::getp
               : row->flow == stepflow::aview ? stepkind::aview
                                               : stepkind::call;
      return d;
    case stepflow::none: return d;
    case stepflow::lbl: decodelabel(d); return d;
    case stepflow::gto: decodejump(d, stepkind::gto); return d;
    case stepflow::xeq: decodejump(d, stepkind::xeq); return d;
    case stepflow::rtn: d.kind = stepkind::rtn; return d;
    case stepflow::stop: d.kind = stepkind::stop; return d;
    case stepflow::getkey: d.kind = stepkind::getkey; return d;
    case stepflow::off: d.kind = stepkind::off; return d;
    case stepflow::prompt:
      d.kind = stepkind::prompt;
      d.command = rid::prompt_alpha;
      return d;
    case stepflow::pse: d.kind = stepkind::pse; return d;
    case stepflow::cld: d.kind = stepkind::cld; return d;
  }
  return d;
}

const decodedstep& decodedstepat(int rec) {
  if (rec < 0) rec = 0;
  if (size_t(rec) >= g_slots.size()) g_slots.resize(size_t(rec) + 64);
  slot& s = g_slots[size_t(rec)];
  const std::uint64_t v = progversion();
  if (s.version != v) {
    // Program memory changed somewhere: this step needs decoding again only
    // when its own text is no longer what it was decoded from.
    const std::string& raw = db::templ.rawat(rec, g_line);
    if (!s.filled || s.step.stored != raw) {
      s.step = decodestep(raw);
      s.filled = true;
    }
    s.version = v;
  }
  return s.step;
}

}  // namespace zelvan

#include "program/decodedsteps.h"

#include <algorithm>
#include <memory>
#include <vector>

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
  bool keeplast = begins_with(text, "LBL") || begins_with(text, "GTO") || begins_with(text, "XEQ");
  std::string u = to_upper(text);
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
  if (begins_with(t, "\"|")) {
    d.append = true;
    d.value = quoted(t, 2);
  } else if (begins_with(t, "^")) {
    d.value = rtrim(rtrim(t.substr(1)).substr(0, 15));
  } else if (begins_with(t, "\"") || begins_with(t, "'")) {
    d.value = quoted(t, 1);
  } else if (begins_with(t, "->") || begins_with(t, ">-")) {
    d.append = true;
    d.value = t.size() > 2 && (t[2] == '"' || t[2] == '\'') ? quoted(t, 3) : t.substr(2, 15);
  } else if (begins_with(t, ">\"")) {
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
  if (begins_with(d.commandtext, "GTO.")) {
    // A step number is no label: such a step can never jump.
    d.kind = stepkind::unrunnable;
    return;
  }
  d.kind = kind;
  d.indirect = begins_with(to_upper(trim(d.stored.size() > 4 ? std::string_view(d.stored).substr(4) : "")), "IND");
  if (d.indirect) return;
  d.target = readlabel(d.text);
  if (!d.target.ok) d.kind = stepkind::unrunnable;
}

// An LBL step, in any case: the first thing a step is decoded for, so the
// label index can pass over every other step without decoding it.
bool islabeltext(std::string_view s) {
  return s.size() >= 3 && (s[0] == 'L' || s[0] == 'l') && (s[1] == 'B' || s[1] == 'b') &&
         (s[2] == 'L' || s[2] == 'l');
}

void decodelabel(decodedstep& d) {
  d.kind = stepkind::label;
  const std::string_view s = d.stored;
  d.labeldigits = std::string(s.size() > 4 ? s.substr(4, 2) : std::string_view());
  d.labelname = trim(s.size() > 4 ? s.substr(4) : std::string_view());
}

// One slot per record. A decoded step lives on its own and is decoded again
// in place, so a reference to it keeps its place while a nested run (EVAL)
// asks for other records; records never asked for cost a slot only. The
// slots follow this instance's inserts, deletions and rewrites of steps, so
// only the steps those touched are decoded again; any other change of
// program memory makes every slot stale. No step text is compared.
struct slot {
  bool fresh = false;
  std::unique_ptr<decodedstep> step;
};
std::vector<slot> g_slots;
// The decoded steps of deleted records, kept for the next inserted ones: a
// step that is running may still hold a reference to one.
std::vector<std::unique_ptr<decodedstep>> g_spare;
std::uint64_t g_slotsversion = 0;
fieldref g_line(db::program, "line");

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
  if (islabeltext(stored)) {
    decodelabel(d);
    return d;
  }
  if (!t.empty() && is_number_text(t)) {
    d.kind = stepkind::number;
    d.value = numberstepvalue(t);
    d.number = value::decode(d.value);
    return d;
  }
  if (decodetext(d)) return d;
  const command_row* row = match_step_row(t);
  if (!row) return d;
  const bool needsparameter = row->flow == stepflow::call || row->flow == stepflow::aview;
  if (row->parameter_digits > 0 && needsparameter && !hasparameter(t, row->name)) {
    d.kind = stepkind::unrunnable;
    return d;
  }
  switch (row->flow) {
    case stepflow::call:
    case stepflow::getp:
    case stepflow::aview:
      d.command = row->step_routine != routine_id::none ? row->step_routine : row->keyboard_routine;
      if (d.command == routine_id::none) return d;
      d.routine = routineof(d.command);
      // The parameter of a function that takes one, whether or not its
      // routine reads it in the typed form yet.
      if (row->parameter_digits > 0 || routineargument(d.command) != argkind::none)
        d.arg = decodeargument(parameterof(t));
      d.kind = row->flow == stepflow::getp ? stepkind::getp
               : row->flow == stepflow::aview ? stepkind::aview
                                               : stepkind::call;
      return d;
    case stepflow::none: return d;
    case stepflow::lbl: return d;  // taken apart above
    case stepflow::gto: decodejump(d, stepkind::gto); return d;
    case stepflow::xeq: decodejump(d, stepkind::xeq); return d;
    case stepflow::rtn: d.kind = stepkind::rtn; return d;
    case stepflow::stop: d.kind = stepkind::stop; return d;
    case stepflow::getkey: d.kind = stepkind::getkey; return d;
    case stepflow::off: d.kind = stepkind::off; return d;
    case stepflow::prompt:
      d.kind = stepkind::prompt;
      d.command = routine_id::prompt_alpha;
      return d;
    case stepflow::pse: d.kind = stepkind::pse; return d;
    case stepflow::cld: d.kind = stepkind::cld; return d;
  }
  return d;
}

namespace {

void keepslotscurrent(std::uint64_t v) {
  if (v == g_slotsversion) return;
  std::vector<programchange> changes;
  if (g_slotsversion != 0 && program_changes_since(g_slotsversion, changes)) {
    for (const programchange& c : changes) {
      const size_t first = size_t(c.first), count = size_t(c.count);
      if (first >= g_slots.size()) continue;  // past the slots: made when asked
      const size_t last = std::min(first + count, g_slots.size());
      switch (c.kind) {
        case programchange::insert: {
          std::vector<slot> blank(count);
          g_slots.insert(g_slots.begin() + std::ptrdiff_t(first), std::make_move_iterator(blank.begin()),
                         std::make_move_iterator(blank.end()));
          break;
        }
        case programchange::remove:
          for (size_t i = first; i < last; ++i)
            if (g_slots[i].step) g_spare.push_back(std::move(g_slots[i].step));
          g_slots.erase(g_slots.begin() + std::ptrdiff_t(first), g_slots.begin() + std::ptrdiff_t(last));
          break;
        case programchange::edit:
          for (size_t i = first; i < last; ++i) g_slots[i].fresh = false;
          break;
      }
    }
  } else {
    for (slot& s : g_slots) s.fresh = false;
  }
  g_slotsversion = v;
}

slot& slotof(int rec) {
  if (rec < 0) rec = 0;
  if (size_t(rec) >= g_slots.size()) g_slots.resize(std::max(size_t(rec), size_t(stepcount())) + 64);
  return g_slots[size_t(rec)];
}

// Decodes the slot's step when it is stale; false when the step is no label
// and `labelsonly` left it undecoded.
bool bringuptodate(slot& s, int rec, bool labelsonly, int linefield) {
  if (s.fresh) return true;
  const std::string& raw = db::program.raw_in(rec, linefield);
  if (labelsonly && !islabeltext(raw)) return false;
  if (!s.step) {
    if (!g_spare.empty()) {
      s.step = std::move(g_spare.back());
      g_spare.pop_back();
    } else {
      s.step = std::make_unique<decodedstep>();
    }
  }
  *s.step = decodestep(raw);
  s.fresh = true;
  return true;
}

}  // namespace

const decodedstep& decodedstepat(int rec) {
  keepslotscurrent(progversion());
  slot& s = slotof(rec);
  bringuptodate(s, rec, false, g_line);
  return *s.step;
}

const decodedstep* decodedlabelat(int rec) {
  keepslotscurrent(progversion());
  slot& s = slotof(rec);
  if (!bringuptodate(s, rec, true, g_line)) return nullptr;
  return s.step->kind == stepkind::label ? s.step.get() : nullptr;
}

std::vector<std::pair<int, const decodedstep*>> decodedlabels() {
  std::vector<std::pair<int, const decodedstep*>> r;
  const int n = stepcount();
  if (n == 0) return r;
  keepslotscurrent(progversion());
  slotof(n);
  const int li = g_line;
  for (int rec = 1; rec <= n; ++rec) {
    slot& s = g_slots[size_t(rec)];
    if (bringuptodate(s, rec, true, li) && s.step->kind == stepkind::label) r.emplace_back(rec, s.step.get());
  }
  return r;
}

}  // namespace zelvan

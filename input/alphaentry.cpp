// Alpha entry: typing into the alpha register, a text step or a name, with
// the display scrolling left once the text is wider than the display.
//
// While typing, `alpha_scrolled_out` followed by `display_text` (without the
// cursor) is the whole text, a prompt's text or step number in front of it
// included; once that is wider than the display, `display_text` holds its
// last `alpha_display_width` characters (eleven) and the cursor: twelve cells.
#include "input/alphaentry.h"

#include <algorithm>

#include "state/calcstate.h"
#include "base/host.h"
#include "state/commands.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "operations/flags.h"
#include "state/programmemory.h"
#include "view/display.h"

namespace zelvan {

namespace {

bool name_prompt_open() { return cs.in_xeq_prompt || cs.in_lbl_prompt || cs.in_gto_prompt; }

void drop_cursor(std::string& s) {
  if (!s.empty() && s.back() == '_') s.pop_back();
}

// The alpha register as the operations read it: trailing blanks and the
// entry cursor removed.
std::string alpha_register_text() {
  db::stack.go_first();
  std::string a = rtrim(db::stack.raw("alpha"));
  drop_cursor(a);
  return a;
}

// Characters of the typed text the display shows beside the cursor: the
// HP-41's twelve cells, one of them the cursor's.
int typedcells() { return std::clamp(cs.alpha_display_width, 1, kdisplaycells - 1); }

}  // namespace

void type_alpha_key(const std::string& ch) {
  if (!cs.entering_alpha) {
    bool pending = name_prompt_open();
    if (!pending) cs.display_text = "";
    if (program_mode() && (cs.alpha_becomes_step || !pending)) cs.display_text = nextstepprefix();
    cs.entering_alpha = true;
    setflag(23);
    cs.alpha_scrolled_out = "";
  }
  std::string& d = cs.display_text;
  const size_t cells = size_t(typedcells()) + 1;  // the cursor's cell
  if (ch == "BACK") {
    if (cs.alpha_keyed_chars <= 0) return;
    drop_cursor(d);
    if (!d.empty()) d.pop_back();
    // The display was full: the character that left it at the left comes
    // back.
    if (!cs.alpha_scrolled_out.empty()) {
      d.insert(d.begin(), cs.alpha_scrolled_out.back());
      cs.alpha_scrolled_out.pop_back();
    }
    d += '_';
    --cs.alpha_keyed_chars;
    return;
  }
  if (ch.empty()) return;
  // Typed into the alpha register itself (not a step, not a name), the
  // 25th character pushes the first one out: the register keeps the
  // rightmost 24, as the HP-41's does.
  const bool intoregister = !program_mode() && !name_prompt_open() && !cs.entering_parameter;
  if (cs.alpha_keyed_chars >= cs.alpha_keyed_chars_max && !(intoregister && cs.alpha_keyed_chars > 0))
    return;
  // A typed blank is held as the no-break space, so trimming keeps it.
  char c = ch[0] == ' ' ? '\xA0' : ch[0];
  drop_cursor(d);
  if (cs.alpha_keyed_chars >= cs.alpha_keyed_chars_max) {
    if (!cs.alpha_scrolled_out.empty()) cs.alpha_scrolled_out.erase(0, 1);
    else if (!d.empty()) d.erase(0, 1);
    --cs.alpha_keyed_chars;
  }
  d += c;
  d += '_';
  // The display holds the right end: what is in front of it (a prompt's
  // text, the step number, the first characters typed) leaves at the left.
  while (d.size() > cells) {
    cs.alpha_scrolled_out += d[0];
    d.erase(0, 1);
  }
  ++cs.alpha_keyed_chars;
}

void start_alpha_append() {
  std::string a = alpha_register_text();
  cs.entering_alpha = true;
  setflag(23);
  cs.alpha_keyed_chars = int(a.size());
  const size_t keep = size_t(typedcells());
  if (a.size() <= keep) {
    cs.alpha_scrolled_out = "";
    cs.display_text = a + "_";
  } else {
    cs.alpha_scrolled_out = a.substr(0, a.size() - keep);
    cs.display_text = a.substr(a.size() - keep) + "_";
  }
}

void end_alpha_entry() {
  if (!cs.entering_alpha) return;
  std::string d = cs.display_text;
  drop_cursor(d);
  std::string text = rtrim(cs.alpha_scrolled_out + d).substr(0, 24);
  db::stack.go_first();
  db::stack.set("alpha", text);
  cs.entering_alpha = false;
  cs.alpha_keyed_chars = 0;
}

void show_alpha_register() {
  cs.alpha_keyed_chars = 0;
  cs.entering_alpha = false;
  cs.shift_pending = false;
  if (program_mode()) {
    cs.alpha_becomes_step = name_prompt_open() && !cs.entering_parameter;
    return;
  }
  cs.alpha_becomes_step = false;
  if (name_prompt_open()) return;
  const std::string a = alpha_register_text();
  scrolltext(a, cs.alpha_scroll_width, cs.command_pause);
  cs.display_text = displaytail(a);
}

}  // namespace zelvan

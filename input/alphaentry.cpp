// Alpha entry: typing into the alpha register, a text step or a name, with
// the display scrolling left once the text is wider than the display.
//
// While typing, `alpha_scrolled_out` followed by `display_text` (without the cursor) is
// the whole text; once more than `alpha_display_width` characters have been typed,
// `display_text` holds exactly the last `alpha_display_width` of them and the cursor.
#include "input/alphaentry.h"

#include "state/calcstate.h"
#include "base/host.h"
#include "state/commands.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "operations/flags.h"
#include "state/programmemory.h"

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

void pause(std::int64_t count) {
  if (count > 0) current_host().pause_ns(count * 10);
}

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
  if (ch == "BACK") {
    if (cs.alpha_keyed_chars <= 0) return;
    if (cs.alpha_keyed_chars < cs.alpha_display_width || cs.alpha_scrolled_out.empty()) {
      drop_cursor(d);
      if (!d.empty()) d.pop_back();
      d += '_';
    } else {
      drop_cursor(d);
      if (!d.empty()) d.pop_back();
      d.insert(d.begin(), cs.alpha_scrolled_out.back());
      cs.alpha_scrolled_out.pop_back();
      d += '_';
    }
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
  if (cs.alpha_keyed_chars < cs.alpha_display_width || d.empty()) {
    d += c;
  } else {
    cs.alpha_scrolled_out += d[0];
    d.erase(0, 1);
    d += c;
  }
  d += '_';
  ++cs.alpha_keyed_chars;
}

void start_alpha_append() {
  std::string a = alpha_register_text();
  cs.entering_alpha = true;
  setflag(23);
  cs.alpha_keyed_chars = int(a.size());
  if (int(a.size()) <= cs.alpha_display_width) {
    cs.alpha_scrolled_out = "";
    cs.display_text = a + "_";
  } else {
    size_t keep = size_t(cs.alpha_display_width);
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
  std::string a = alpha_register_text();
  int w = cs.alpha_scroll_width > 0 ? cs.alpha_scroll_width : 1;
  if (int(a.size()) > w) {
    for (size_t i = 0; i + size_t(w) <= a.size(); ++i) {
      cs.display_text = a.substr(i, size_t(w));
      current_host().run_progress();
      pause(cs.command_pause);
    }
    pause(cs.command_pause);
  }
  cs.display_text = a;
}



}  // namespace zelvan

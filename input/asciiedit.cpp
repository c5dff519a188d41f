// The editor works on a copy of the file's record texts and writes every
// change through to the file at once, so leaving it in any way (ON, a
// closed window) loses nothing typed. The display shows 12 cells of the
// current record with the cursor as "_": between two characters while
// typing inserts, in place of the character it stands on while typing
// replaces.
#include "input/asciiedit.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/host.h"
#include "input/keys.h"
#include "operations/flags.h"
#include "operations/tones.h"
#include "operations/xmem.h"
#include "state/calcstate.h"
#include "view/display.h"

namespace zelvan {

namespace {

constexpr int kflag_radix_point = 28;
constexpr size_t kdisplay_cells = 12;
constexpr int klong_move = 12;
// The longest record the HP-41 keeps.
constexpr size_t kmax_record = 254;
constexpr size_t kgto_digits = 3;

struct editor_state {
  bool active = false;
  std::vector<std::string> records;
  int record = 0;    // index into records
  size_t cursor = 0; // 0 ... the record's length
  bool alpha_keys = true;
  bool replacing = false;
  bool gto_prompt = false;
  std::string gto_digits;
  bool no_room = false;
};

editor_state g_editor;

std::string& current_text() { return g_editor.records[size_t(g_editor.record)]; }

// A file without records shows an empty one; it is written to the file as
// record 000 once something is typed in it.
void ensure_record() {
  if (!g_editor.records.empty()) return;
  g_editor.records.push_back("");
  g_editor.record = 0;
  rewrite_ascii_file(g_editor.records);
}

std::string editor_line() {
  if (g_editor.no_room) return "NO ROOM";
  if (g_editor.gto_prompt) {
    std::string s = "GTO ";
    for (size_t i = 0; i < kgto_digits; ++i) {
      s += i < g_editor.gto_digits.size() ? g_editor.gto_digits[i] : '_';
      if (i + 1 < kgto_digits) s += ' ';
    }
    return s;
  }
  std::string s = g_editor.records.empty() ? std::string() : current_text();
  const size_t c = g_editor.cursor;
  if (g_editor.replacing && c < s.size())
    s[c] = '_';
  else
    s.insert(c, 1, '_');
  const size_t from = c + 1 > kdisplay_cells ? c + 1 - kdisplay_cells : 0;
  return s.substr(from, kdisplay_cells);
}

void show_editor() {
  cs.message_text = editor_line();
  cs.message_shown = true;
  cs.display_text = cs.message_text;
  cs.exponent_text = "";
}

void leave_editor() {
  g_editor = editor_state{};
  cs.shift_pending = false;
  cs.message_shown = false;
  showdisplay();
}

void go_to_record(int index) {
  if (g_editor.records.empty()) return;
  g_editor.record = std::clamp(index, 0, int(g_editor.records.size()) - 1);
  g_editor.cursor = 0;
}

// A new empty record at `index` (0 ... the record count), made current.
void open_record(int index) {
  ensure_record();
  index = std::clamp(index, 0, int(g_editor.records.size()));
  g_editor.records.insert(g_editor.records.begin() + index, "");
  rewrite_ascii_file(g_editor.records);
  go_to_record(index);
}

void delete_current_record() {
  if (g_editor.records.empty()) return;
  g_editor.records.erase(g_editor.records.begin() + g_editor.record);
  rewrite_ascii_file(g_editor.records);
  go_to_record(std::min(g_editor.record, int(g_editor.records.size()) - 1));
  g_editor.cursor = 0;
}

void type_character(char c) {
  ensure_record();
  std::string& t = current_text();
  const size_t at = g_editor.cursor;
  const bool overwrite = g_editor.replacing && at < t.size();
  if (!overwrite && t.size() >= kmax_record) {
    g_editor.no_room = true;
    if (flag_is_set(kflagsound)) current_host().sound(sound_file_path("sounds/" + cs.beep_sound_file), 1);
    return;
  }
  if (overwrite)
    t[at] = c;
  else
    t.insert(at, 1, c);
  g_editor.cursor = at + 1;
  write_ascii_record(g_editor.record, t);
}

void delete_character() {
  if (g_editor.records.empty()) return;
  std::string& t = current_text();
  if (g_editor.cursor == 0) return;
  t.erase(g_editor.cursor - 1, 1);
  --g_editor.cursor;
  write_ascii_record(g_editor.record, t);
}

// The numeric keyboard: the digits, the radix mark and the minus.
char numeric_character(int code) {
  switch (code) {
    case calckey::digit0: return '0';
    case calckey::digit1: return '1';
    case calckey::digit2: return '2';
    case calckey::digit3: return '3';
    case calckey::digit4: return '4';
    case calckey::digit5: return '5';
    case calckey::digit6: return '6';
    case calckey::digit7: return '7';
    case calckey::digit8: return '8';
    case calckey::digit9: return '9';
    case calckey::point: return flag_is_set(kflag_radix_point) ? '.' : ',';
    case 42: return '-';
    default: return '\0';
  }
}

// The GTO prompt takes three digits; ← takes one back, or closes the
// prompt when there is none. A number past the last record goes to the
// last one.
void gto_key(int code) {
  const char d = numeric_character(code);
  if (code == calckey::back) {
    if (g_editor.gto_digits.empty())
      g_editor.gto_prompt = false;
    else
      g_editor.gto_digits.pop_back();
    return;
  }
  if (d < '0' || d > '9') return;
  g_editor.gto_digits += d;
  if (g_editor.gto_digits.size() < kgto_digits) return;
  go_to_record(std::stoi(g_editor.gto_digits));
  g_editor.gto_prompt = false;
  g_editor.gto_digits.clear();
}

void editor_key(int code, bool shifted) {
  if (g_editor.gto_prompt) {
    gto_key(code);
    return;
  }
  const int length = g_editor.records.empty() ? 0 : int(current_text().size());
  switch (code) {
    case calckey::alpha: g_editor.alpha_keys = !g_editor.alpha_keys; return;
    case calckey::user:
      g_editor.cursor = size_t(std::max(0, int(g_editor.cursor) - (shifted ? klong_move : 1)));
      return;
    case calckey::prgm:
      g_editor.cursor = size_t(std::min(length, int(g_editor.cursor) + (shifted ? klong_move : 1)));
      return;
    case calckey::sst: go_to_record(g_editor.record + (shifted ? -1 : 1)); return;
    case calckey::runstop: open_record(g_editor.record + (shifted || g_editor.records.empty() ? 0 : 1)); return;
    case calckey::back:
      if (shifted)
        delete_current_record();
      else
        delete_character();
      return;
    default: break;
  }
  if (shifted && code == calckey::xeq) {
    g_editor.gto_prompt = true;
    g_editor.gto_digits.clear();
    return;
  }
  if (shifted && code == 33) {
    g_editor.replacing = !g_editor.replacing;
    return;
  }
  char c = g_editor.alpha_keys ? alphachar(code, shifted) : (shifted ? '\0' : numeric_character(code));
  // The alpha register's blank.
  if (c == '\xA0') c = ' ';
  if (c) type_character(c);
}

}  // namespace

bool ascii_editor_active() { return g_editor.active; }

void leave_ascii_editor() { g_editor = editor_state{}; }

// A running program waits while the file is edited; R/S goes on with it
// after ON.
outcome edit_ascii_file(const argument&) {
  std::vector<std::string> records;
  outcome opened = open_ascii_file_for_editing(records);
  if (opened.failed()) return opened;
  g_editor = editor_state{};
  g_editor.active = true;
  g_editor.records = std::move(records);
  cs.shift_pending = false;
  show_editor();
  current_host().redraw();
  return cs.runner_active ? outcome::stoprun() : outcome::ok();
}

bool captured_by_ascii_editor(int code) {
  if (!g_editor.active) return false;
  if (code == calckey::on) {
    leave_editor();
    return true;
  }
  if (code == calckey::shift) {
    cs.shift_pending = !cs.shift_pending;
    return true;
  }
  const bool shifted = cs.shift_pending;
  cs.shift_pending = false;
  // NO ROOM shows until the next key, which only returns to the record.
  if (g_editor.no_room) {
    g_editor.no_room = false;
  } else {
    editor_key(code, shifted);
  }
  show_editor();
  return true;
}

}  // namespace zelvan

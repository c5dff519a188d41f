#include "input/keys.h"

#include "input/asciiedit.h"
#include "input/getkey.h"
#include "operations/alarms.h"
#include "program/catalog.h"
#include "view/display.h"

#include "state/calcstate.h"

namespace zelvan {

namespace {

const int kcodes[39] = {1,  2,  3,  4,  11, 12, 13, 14, 15, 21, 22, 23, 24,
                        25, 31, 32, 33, 34, 35, 41, 42, 43, 44, 51, 52, 53,
                        54, 61, 62, 63, 64, 71, 72, 73, 74, 81, 82, 83, 84};

// In the order of kcodes.
keyhandler g_handlers[39] = {key01, key02, key03, key04, key11, key12, key13, key14, key15, key21,
                             key22, key23, key24, key25, key31, key32, key33, key34, key35, key41,
                             key42, key43, key44, key51, key52, key53, key54, key61, key62, key63,
                             key64, key71, key72, key73, key74, key81, key82, key83, key84};

// The alpha characters of the keys, unshifted and shifted ('\0': none, or
// the key does something else in alpha mode). Key 82 types the no-break
// space that the alpha register holds for a blank.
struct alphapair {
  int code;
  char plain, shifted;
};
const alphapair kalpha[] = {
    {11, 'A', 'a'}, {12, 'B', 'b'}, {13, 'C', 'c'}, {14, 'D', 'd'}, {15, 'E', 'e'},
    {21, 'F', 'F'}, {22, 'G', '%'}, {23, 'H', '#'}, {24, 'I', '<'}, {25, 'J', '>'},
    {32, 'K', '\0'}, {33, 'L', '\0'}, {34, 'M', '\0'}, {41, 'N', '^'}, {42, 'O', 'O'},
    {43, 'P', '$'}, {51, 'Q', '-'}, {52, 'R', '7'}, {53, 'S', '8'}, {54, 'T', '9'},
    {61, 'U', '+'}, {62, 'V', '4'}, {63, 'W', '5'}, {64, 'X', '6'}, {71, 'Y', '*'},
    {72, 'Z', '1'}, {73, '=', '2'}, {74, '?', '3'}, {81, ':', '/'}, {82, '\xA0', '0'},
    {83, ',', '.'},
};

// ON, PRGM and ALPHA show or hide the exponent box for the mode they are
// about to leave or enter, before their handler runs and whether or not it
// then refuses the key: a program line and the alpha register have no
// exponent, and nothing shows while the calculator is off.
void topkeyexponentbox(int code) {
  const bool poweron = cs.powered_on;
  switch (code) {
    case calckey::on:
      cs.exponent_box_visible = poweron ? false : !(program_mode() || alpha_mode());
      break;
    case calckey::prgm:
      if (!program_mode()) cs.exponent_box_visible = false;
      else if (poweron) cs.exponent_box_visible = true;
      break;
    case calckey::alpha:
      if (!alpha_mode()) cs.exponent_box_visible = false;
      else if (poweron && !program_mode()) cs.exponent_box_visible = true;
      break;
    default:
      break;
  }
}

}  // namespace

int keyposition(int code) {
  for (int i = 0; i < 39; ++i)
    if (kcodes[i] == code) return i + 1;
  return 0;
}

bool validkeycode(int code) { return keyposition(code) > 0; }

void setkeyhandler(int code, keyhandler fn) {
  int p = keyposition(code);
  if (p) g_handlers[p - 1] = fn;
}

keyhandler getkeyhandler(int code) {
  int p = keyposition(code);
  return p ? g_handlers[p - 1] : nullptr;
}

// While a catalogue is on show only its keys work: R/S stops and resumes
// it, SST and BST (with the shift) step through it, back-arrow leaves it,
// and ON leaves it and switches off.
static bool catalogue_takes_key(int code) {
  if (!catalogue_on_show()) return false;
  switch (code) {
    case calckey::runstop: catalogue_run_stop(); break;
    case calckey::sst:
      catalogue_step(cs.shift_pending);
      cs.shift_pending = false;
      break;
    case calckey::shift: cs.shift_pending = !cs.shift_pending; break;
    case calckey::back: leave_catalogue(); break;
    case calckey::on: leave_catalogue(); return false;
    default: break;
  }
  return true;
}

bool runkey(int code) {
  int p = keyposition(code);
  if (!p) return false;
  if (captured_by_ascii_editor(code)) return true;
  if (captured_by_shown_alarm(code)) {
    showdisplay();
    return true;
  }
  if (catalogue_takes_key(code)) return true;
  topkeyexponentbox(code);
  if (g_handlers[p - 1]) g_handlers[p - 1]();
  return true;
}

bool alphakey(char c, int& code, bool& shifted) {
  if (c == ' ') c = '\xA0';
  for (auto& a : kalpha)
    if (a.plain == c) { code = a.code; shifted = false; return true; }
  for (auto& a : kalpha)
    if (a.shifted == c) { code = a.code; shifted = true; return true; }
  return false;
}

char alphachar(int code, bool shifted) {
  for (auto& a : kalpha)
    if (a.code == code) return shifted ? a.shifted : a.plain;
  return '\0';
}

}  // namespace zelvan

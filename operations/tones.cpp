#include "operations/tones.h"

#include <cmath>

#include "state/calcstate.h"
#include "base/host.h"
#include "state/instance.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "operations/flags.h"
#include "operations/registers.h"
#include "operations/stack.h"

namespace zelvan {

namespace {

const char* const knonexistent = "NONEXISTENT";

// With flag 26 clear there is no sound, and the lift stays as it was; a
// sound enables it. The table cannot say that in one column, so BEEP and
// TONE set the lift themselves.
bool sound_allowed() { return flagset(26); }

// The tone number a TONE parameter gives: one digit, the value of a data
// register or stack register after IND, or the value of a stack register
// named by its letter (TONE X plays the tone whose number is in X).
bool tone_number_of(const argument& a, decimal& number) {
  char letter = 0;
  switch (resolvevalue(a.text, 0, kstackletters, number, letter)) {
    case paramkind::letter: {
      number = stack_value(stack_register_at(letter)).number();
      return true;
    }
    case paramkind::number:
      return true;
    case paramkind::none:
      break;
  }
  return false;
}

}  // namespace

outcome sound_beep(const argument&) {
  if (!sound_allowed()) return outcome::ok();
  current_host().sound(sound_file_path("sounds/" + cs.beep_sound_file), 3);
  cs.lift_enabled = true;
  return outcome::ok();
}

int tone_record(int n) {
  store& t = db::tones;
  const int number_field = t.fieldindex("number");
  if (number_field < 0 || n < 0) return 0;
  auto is_tone_n = [&] { return t.number(number_field) == n; };
  const int save = t.record_number();
  int found = 0;
  if (t.go(n + 1) && is_tone_n()) {
    found = n + 1;
  } else {
    for (t.go_first(); !t.at_end(); t.skip(1))
      if (is_tone_n()) {
        found = t.record_number();
        break;
      }
  }
  // The tones window's current record stays where it was.
  if (save >= 1) {
    t.go(save);
  } else {
    t.go_first();
    t.skip(-1);
  }
  return found;
}

std::string sound_file_path(const std::string& file) {
  std::string f = trim(file);
  if (f.empty()) return f;
  return f[0] == '/' ? f : working_path(f);
}

outcome sound_tone(const argument& a) {
  if (!sound_allowed()) return outcome::ok();
  decimal v;
  if (!tone_number_of(a, v)) return outcome::fail(knonexistent);
  v = v.trunc();
  int record = v.finite() && !v.negative() && v < decimal(1000000) ? tone_record(int(v.toint())) : 0;
  if (!record) return outcome::fail(knonexistent);
  store& t = db::tones;
  current_host().sound(sound_file_path(t.raw_in(record, t.fieldindex("file"))), 1);
  cs.lift_enabled = true;
  // Tones in a program follow one another; from the keyboard nothing waits.
  if (cs.runner_active) {
    double delay = t.number_in(record, t.fieldindex("delay"));
    if (std::isfinite(delay) && delay > 0) current_host().pause_ns(std::int64_t(std::min(delay, 1e10)) * 10);
  }
  return outcome::ok();
}

}  // namespace zelvan

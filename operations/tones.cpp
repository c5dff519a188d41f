#include "operations/tones.h"

#include <cmath>

#include "state/calcstate.h"
#include "base/host.h"
#include "state/commands.h"
#include "state/instance.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "operations/flags.h"
#include "operations/registers.h"
#include "operations/stack.h"

namespace zelvan {

void beep() {
  if (!flagset(26)) return;
  plat().sound(soundpath("sounds/" + cs.beepwav), 3);
  cs.disablestack = "NO";
}

int tonerecord(int n) {
  store& t = db::tones;
  const int nf = t.fieldindex("number");
  if (nf < 0 || n < 0) return 0;
  auto is = [&] { return t.num(nf) == n; };
  const int save = t.recno();
  int found = 0;
  if (t.go(n + 1) && is()) {
    found = n + 1;
  } else {
    for (t.gofirst(); !t.eof(); t.skip(1))
      if (is()) {
        found = t.recno();
        break;
      }
  }
  // The tones window's current record stays where it was.
  if (save >= 1) {
    t.go(save);
  } else {
    t.gofirst();
    t.skip(-1);
  }
  return found;
}

std::string soundpath(const std::string& file) {
  std::string f = trim(file);
  if (f.empty()) return f;
  return f[0] == '/' ? f : wpath(f);
}

void prtone() {
  if (!flagset(26)) return;
  double v = 0;
  char letter = 0;
  switch (resolvevalue(cs.preslinea, 5, kstackletters, v, letter)) {
    case paramkind::letter: {
      char f[2] = {char(std::tolower(static_cast<unsigned char>(letter))), 0};
      v = stackval(f).todouble();
      break;
    }
    case paramkind::number:
      break;
    case paramkind::none:
      seterror("NONEXISTENT");
      return;
  }
  v = std::trunc(v);
  int rec = std::isfinite(v) && v >= 0 && v < 1e6 ? tonerecord(int(v)) : 0;
  if (!rec) {
    seterror("NONEXISTENT");
    return;
  }
  store& t = db::tones;
  plat().sound(soundpath(t.rawat(rec, t.fieldindex("file"))), 1);
  cs.disablestack = "NO";
  // Tones in a program follow one another; from the keyboard nothing waits.
  if (cs.prog) {
    double d = t.numat(rec, t.fieldindex("delay"));
    if (std::isfinite(d) && d > 0) plat().pause_ns(std::int64_t(std::min(d, 1e10)) * 10);
  }
}

}  // namespace zelvan

// Alpha entry: typing into the alpha register, a text step or a name, with
// the display scrolling left once the text is wider than the display.
//
// While typing, `leftalpha` followed by `displayx` (without the cursor) is
// the whole text; once more than `displaywide` characters have been typed,
// `displayx` holds exactly the last `displaywide` of them and the cursor.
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

bool namepending() { return cs.inxeq || cs.inlbl || cs.ingto; }

void dropcursor(std::string& s) {
  if (!s.empty() && s.back() == '_') s.pop_back();
}

// The alpha register as the operations read it: trailing blanks and the
// entry cursor removed.
std::string alpharegister() {
  db::stack.gofirst();
  std::string a = rtrim(db::stack.raw("alpha"));
  dropcursor(a);
  return a;
}

void pause(std::int64_t count) {
  if (count > 0) plat().pause_ns(count * 10);
}

}  // namespace

void entraalfa(const std::string& ch) {
  if (cs.entrandoalfa != "SI") {
    bool pending = namepending();
    if (!pending) cs.displayx = "";
    if (cs.prgmmode && (cs.nuevoalfapaso || !pending)) cs.displayx = nextstepprefix();
    cs.entrandoalfa = "SI";
    setflag(23);
    cs.leftalpha = "";
  }
  std::string& d = cs.displayx;
  if (ch == "BACK") {
    if (cs.anchoalfa <= 0) return;
    if (cs.anchoalfa < cs.displaywide || cs.leftalpha.empty()) {
      dropcursor(d);
      if (!d.empty()) d.pop_back();
      d += '_';
    } else {
      dropcursor(d);
      if (!d.empty()) d.pop_back();
      d.insert(d.begin(), cs.leftalpha.back());
      cs.leftalpha.pop_back();
      d += '_';
    }
    --cs.anchoalfa;
    return;
  }
  if (ch.empty() || cs.anchoalfa >= cs.anchomaxalfa) return;
  // A typed blank is held as the no-break space, so trimming keeps it.
  char c = ch[0] == ' ' ? '\xA0' : ch[0];
  dropcursor(d);
  if (cs.anchoalfa < cs.displaywide || d.empty()) {
    d += c;
  } else {
    cs.leftalpha += d[0];
    d.erase(0, 1);
    d += c;
  }
  d += '_';
  ++cs.anchoalfa;
}

void alphaappend() {
  std::string a = alpharegister();
  cs.entrandoalfa = "SI";
  setflag(23);
  cs.anchoalfa = int(a.size());
  if (int(a.size()) <= cs.displaywide) {
    cs.leftalpha = "";
    cs.displayx = a + "_";
  } else {
    size_t keep = size_t(cs.displaywide);
    cs.leftalpha = a.substr(0, a.size() - keep);
    cs.displayx = a.substr(a.size() - keep) + "_";
  }
}

void disptoalpha() {
  if (cs.entrandoalfa != "SI") return;
  std::string d = cs.displayx;
  dropcursor(d);
  std::string text = rtrim(cs.leftalpha + d).substr(0, 24);
  db::stack.gofirst();
  db::stack.set("alpha", text);
  cs.entrandoalfa = "NO";
  cs.anchoalfa = 0;
}

void alfa() {
  cs.anchoalfa = 0;
  cs.entrandoalfa = "NO";
  cs.shift = false;
  if (cs.prgmmode) {
    cs.nuevoalfapaso = namepending() && cs.entrandopar != "SI";
    return;
  }
  cs.nuevoalfapaso = false;
  if (namepending()) return;
  std::string a = alpharegister();
  int w = cs.scrollalpha > 0 ? cs.scrollalpha : 1;
  if (int(a.size()) > w) {
    for (size_t i = 0; i + size_t(w) <= a.size(); ++i) {
      cs.displayx = a.substr(i, size_t(w));
      plat().run_progress();
      pause(cs.delaycommand);
    }
    pause(cs.delaycommand);
  }
  cs.displayx = a;
}



}  // namespace zelvan

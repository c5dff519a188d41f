// What the display box, the exponent box and the annunciators show. The
// formatting itself is pure text work (display/format.h); this file wires it
// to the calculator state: the digits of the format, the exponent box, and
// the X text that the FIX composition tidies in the store.
#include "view/display.h"

#include <algorithm>
#include <cmath>

#include "state/calcstate.h"
#include "base/host.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "base/numformat.h"
#include "base/decimal.h"
#include "operations/flags.h"
#include "state/programmemory.h"

namespace zelvan {

namespace {

// Exponent of a value text as a number (0 without "E").
double expval(const std::string& x) {
  double e = val(expon(x));
  return std::isfinite(e) ? e : (e < 0 ? -1e9 : 1e9);
}

bool beyondrange(const std::string& x) {
  double e = expval(x);
  return e > 307 || e < -309;
}

// Below the smallest value FIX with `numdec` decimals shows a digit of.
bool belowdigits(double ax) { return ax < std::pow(10.0, -cs.numdec); }

std::string fixed20(const std::string& x, int decimals) { return trim(fmtfixed(x, 20, decimals)); }

// A text that, without its sign and leading zeros, begins with the point:
// the value is below 1 and written in fixed form (0.00012, .00012).
bool fractionform(const std::string& x) {
  std::string_view t = ltrimv(x);
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) t.remove_prefix(1);
  while (!t.empty() && t[0] == '0') t.remove_prefix(1);
  return !t.empty() && t[0] == '.';
}

// FIX shows at most ten digits, as the HP-41: the decimals give way to the
// digits of the integer part.
int fixdecimals(const std::string& x) {
  const int e = decimal::read(x).exponent();
  const int intdigits = e >= 0 ? e + 1 : 1;
  return std::max(0, std::min(cs.numdec, 10 - intdigits));
}

// The FIX form of X, which is rewritten in the store without its trailing
// fraction zeros. The first pass chooses between a fixed text and the SCI
// form, the second shapes it.
void showfix(store& s) {
  const std::string x = quitaceros(s.raw("x"));
  s.set("x", x);
  const double ax = std::fabs(val(x));
  const bool zero = soloceros(x);
  const bool hase = x.find('E') != std::string::npos;

  if (beyondrange(x)) {
    cs.displayx = tosci(x);
  } else if (!zero && belowdigits(ax)) {
    cs.displayx = tosci(x);
  } else if (ax > 9999999999.0) {
    cs.displayx = tosci(x);
    return;
  } else if (cuentadigitos(x) > 12 || int(x.size()) > cs.widthmax) {
    cs.displayx = hase ? tosci(x) : fixed20(x, fixdecimals(x));
  } else {
    std::string t = fixed20(x, fixdecimals(x));
    // Rounding up to eleven digits (9999999999.7 in FIX 0) leaves FIX.
    if (cuentadigitos(t) > 10) {
      cs.displayx = tosci(x);
      return;
    }
    if (int(t.size()) > cs.widthmax) {
      const size_t pt = t.find('.');
      if (t.find('E') == std::string::npos && pt != std::string::npos && t.back() != '.') {
        const size_t w = size_t(cs.widthmax) + (t[0] == '-' ? 1 : 0);
        t = pt >= w ? tosci(x) : t.substr(0, w);
      } else {
        t = tosci(x);
      }
    }
    cs.displayx = t;
  }

  if (zero) {
    cs.displayx = "0." + std::string(size_t(std::max(cs.numdec, 0)), '0');
    cs.disp_expo = "";
  } else if (beyondrange(x)) {
    cs.displayx = tosci(x);
  } else if (belowdigits(ax)) {
    // A value written in fixed form keeps its SCI form; one written with an
    // exponent may still show digits in FIX.
    if (!fractionform(x)) cs.displayx = tofix(cs.displayx, x, cs.numdec, cs.disp_expo);
  } else if (ax < 10000000000.0) {
    cs.displayx = tofix(cs.displayx, x, cs.numdec, cs.disp_expo);
  }
}

// ENG: SCI first; exponents below -21 are shifted here to the multiple of
// three below them.
void showeng(const std::string& x) {
  std::string t = tosci(x);
  const long long n = static_cast<long long>(val(cs.disp_expo));
  if (n >= -21) {
    cs.displayx = toeng(x);
    return;
  }
  bool neg = false;
  if (!t.empty() && t[0] == '-') {
    neg = true;
    t.erase(0, 1);
  }
  const int decimals = int(db::stack.num("decimals"));
  const long long r = ((n % 3) + 3) % 3;
  if (r == 1) {
    if (t.size() == 2) t += "00";
    else if (t.size() == 3) t += "0";
    t = t.substr(0, 1) + t.substr(2, 1) + "." + t.substr(3);
    if (decimals < 2 && t.back() == '0') t.pop_back();
    cs.disp_expo = std::to_string(n - 1);
  } else if (r == 2) {
    if (t.size() == 2) t += "000";
    else if (t.size() == 3) t += "00";
    else if (t.size() == 4) t += "0";
    t = t.substr(0, 1) + t.substr(2, 2) + "." + t.substr(4);
    if (decimals < 3 && t.back() == '0') t.pop_back();
    cs.disp_expo = std::to_string(n - 2);
  }
  cs.displayx = (neg ? "-" : "") + t;
}

// The formatted form of a number text in the current format.
void showmessagenumber(const std::string& m) {
  if (cs.fix) {
    std::string t = fixed20(m, fixdecimals(m));
    // A value the fixed text can only write with an exponent is shown with
    // the exponent box, as X would be.
    cs.displayx = (t.size() > 15 || t.find('E') != std::string::npos) ? tosci(m) : t;
  } else if (cs.sci) {
    cs.displayx = tosci(m);
  } else {
    cs.displayx = toeng(m);
  }
}

}  // namespace

std::string tosci(const std::string& x) {
  db::stack.gofirst();
  cs.numdec = int(db::stack.num("decimals"));
  return tosci(x, cs.numdec, cs.disp_expo);
}

std::string toeng(const std::string& x) {
  db::stack.gofirst();
  cs.numdec = int(db::stack.num("decimals"));
  return toeng(x, cs.numdec, cs.disp_expo);
}

void showdisplay() {
  if (cs.ingetkey) {
    cs.displayx = cs.getkeynoprog ? "" : ">-";
    cs.disp_expo = "";
    return;
  }
  // The entry routines own the display while something is being keyed.
  if (cs.entrandopar == "SI" || cs.entrandoalfa == "SI" || cs.entrandonumero == "SI") return;
  if (cs.msgstatus) {
    cs.displayx = cs.msgsent;
    cs.disp_expo = "";
    if (isnumeric(cs.msgsent)) showmessagenumber(trim(cs.msgsent));
    return;
  }
  if (cs.prgmmode) {
    // The exponent box belongs to X; a program line has none.
    cs.disp_expo = "";
    cs.displayx = steptext();
    return;
  }
  if (!cs.init_calc) cs.expo_visible = true;
  store& s = db::stack;
  s.gofirst();
  if (cs.alphamode) {
    cs.expo_visible = false;
    cs.displayx = s.raw("alpha");
    return;
  }
  cs.disp_expo = "";
  const std::string& x = s.raw("x");
  if (!isnumeric(x)) {
    cs.displayx = x;
    return;
  }
  if (cs.sci) {
    cs.displayx = tosci(x);
  } else if (cs.eng) {
    showeng(std::string(x));
  } else {
    showfix(s);
  }
}

void calcrefresh() {
  if (cs.power == "OFF") return;
  refresh_flag_annunciators();
  cs.ann_angle = cs.rad || cs.grad;
  cs.ann_angletext = cs.rad ? "RAD" : cs.grad ? "GRAD" : "";
  // The open side windows, in the order they are redrawn.
  struct side {
    bool& open;
    const char* opener;
  };
  const side before[] = {{cs.opentrace, "keytrace"}, {cs.openmemory, "keymem"},
                         {cs.openprogram, "keyprg"},  {cs.openstackext, "keyest"},
                         {cs.opensubs, "keysub"},     {cs.openstack, "keystk"},
                         {cs.openstk2d, "keystk2d"}};
  for (auto& w : before)
    if (w.open) plat().window(w.opener, "refresh");
  if (cs.openprogram && cs.entrandonumero != "SI") plat().window("keyprg", "focus");
  if (cs.openflags) plat().window("keyflg", "refresh");
  if (cs.openextmem) plat().window("keyextmem", "refresh");
}


void view_lower() { cs.help_lower = !cs.help_lower; }

// A stack value formatted for the execution trace.
std::string convert(const std::string& text) {
  if (!isnumeric(text)) return text;
  if (cs.sci) return tosci(text);
  if (cs.eng) return toeng(text);
  return trim(fmtfixed(trim(text), 20, cs.numdec));
}

}  // namespace zelvan

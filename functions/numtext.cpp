#include "functions/numtext.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/textutil.h"
#include "display/format.h"

namespace zelvan {

std::string exacttext(double v) {
  if (!std::isfinite(v)) return "0";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, r.ptr);
  for (char& c : s)
    if (c == 'e') c = 'E';
  // to_chars writes "1E+20"; the value texts carry no "+".
  size_t e = s.find("E+");
  if (e != std::string::npos) s.erase(e + 1, 1);
  return s;
}

bool inrange(double v) { return std::isfinite(v) && std::fabs(v) <= kmaxvalue; }

double clampvalue(double v) {
  if (std::isnan(v)) return 0;
  if (v > kmaxvalue) return kmaxvalue;
  if (v < -kmaxvalue) return -kmaxvalue;
  if (std::fabs(v) < 1e-99) return 0;
  return v;
}

std::string fixedtext(double v) { return fmtfixed(exacttext(clampvalue(v)), 20, 13); }

std::string trimmedtext(double v) { return trim(fixedtext(v)); }

std::string shorttext(double v) { return quitaceros(trimmedtext(v)); }

std::string expotext(double v, int digits) {
  v = clampvalue(v);
  if (v == 0) return "0";
  digits = digits < 1 ? 1 : digits > 15 ? 15 : digits;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*E", digits - 1, v);
  // buf: d.dddE+XX -> mantissa without trailing zeros, exponent plain.
  std::string s = buf;
  size_t e = s.find('E');
  std::string m = s.substr(0, e);
  int ex = std::atoi(s.c_str() + e + 1);
  if (m.find('.') != std::string::npos) {
    while (!m.empty() && m.back() == '0') m.pop_back();
    if (!m.empty() && m.back() == '.') m.pop_back();
  }
  return m + "E" + std::to_string(ex);
}

}  // namespace zelvan

// Numbers taken apart digit by digit: file pointers (record.character),
// bbb.eee ranges, date and time numbers. The value is rounded decimally to a
// few more decimals than are read, so 3.012 yields character 12 and
// 12.292012 day 29, never the binary value a hair below.
#pragma once

#include <string>

#include "base/textutil.h"
#include "base/numformat.h"

namespace zelvan {

struct split_number {
  bool negative = false;
  std::string whole;  // the integer part's digits, no leading zeros ("0" for none)
  std::string frac;   // exactly the decimals asked for
};

// The value of `text` rounded to `decimals` decimals and split at the point.
inline split_number split_at_point(const std::string& text, int decimals) {
  split_number p;
  std::string t = trim(format_fixed(text, 200, decimals));
  if (!t.empty() && t[0] == '-') {
    p.negative = true;
    t.erase(0, 1);
  }
  size_t dot = t.find('.');
  p.whole = t.substr(0, dot);
  p.frac = dot == std::string::npos ? "" : t.substr(dot + 1);
  while (p.whole.size() > 1 && p.whole[0] == '0') p.whole.erase(0, 1);
  if (p.whole.empty()) p.whole = "0";
  p.frac.resize(size_t(decimals), '0');
  // A value beyond every fixed width comes back in exponent form: it names
  // nothing a caller could use.
  for (char c : p.whole)
    if (c < '0' || c > '9') p.whole = "999999999";
  for (char& c : p.frac)
    if (c < '0' || c > '9') c = '0';
  if (p.negative && p.whole == "0" && p.frac.find_first_not_of('0') == std::string::npos) p.negative = false;
  return p;
}

// The leading digits as a whole number, `cap` when there are more than fit.
inline long digits_as_long(const std::string& d, long cap = 999999999) {
  if (d.size() > 9) return cap;
  long v = 0;
  for (char c : d) v = v * 10 + (c - '0');
  return v > cap ? cap : v;
}

}  // namespace zelvan

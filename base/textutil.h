// Small text helpers shared by every subsystem.
#pragma once

#include <string>
#include <string_view>

namespace zelvan {

inline std::string_view ltrim_view(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}
inline std::string_view rtrim_view(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}
inline std::string trim(std::string_view s) { return std::string(rtrim_view(ltrim_view(s))); }
inline std::string rtrim(std::string_view s) { return std::string(rtrim_view(s)); }
inline std::string ltrim(std::string_view s) { return std::string(ltrim_view(s)); }

inline std::string to_upper(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return r;
}

// The calculator's "=" on texts: the left text equals every text that begins
// with the right one (the right one "reaches" only so far).
inline bool begins_with(std::string_view text, std::string_view start) {
  return text.size() >= start.size() && text.compare(0, start.size(), start) == 0;
}

}  // namespace zelvan

namespace zelvan {

// Inside the calculator every character is one byte of Latin-1, so the
// alpha register's no-break space (code 160) counts as one character like
// the HP-41's. Texts cross to UTF-8 only at the edges: files for people,
// the script runner's output, the window.
inline std::string latin1_to_utf8(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (unsigned char c : s) {
    if (c < 0x80) {
      r += char(c);
    } else {
      r += char(0xC0 | (c >> 6));
      r += char(0x80 | (c & 0x3F));
    }
  }
  return r;
}

// Characters beyond Latin-1 become "?"; bytes that are not UTF-8 are taken
// as Latin-1 already.
inline std::string utf8_to_latin1(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = s[i];
    if (c < 0x80) { r += char(c); continue; }
    int len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    bool ok = len > 0 && i + len <= s.size();
    for (int k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    if (!ok) { r += char(c); continue; }
    unsigned cp = c & (0xFF >> (len + 1));
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    r += cp < 0x100 ? char(cp) : '?';
    i += len - 1;
  }
  return r;
}

}  // namespace zelvan

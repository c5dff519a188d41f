/*
 * Rewrites calculator bytes and UTF-8 text so that control bytes show as hex, and reads listing
 * text back into bytes. The two printable functions write lower-case \xNN for display and have no
 * reverse here. The listing pair uses \HH, and both sides ask hexpair whether a backslash starts
 * an escape, so they must keep agreeing on it.
 */
#include "interchange/bytetext.h"

#include "base/textutil.h"

namespace zelvan {

namespace {

const char kuphex[] = "0123456789ABCDEF";
const char klowhex[] = "0123456789abcdef";

void hexbyte(std::string& r, unsigned char c, const char* prefix, const char* digits) {
  r += prefix;
  r += digits[c >> 4];
  r += digits[c & 15];
}

int hexvalue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The index may lie past the end, so a backslash that closes the text has no pair.
bool hexpair(std::string_view s, size_t at) {
  return at + 1 < s.size() && hexvalue(s[at]) >= 0 && hexvalue(s[at + 1]) >= 0;
}

bool controlbyte(unsigned char c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0); }

}  // namespace

std::string printable_utf8(std::string_view t) {
  std::string r;
  r.reserve(t.size());
  for (size_t i = 0; i < t.size(); ++i) {
    unsigned char c = t[i];
    if (c < 0x20 || c == 0x7f) { hexbyte(r, c, "\\x", klowhex); continue; }
    if (c < 0x80) { r += char(c); continue; }
    // A whole UTF-8 sequence passes, unless it is a C1 control, which some
    // terminals obey as they do ESC.
    int len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    // Leads C0 and C1 could only start overlong forms, and F5 upwards lies beyond Unicode.
    bool ok = len > 0 && i + len <= t.size() && c >= 0xC2 && c <= 0xF4;
    for (int k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(t[i + k]) & 0xC0) == 0x80;
    if (ok && c == 0xC2 && static_cast<unsigned char>(t[i + 1]) < 0xA0) ok = false;
    // Only this one byte is escaped and the next is judged afresh: C2 85 comes out as \xc2\x85.
    if (!ok) { hexbyte(r, c, "\\x", klowhex); continue; }
    r.append(t.substr(i, size_t(len)));
    i += size_t(len) - 1;
  }
  return r;
}

std::string printable_latin1(std::string_view t) {
  std::string r;
  r.reserve(t.size());
  for (unsigned char c : t) {
    if (controlbyte(c)) {
      hexbyte(r, c, "\\x", klowhex);
    } else if (c < 0x80) {
      r += char(c);
    } else {
      // Latin-1 codes equal Unicode code points, so two bytes are enough: E9 becomes C3 A9.
      r += char(0xC0 | (c >> 6));
      r += char(0x80 | (c & 0x3F));
    }
  }
  return r;
}

std::string listing_escape(std::string_view t) {
  std::string r;
  r.reserve(t.size());
  for (size_t i = 0; i < t.size(); ++i) {
    unsigned char c = t[i];
    if (c == 0xA0) r += ' ';
    else if (c < 0x20 || c >= 0x7F || c == '"' || (c == '\\' && hexpair(t, i + 1))) hexbyte(r, c, "\\", kuphex);
    else r += char(c);
  }
  return r;
}

std::string listing_unescape(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  size_t from = 0;
  // Converts the stretch since the last escape in one piece, so no UTF-8 sequence is split;
  // escaped bytes are already Latin-1 and skip this conversion.
  auto plain = [&](size_t to) {
    r += utf8_to_latin1(s.substr(from, to - from));
  };
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || !hexpair(s, i + 1)) continue;
    plain(i);
    r += char(hexvalue(s[i + 1]) << 4 | hexvalue(s[i + 2]));
    i += 2;
    from = i + 1;
  }
  plain(s.size());
  // The calculator holds a keyed blank as 160; an escaped blank is the
  // same blank.
  for (char& c : r)
    if (c == ' ') c = '\xA0';
  return r;
}

}  // namespace zelvan

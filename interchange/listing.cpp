// Reading and writing program listings, and the import, export and paste
// of whole programs.
//
// Every mnemonic is looked up in the command table itself; what this file
// adds is only how people spell those names (Unicode arrows and signs, the
// HP-41's sigma, lower case, step numbers and label marks around them).
#include "interchange/listing.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unordered_map>

#include "state/calcstate.h"
#include "base/host.h"
#include "state/instance.h"
#include "store/stores.h"
#include "base/textfiles.h"
#include "base/textutil.h"
#include "view/display.h"
#include "operations/registers.h"
#include "state/programmemory.h"
#include "program/progfiles.h"
#include "interchange/bytetext.h"
#include "interchange/rawfile.h"
#include "input/xeq.h"

namespace zelvan {

namespace {

constexpr size_t klinewidth = 48;  // the template store's step field
constexpr size_t kmaxfile = 16u << 20;

// --- the names --------------------------------------------------------------

const std::unordered_map<std::string, const command_row*>& names() {
  static const auto m = [] {
    std::unordered_map<std::string, const command_row*> r;
    for (const command_row& row : command_table()) r.emplace(row.name, &row);
    return r;
  }();
  return m;
}

const command_row* findname(const std::string& upname) {
  auto it = names().find(upname);
  return it == names().end() ? nullptr : it->second;
}

bool islabelword(std::string_view w) { return w == "LBL" || w == "GTO" || w == "XEQ"; }

// How listings spell the names of the command table. Applied outside quotes
// only; longer spellings first where one begins another.
struct spelling {
  const char* from;
  const char* to;
};
const spelling kspellings[] = {
    {"\xE2\x88\x9AX", "SQRT"},  // √X
    {"\xE2\x88\x9Ax", "SQRT"},
    {"R\xE2\x86\x93", "RDN"},   // R↓
    {"\xE2\x86\x91", "^"},      // ↑
    {"\xE2\x87\x84", "<>"},     // ⇄
    {"\xE2\x87\x86", "<>"},     // ⇆
    {"\xE2\x86\x94", "<>"},     // ↔
    {"\xE2\x89\xA0", "#"},      // ≠
    {"\xE2\x89\xA4", "<="},     // ≤
    {"\xE2\x89\xA5", ">="},     // ≥
    {"\xC3\x97", "*"},          // ×
    {"\xE2\x9C\x95", "*"},      // ✕
    {"\xE2\x9C\x96", "*"},      // ✖
    {"\xE2\x88\x97", "*"},      // ∗
    {"\xE2\x8B\x85", "*"},      // ⋅
    {"\xC2\xB7", "*"},          // ·
    {"\xC3\xB7", "/"},          // ÷
    {"\xE2\x88\x95", "/"},      // ∕
    {"\xE2\x88\x92", "-"},      // −
    {"\xE2\x80\x93", "-"},      // –
    {"\xCE\xA3", "S"},          // Σ
    {"\xE2\x88\x91", "S"},      // ∑
    {"\xCB\xA3", "^X"},         // ˣ
    {"\xC2\xB2", "^2"},         // ²
    {"\xE2\x86\x92", "-"},      // →
    {"->", "-"},
    {"\xCF\x80", "PI"},         // π
    {"\xE1\xB4\x87", "E"},      // ᴇ
    {"\xC2\xA0", " "},          // no-break space
    {"\t", " "},
};

std::string respell(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    bool done = false;
    if (static_cast<unsigned char>(s[i]) >= 0x80 || s[i] == '-' || s[i] == '\t' || s[i] == 'R') {
      for (const spelling& sp : kspellings) {
        std::string_view f = sp.from;
        if (s.compare(i, f.size(), f) == 0) {
          r += sp.to;
          i += f.size();
          done = true;
          break;
        }
      }
    }
    if (!done) r += s[i++];
  }
  return r;
}

bool isblank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimblanks(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && (isblank(s[a]) || s[a] == '\r')) ++a;
  while (b > a && (isblank(s[b - 1]) || s[b - 1] == '\r')) --b;
  return s.substr(a, b - a);
}

// A text between quotes, from UTF-8: blanks become the calculator's
// no-break space, as keying them does. A listing also writes bytes as \HH;
// a step of program memory holds its bytes as they are.
std::string quotedtext(std::string_view utf8, bool escapes) {
  if (escapes) return listing_unescape(utf8);
  std::string t = utf8_to_latin1(utf8);
  for (char& c : t)
    if (c == ' ') c = '\xA0';
  return t;
}

// --- numbers ----------------------------------------------------------------

// A number step as printed ("1.5", "-2", "1 E3", "E-3", "." or "E" alone)
// in the form keying it records ("0.", "1E-3", "1").
bool readnumber(std::string_view s, std::string& out) {
  size_t i = 0, n = s.size();
  bool neg = false;
  if (i < n && s[i] == '-') {
    neg = true;
    ++i;
  }
  std::string mant;
  bool dot = false;
  while (i < n && ((s[i] >= '0' && s[i] <= '9') || (s[i] == '.' && !dot))) {
    if (s[i] == '.') dot = true;
    mant += s[i++];
  }
  size_t j = i;
  while (j < n && s[j] == ' ') ++j;
  bool hasexp = false;
  std::string exp;
  bool eneg = false;
  if (j < n && (s[j] == 'E' || s[j] == 'e')) {
    hasexp = true;
    i = j + 1;
    while (i < n && s[i] == ' ') ++i;
    if (i < n && (s[i] == '-' || s[i] == '+')) eneg = s[i++] == '-';
    while (i < n && s[i] >= '0' && s[i] <= '9') exp += s[i++];
  }
  if (i != n || (mant.empty() && !hasexp)) return false;
  if (mant.empty()) mant = "1";
  if (mant[0] == '.') mant.insert(0, "0");
  out = (neg ? "-" : "") + mant;
  if (!exp.empty()) out += "E" + std::string(eneg ? "-" : "") + exp;
  return true;
}

// --- parameters ---------------------------------------------------------------

constexpr std::string_view kstack = "XYZTLMNOP";

bool alldigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// n digits, the leading zeros beyond them dropped; false when the value
// needs more.
bool paddigits(std::string_view d, size_t width, std::string& out) {
  while (d.size() > width && d[0] == '0') d.remove_prefix(1);
  if (d.size() > width) return false;
  out = std::string(width - d.size(), '0') + std::string(d);
  return true;
}

std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> w;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    size_t a = i;
    while (i < s.size() && s[i] != ' ') ++i;
    if (i > a) w.push_back(s.substr(a, i - a));
  }
  return w;
}

// IND, ST and the address of a parameter function ("05", "IND 12", "ST X",
// "IND ST Z"), in the widths its prompt has.
bool readaddress(std::string_view rest, int width, bool& ind, std::string& arg, std::string& why) {
  auto w = words(rest);
  size_t i = 0;
  ind = false;
  if (i < w.size() && to_upper(w[i]) == "IND") {
    ind = true;
    ++i;
  }
  if (i + 1 < w.size() && to_upper(w[i]) == "ST") ++i;
  if (i + 1 != w.size()) {
    why = i >= w.size() ? "the parameter is missing" : "too much after the parameter";
    return false;
  }
  std::string a = to_upper(w[i]);
  if (a.size() == 1 && kstack.find(a[0]) != std::string_view::npos && (ind || width >= 2)) {
    arg = a;
    return true;
  }
  size_t need = ind ? std::max(2, width) : size_t(width);
  size_t dot = a.find('.');
  // A column of the two-dimensional registers: «STO 05.03».
  if (dot != std::string::npos && width == 2 && !ind && alldigits(a.substr(0, dot)) &&
      alldigits(a.substr(dot + 1)) && a.size() - dot - 1 <= 2) {
    std::string row;
    if (!paddigits(a.substr(0, dot), 2, row)) {
      why = "the parameter is out of range";
      return false;
    }
    arg = row + a.substr(dot);
    return true;
  }
  if (!alldigits(a)) {
    why = "the parameter is not a number or a stack register";
    return false;
  }
  if (!paddigits(a, need, arg)) {
    why = "the parameter is out of range";
    return false;
  }
  return true;
}

bool islocal(std::string_view s) {
  return s.size() == 1 && std::string_view("ABCDEFGHIJabcde").find(s[0]) != std::string_view::npos;
}

// The text between a pair of quotes at the start of s, up to the last quote.
bool readquoted(std::string_view s, std::string& text, bool escapes) {
  char q = s[0];
  size_t e = s.rfind(q);
  if (e == 0) return false;
  if (!trimblanks(s.substr(e + 1)).empty()) return false;
  text = quotedtext(s.substr(1, e - 1), escapes);
  return true;
}

// The label of LBL, GTO or XEQ: two digits, a local letter, a name with or
// without quotes; GTO and XEQ also IND and an address.
bool readlabel(stepparts& p, std::string_view rest, bool frommemory, std::string& why) {
  rest = trimblanks(rest);
  if (rest.empty()) {
    why = "the label is missing";
    return false;
  }
  if (rest[0] == '"' || rest[0] == '\'') {
    if (!readquoted(rest, p.text, !frommemory) || p.text.empty()) {
      why = "the label name has no closing quote";
      return false;
    }
    p.labelform = 'g';
    return true;
  }
  auto w = words(rest);
  if (p.k != stepparts::kind::label && to_upper(w[0]) == "IND") {
    p.ind = true;
    return readaddress(rest, 2, p.ind, p.arg, why);
  }
  if (alldigits(rest)) {
    if (!paddigits(rest, 2, p.arg)) {
      why = "labels go from 00 to 99";
      return false;
    }
    p.labelform = 'n';
    return true;
  }
  if (islocal(rest)) {
    p.arg = std::string(rest);
    p.labelform = 'l';
    return true;
  }
  p.text = quotedtext(rest, !frommemory);
  p.labelform = 'g';
  return true;
}

// A name and what follows it.
bool readmnemonic(std::string_view body, stepparts& p, bool frommemory, std::string& why) {
  std::string s = respell(body);
  std::string_view v = trimblanks(s);
  // The name ends at a blank or at the quote of a label name («LBL"A"»).
  size_t e = 0;
  while (e < v.size() && v[e] != ' ' && v[e] != '"' && v[e] != '\'') ++e;
  std::string name = to_upper(v.substr(0, e));
  std::string_view rest = trimblanks(v.substr(e));
  const command_row* row = findname(name);
  if (!row && name.size() > 1 && name[0] == '-') {
    // "->HMS", "→HR": the arrow in front of a conversion.
    if ((row = findname(name.substr(1)))) name.erase(0, 1);
  }
  if (!row && !islabelword(name)) {
    // A name written in two words ("LAST X").
    auto w = words(rest);
    if (!w.empty() && (row = findname(name + to_upper(w[0])))) {
      name += to_upper(w[0]);
      rest = trimblanks(rest.substr(rest.find(w[0]) + w[0].size()));
    }
  }
  if (!row && !islabelword(name) && rest.empty() && name.size() >= 3) {
    // The parameter written against the name («STO05», «FIX4», «LBL01»).
    for (size_t k = name.size() - 1; k >= 2 && !row; --k) {
      if (!alldigits(name.substr(k))) break;
      const command_row* r = findname(name.substr(0, k));
      if ((r && r->parameter_digits > 0) || islabelword(name.substr(0, k))) {
        rest = v.substr(k);
        name.resize(k);
        row = r;
      }
    }
  }
  if (name == "END") {
    if (!rest.empty()) {
      why = "END takes nothing";
      return false;
    }
    p.k = stepparts::kind::end;
    return true;
  }
  if (islabelword(name)) {
    p.k = name == "LBL" ? stepparts::kind::label : name == "GTO" ? stepparts::kind::gto : stepparts::kind::xeq;
    // The label keeps its case and its spelling: «LBL a» is not «LBL A».
    std::string_view orig = trimblanks(body);
    size_t skip = 0;
    while (skip < orig.size() && orig[skip] != ' ' && orig[skip] != '\t' && orig[skip] != '"' &&
           orig[skip] != '\'')
      ++skip;
    std::string_view labeltext = to_upper(orig.substr(0, skip)) == name ? orig.substr(skip) : rest;
    if (!readlabel(p, labeltext, frommemory, why)) return false;
    // XEQ of a function's name is the function, as keying it records.
    if (p.k == stepparts::kind::xeq && p.labelform == 'g' && !frommemory) {
      const command_row* f = find_xeq_name(p.text);
      if (f && f->parameter_digits == 0) {
        p = stepparts{};
        p.k = stepparts::kind::func;
        p.row = f;
      }
    }
    return true;
  }
  if (!row) {
    why = "no such function";
    return false;
  }
  p.row = row;
  if (row->parameter_digits == 0) {
    if (!rest.empty()) {
      why = std::string(row->name) + " takes no parameter";
      return false;
    }
    p.k = stepparts::kind::func;
    return true;
  }
  p.k = stepparts::kind::param;
  return readaddress(rest, row->parameter_digits, p.ind, p.arg, why);
}

// The text steps: quoted texts and the ways listings mark an append.
// Returns 0 when s is no text step, 1 when it is one, -1 for a malformed one.
int readtext(std::string_view s, stepparts& p, bool frommemory, std::string& why) {
  static const char* const kbars[] = {"\xE2\x94\x9C", "\xE2\x8A\xA6", "\xE2\x8A\xA2"};  // ├ ⊦ ⊢
  auto appendof = [&](std::string_view rest) {
    if (rest.empty() || (rest[0] != '"' && rest[0] != '\'') || !readquoted(rest, p.text, !frommemory)) {
      why = "the text has no closing quote";
      return -1;
    }
    p.k = stepparts::kind::append;
    return 1;
  };
  for (const char* b : kbars)
    if (begins_with(s, b)) return appendof(trimblanks(s.substr(std::string_view(b).size())));
  if (begins_with(s, ">\"") || begins_with(s, "->\"") || begins_with(s, ">-\"") || begins_with(s, "->'") || begins_with(s, ">-'"))
    return appendof(s.substr(s[1] == '"' ? 1 : 2));
  if (frommemory && (begins_with(s, "->") || begins_with(s, ">-"))) {
    p.k = stepparts::kind::append;
    p.text = utf8_to_latin1(s.substr(2, 15));
    return 1;
  }
  if (begins_with(s, ">-")) {
    p.k = stepparts::kind::append;
    p.text = quotedtext(s.substr(2), true);
    return 1;
  }
  if (frommemory && s[0] == '^') {
    p.k = stepparts::kind::text;
    p.text = quotedtext(rtrim_view(s.substr(1, 15)), false);
    return 1;
  }
  if (s[0] != '"' && s[0] != '\'') return 0;
  size_t e = s.rfind(s[0]);
  if (e == 0 || !trimblanks(s.substr(e + 1)).empty()) {
    why = "the text has no closing quote";
    return -1;
  }
  std::string_view inner = s.substr(1, e - 1);
  p.k = stepparts::kind::text;
  for (const char* b : kbars)
    if (begins_with(inner, b)) {
      p.k = stepparts::kind::append;
      inner.remove_prefix(std::string_view(b).size());
      break;
    }
  if (p.k == stepparts::kind::text && s[0] == '"' && begins_with(inner, "|")) {
    // Zelvan's own append step is «"|ABC"»; listings write «"|-ABC"».
    p.k = stepparts::kind::append;
    inner.remove_prefix(begins_with(inner, "|-") && !frommemory ? 2 : 1);
  }
  p.text = quotedtext(inner, !frommemory);
  return 1;
}

bool readbody(std::string_view body, stepparts& p, bool frommemory, std::string& why) {
  p = stepparts{};
  // The label mark of printed listings: «♦LBL», «*LBL».
  for (std::string_view mark : {std::string_view("\xE2\x99\xA6"), std::string_view("\xE2\x97\x86"),
                                std::string_view("*")}) {
    if (begins_with(body, mark)) {
      std::string_view after = trimblanks(body.substr(mark.size()));
      if (to_upper(after.substr(0, 3)) == "LBL") body = after;
    }
  }
  int t = readtext(body, p, frommemory, why);
  if (t != 0) return t > 0;
  std::string respelled = respell(body);
  std::string num;
  if (readnumber(trimblanks(respelled), num)) {
    p.k = stepparts::kind::number;
    p.text = num;
    return true;
  }
  return readmnemonic(body, p, frommemory, why);
}

// Where a comment starts (";" or "//" outside double quotes), or npos.
size_t commentstart(std::string_view s) {
  bool inq = false;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '"') inq = !inq;
    if (inq) continue;
    if (s[i] == ';' || (s[i] == '/' && i + 1 < s.size() && s[i + 1] == '/')) return i;
  }
  return std::string_view::npos;
}

// A step as a listing shows it: the step text, ASCII, blanks as blanks,
// other bytes of texts and names as \HH.
std::string listingform(const stepparts& p) {
  switch (p.k) {
    case stepparts::kind::text:
      if (begins_with(p.text, "|")) return "'" + listing_escape(p.text) + "'";
      return "\"" + listing_escape(p.text) + "\"";
    case stepparts::kind::append: return ">\"" + listing_escape(p.text) + "\"";
    case stepparts::kind::label:
    case stepparts::kind::gto:
    case stepparts::kind::xeq:
      if (!p.ind && p.labelform == 'g') {
        const char* word = p.k == stepparts::kind::label ? "LBL \"" : p.k == stepparts::kind::gto ? "GTO \"" : "XEQ \"";
        return word + listing_escape(p.text) + "\"";
      }
      return steptextof(p);
    default: return steptextof(p);
  }
}

// The shared file routines, with the sentences this module shows.
bool readfile(const std::string& path, std::string& data, std::string& err) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    err = printable_utf8(path) + " is a folder, not a file";
    return false;
  }
  auto size = std::filesystem::file_size(path, ec);
  if (!ec && size > kmaxfile) {
    err = printable_utf8(path) + " is too large for a program";
    return false;
  }
  std::string why;
  if (!readwholefile(path, data, why, kmaxfile)) {
    err = "Cannot read " + printable_utf8(path);
    return false;
  }
  return true;
}

bool writefile(const std::string& path, const std::string& data, std::string& err) {
  std::string why;
  if (!writewholefile(path, data, why)) {
    err = "Cannot write " + printable_utf8(path);
    return false;
  }
  return true;
}

// The file's name as messages show it.
std::string filename(const std::string& path) {
  return printable_utf8(std::filesystem::path(path).filename().string());
}

std::string lower_extension(const std::string& path) {
  std::string e = std::filesystem::path(path).extension().string();
  for (char& c : e)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return e;
}

bool validutf8text(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = s[i];
    if (c < 0x20 && c != '\n' && c != '\r' && c != '\t' && c != 0x1A) return false;
    if (c < 0x80) continue;
    int len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    for (int k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += len - 1;
  }
  return true;
}

std::string stepcountword(size_t n) { return std::to_string(n) + (n == 1 ? " step" : " steps"); }

std::string hexbyte(unsigned char c) {
  char buf[4];
  std::snprintf(buf, sizeof buf, "%02X", c);
  return buf;
}

// What the import says of a .raw file that is not whole or not sound.
std::string rawframenote(const rawframe& f) {
  if (f.cut_short)
    return "; the file ends inside a program after step " + std::to_string(f.steps_read) +
           " and may be cut short (END added)";
  if (f.check == rawframe::checksum::differs)
    return "; warning: the checksum byte is " + hexbyte(f.found) + " but the program bytes add up to " +
           hexbyte(f.expected) + ", so the file may be damaged";
  return "";
}

}  // namespace

std::string steptextof(const stepparts& p) {
  using K = stepparts::kind;
  switch (p.k) {
    case K::number: return p.text;
    // A text that begins with the bar would read as an append between
    // double quotes; single quotes keep it a text.
    case K::text: return begins_with(p.text, "|") ? "'" + p.text + "'" : "\"" + p.text + "\"";
    case K::append: return "\"|" + p.text + "\"";
    case K::func: return p.row->name;
    case K::param: return std::string(p.row->name) + " " + (p.ind ? "IND " : "") + p.arg;
    case K::end: return "END";
    case K::label:
    case K::gto:
    case K::xeq: {
      std::string w = p.k == K::label ? "LBL " : p.k == K::gto ? "GTO " : "XEQ ";
      if (p.ind) return w + "IND " + p.arg;
      if (p.labelform == 'g') return w + "\"" + p.text + "\"";
      return w + p.arg;
    }
  }
  return "";
}

bool readlistingline(std::string_view line, stepparts& p, bool& none, bool& endmark, std::string& why) {
  none = endmark = false;
  size_t c = commentstart(line);
  std::string_view s = trimblanks(line.substr(0, c));
  if (s.empty()) {
    none = true;
    return true;
  }
  // An optional step number in front: digits with a blank or tab after
  // them, or against the step when the whole is no step by itself
  // («01LBL "A"», but «1/X» and «10^X» stay whole).
  size_t k = 0;
  while (k < s.size() && s[k] >= '0' && s[k] <= '9') ++k;
  std::string_view body = s;
  if (k > 0 && k < s.size()) {
    if (isblank(s[k])) {
      body = trimblanks(s.substr(k));
    } else {
      std::string w;
      if (!readbody(s, p, false, w)) {
        for (size_t j = k; j >= 1; --j)
          if (readbody(s.substr(j), p, false, w)) {
            body = s.substr(j);
            break;
          }
      }
    }
  }
  if (trimblanks(body) == ".END." || to_upper(trimblanks(body)) == ".END.") {
    p = stepparts{};
    p.k = stepparts::kind::end;
    endmark = true;
    return true;
  }
  return readbody(body, p, false, why);
}

bool splitstep(std::string_view step, stepparts& p) {
  std::string u = latin1_to_utf8(trimblanks(step));
  if (u.empty()) return false;
  std::string why;
  return readbody(u, p, true, why);
}

bool readlisting(std::string_view text, std::vector<std::string>& steps, std::string& err) {
  steps.clear();
  if (begins_with(text, "\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<std::string> out;
  out.reserve(text.size() / 8);
  size_t pos = 0;
  int lineno = 0;
  stepparts p;
  while (pos < text.size()) {
    size_t q = text.find('\n', pos);
    std::string_view line = text.substr(pos, q == std::string_view::npos ? std::string_view::npos : q - pos);
    pos = q == std::string_view::npos ? text.size() : q + 1;
    ++lineno;
    if (line == "\x1A" && pos >= text.size()) break;
    bool none, endmark;
    std::string why;
    if (!readlistingline(line, p, none, endmark, why)) {
      std::string shown(trimblanks(line));
      if (shown.size() > 60) shown = shown.substr(0, 57) + "...";
      err = "Line " + std::to_string(lineno) + ": cannot read \"" + printable_utf8(shown) + "\" (" + why + ")";
      return false;
    }
    if (none) continue;
    std::string st = steptextof(p);
    if (st.size() > klinewidth) {
      err = "Line " + std::to_string(lineno) + ": the step is longer than " + std::to_string(klinewidth) +
            " characters";
      return false;
    }
    out.push_back(std::move(st));
  }
  steps = std::move(out);
  return true;
}

std::string writelisting(const std::vector<std::string>& steps) {
  std::string out;
  out.reserve(steps.size() * 12);
  stepparts p;
  // Each program is numbered from 01, as the calculator shows it.
  int number = 0;
  for (size_t i = 0; i < steps.size(); ++i) {
    out += stepnumber(++number);
    out += ' ';
    if (isendstep(steps[i])) number = 0;
    if (splitstep(steps[i], p))
      out += listingform(p);
    else
      out += listing_escape(trim(steps[i]));
    out += '\n';
  }
  // A listing is a whole HP-41 program, which ends with END.
  if (steps.empty() || trim(steps.back()) != "END") out += stepnumber(number + 1) + " END\n";
  return out;
}

std::vector<std::string> programsteps() {
  std::vector<std::string> r;
  int n = stepcount();
  r.reserve(size_t(n));
  for (int k = 1; k <= n; ++k) r.push_back(trim(steplinetext(k)));
  return r;
}

fileformat formatof(const std::string& path, std::string_view content) {
  std::string e = lower_extension(path);
  if (e == ".raw") return fileformat::raw;
  if (e == ".txt" || e == ".lst" || e == ".41") return fileformat::listing;
  return validutf8text(content) ? fileformat::listing : fileformat::raw;
}

bool importprogram(const std::string& path, std::string& msg) {
  if (refusedwithinstances()) {
    msg = "Option is not available with instances > 1";
    return false;
  }
  std::string data, err;
  if (!readfile(path, data, err)) {
    msg = err + "; nothing loaded";
    return false;
  }
  std::vector<std::string> steps;
  rawframe frame;
  bool ok = formatof(path, data) == fileformat::raw ? readrawfile(data, steps, frame, err) : readlisting(data, steps, err);
  if (!ok) {
    msg = filename(path) + ": " + err + "; nothing loaded";
    return false;
  }
  if (steps.empty()) {
    msg = filename(path) + " holds no program steps; nothing loaded";
    return false;
  }
  // The instance test is above, with the import's own message.
  if (loadsteps(steps, false, err) != loadresult::loaded) {
    msg = "Program memory cannot be replaced (" + err + "); nothing loaded";
    return false;
  }
  // Return addresses into the old program would lead anywhere in the new one.
  clear_return_stack();
  showdisplay();
  msg = stepcountword(steps.size()) + " imported from " + filename(path) + rawframenote(frame);
  // HP-41 programs use ISG counters as indirect pointers; with record 35 at
  // 1 their fractions would name columns instead.
  if (fractions_name_columns() &&
      std::any_of(steps.begin(), steps.end(), [](const std::string& s) { return s.find("IND ") != std::string::npos; }))
    msg += "; it has IND steps, whose fractional addresses name columns while configuration record 35 is 1";
  return true;
}

bool exportprogram(const std::string& path, std::string& msg) {
  std::vector<std::string> steps = programsteps();
  if (steps.empty()) {
    msg = "Program memory is empty; nothing exported";
    return false;
  }
  std::string data, err;
  if (lower_extension(path) == ".raw") {
    if (!writerawfile(steps, data, err)) {
      msg = err + "; nothing exported";
      return false;
    }
  } else {
    data = writelisting(steps);
  }
  if (!writefile(path, data, err)) {
    msg = err;
    return false;
  }
  msg = stepcountword(steps.size()) + " exported to " + filename(path);
  return true;
}

bool pastelisting(std::string_view text, std::string& msg) {
  std::vector<std::string> steps;
  std::string err;
  if (!readlisting(text, steps, err)) {
    msg = err + "; nothing pasted";
    return false;
  }
  if (steps.empty()) {
    msg = "The clipboard holds no program steps";
    return false;
  }
  store& t = db::program;
  int li = t.fieldindex("line"), si = t.fieldindex("step");
  int k = pointerstep();
  int n = t.record_count();
  int m = int(steps.size());
  for (int i = 0; i < m; ++i) {
    t.appendblank();
    t.set_number(si, double(n + 1 + i));
  }
  for (int r = n; r > k; --r) t.set_in(r + m, li, t.raw_in(r, li));
  for (int i = 0; i < m; ++i) t.set_in(k + 1 + i, li, steps[size_t(i)]);
  t.go(k + m);
  progchanged();
  showdisplay();
  msg = stepcountword(steps.size()) + " pasted";
  return true;
}

}  // namespace zelvan

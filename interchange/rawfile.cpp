// The HP-41 byte codes of user programs.
//
// Row by row of the HP-41 byte table: 00 null; 01-0F LBL 00-14; 10-1C the
// digits, point, EEX and sign of number lines; 1D/1E GTO/XEQ of an alpha
// label; 20-2F RCL 00-15; 30-3F STO 00-15; 40-8F the one-byte functions;
// 90-9F and A8-AD the parameter functions with a postfix byte; A0-A7 XROM
// (module functions, two bytes); AE GTO/XEQ IND; B1-BF the two-byte GTO
// 00-14; C0-CD global labels and END with their chain bytes; CE X<>; CF
// LBL with a postfix; D0-DF three-byte GTO; E0-EF three-byte XEQ; F0-FF
// text strings. Postfix bytes: 00-63 the numbers 00-99, 66-6F the local
// labels A-J, 70-78 the stack registers T Z Y X L M N O P, 7B-7F the local
// labels a-e; bit 7 set means IND.
#include "interchange/rawfile.h"

#include <cstdio>
#include <unordered_map>

#include "base/textutil.h"
#include "interchange/bytetext.h"
#include "interchange/listing.h"

namespace zelvan {

namespace {

using step_kind = stepparts::kind;

// One code of a single byte and its function name. In the table below a code may stand under more
// than one name.
struct onebyte {
  unsigned char code;
  const char* name;
};
const onebyte konebyte[] = {
    {0x40, "+"},      {0x41, "-"},     {0x42, "*"},      {0x43, "/"},     {0x44, "X<Y?"},
    {0x45, "X>Y?"},   {0x46, "X<=Y?"}, {0x47, "S+"},     {0x48, "S-"},    {0x49, "HMS+"},
    {0x4A, "HMS-"},   {0x4B, "MOD"},   {0x4C, "%"},      {0x4D, "%CH"},   {0x4E, "P-R"},
    {0x4F, "R-P"},    {0x50, "LN"},    {0x51, "X^2"},    {0x52, "SQRT"},  {0x53, "Y^X"},
    {0x54, "CHS"},    {0x55, "E^X"},   {0x56, "LOG"},    {0x57, "10^X"},  {0x58, "E^X-1"},
    {0x59, "SIN"},    {0x5A, "COS"},   {0x5B, "TAN"},    {0x5C, "ASIN"},  {0x5D, "ACOS"},
    {0x5E, "ATAN"},   {0x5F, "DEC"},   {0x60, "1/X"},    {0x61, "ABS"},   {0x62, "FACT"},
    {0x63, "X#0?"},   {0x64, "X>0?"},  {0x65, "LN1+X"},  {0x66, "X<0?"},  {0x67, "X=0?"},
    {0x68, "INT"},    {0x69, "FRC"},   {0x6A, "D-R"},    {0x6B, "R-D"},   {0x6C, "HMS"},
    {0x6D, "HR"},     {0x6E, "RND"},   {0x6F, "OCT"},    {0x70, "CLS"},   {0x71, "X<>Y"},
    {0x72, "PI"},     {0x73, "CLST"},  {0x74, "R^"},     {0x75, "RDN"},   {0x76, "LASTX"},
    {0x77, "CLX"},    {0x78, "X=Y?"},  {0x79, "X#Y?"},   {0x7A, "SIGN"},  {0x7B, "X<=0?"},
    {0x7C, "MEAN"},   {0x7D, "SDEV"},  {0x7E, "AVIEW"},  {0x7F, "CLD"},   {0x80, "DEG"},
    {0x81, "RAD"},    {0x82, "GRAD"},  {0x83, "ENTER^"}, {0x84, "STOP"},  {0x85, "RTN"},
    {0x86, "BEEP"},   {0x87, "CLA"},   {0x88, "ASHF"},   {0x89, "PSE"},   {0x8A, "CLRG"},
    {0x8B, "AOFF"},   {0x8C, "AON"},   {0x8D, "OFF"},    {0x8E, "PROMPT"}, {0x8F, "ADV"},
    // Other names of the same functions, written but never read back.
    {0x83, "ENTER"},  {0x74, "RUP"},
};

struct parameter_function {
  unsigned char code;
  const char* name;
};
const parameter_function kparameter_functions[] = {
    {0x90, "RCL"},  {0x91, "STO"},  {0x92, "ST+"},  {0x93, "ST-"},  {0x94, "ST*"},  {0x95, "ST/"},
    {0x96, "ISG"},  {0x97, "DSE"},  {0x98, "VIEW"}, {0x99, "SREG"}, {0x9A, "ASTO"}, {0x9B, "ARCL"},
    {0x9C, "FIX"},  {0x9D, "SCI"},  {0x9E, "ENG"},  {0x9F, "TONE"}, {0xA8, "SF"},   {0xA9, "CF"},
    {0xAA, "FS?C"}, {0xAB, "FC?C"}, {0xAC, "FS?"},  {0xAD, "FC?"},  {0xCE, "X<>"},
};

// XROM numbers of the module functions Zelvan has: the X-Functions
// (with the HP-41CX's additions) are module 25, the Time module 26, the
// printer 29.
struct xrom_function {
  // The module number must stay within 31 and the function number within 63, or the two would run
  // into each other's bits in xromword.
  int module, fn;
  const char* name;
};
const xrom_function kxrom[] = {
    {25, 1, "ALENG"},    {25, 2, "ANUM"},     {25, 3, "APPCHR"},  {25, 4, "APPREC"},
    {25, 5, "ARCLREC"},  {25, 6, "AROT"},     {25, 7, "ATOX"},    {25, 8, "CLFL"},
    {25, 9, "CLKEYS"},   {25, 10, "CRFLAS"},  {25, 11, "CRFLD"},  {25, 12, "DELCHR"},
    {25, 13, "DELREC"},  {25, 17, "GETKEY"},  {25, 18, "GETP"},   {25, 19, "GETR"},
    {25, 20, "GETREC"},  {25, 21, "GETRX"},   {25, 22, "GETSUB"}, {25, 23, "GETX"},
    {25, 24, "INSCHR"},  {25, 25, "INSREC"},  {25, 26, "PASN"},   {25, 28, "POSA"},
    {25, 29, "POSFL"},   {25, 30, "PSIZE"},   {25, 31, "PURFL"},  {25, 33, "RCLPT"},
    {25, 34, "RCLPTA"},  {25, 35, "REGMOVE"}, {25, 36, "REGSWAP"}, {25, 38, "SAVEP"},
    {25, 39, "SAVER"},   {25, 40, "SAVERX"},  {25, 41, "SAVEX"},  {25, 42, "SEEKPT"},
    {25, 43, "SEEKPTA"}, {25, 44, "SIZE?"},   {25, 46, "X<>F"},   {25, 47, "XTOA"},
    {25, 50, "CLRGX"},   {25, 55, "RESZFL"},  {25, 56, "SREG?"},  {25, 57, "X=NN?"},
    {25, 58, "X#NN?"},   {25, 59, "X<NN?"},   {25, 60, "X<=NN?"}, {25, 61, "X>NN?"},
    {25, 62, "X>=NN?"},
    // The X-Functions' and the Time module's functions added since.
    {25, 14, "EMDIR"},   {25, 15, "FLSIZE"},  {25, 16, "GETAS"},   {25, 27, "PCLPS"},
    {25, 32, "RCLFLAG"}, {25, 37, "SAVEAS"},  {25, 45, "STOFLAG"}, {25, 49, "ASROOM"},
    {25, 51, "ED"},      {25, 52, "EMDIRX"},  {25, 53, "EMROOM"},  {25, 54, "GETKEYX"},
    {26, 2, "ALMCAT"},   {26, 3, "ALMNOW"},   {26, 11, "CORRECT"}, {26, 18, "RCLAF"},
    {26, 19, "RCLSW"},   {26, 20, "RUNSW"},   {26, 21, "SETAF"},   {26, 22, "SETDATE"},
    {26, 23, "SETIME"},  {26, 24, "SETSW"},   {26, 25, "STOPSW"},  {26, 27, "T+X"},
    {26, 29, "XYZALM"},  {26, 31, "CLALMA"},  {26, 32, "CLALMX"},  {26, 33, "CLRALMS"},
    {26, 34, "RCLALM"},
    {26, 1, "ADATE"},    {26, 4, "ATIME"},    {26, 5, "ATIME24"}, {26, 6, "CLK12"},
    {26, 7, "CLK24"},    {26, 8, "CLKT"},     {26, 9, "CLKTD"},   {26, 10, "CLOCK"},
    {26, 12, "DATE"},    {26, 13, "DATE+"},   {26, 14, "DDAYS"},  {26, 15, "DMY"},
    {26, 16, "DOW"},     {26, 17, "MDY"},     {26, 26, "SW"},     {26, 28, "TIME"},
    {29, 8, "PRA"},      {29, 13, "PRP"},     {29, 16, "PRREG"},  {29, 17, "PRREGX"},
    {29, 18, "PRS"},     {29, 19, "PRSTK"},   {29, 20, "PRX"},
    // The rest of the printer module, by its function numbers.
    {29, 1, "ACA"},      {29, 2, "ACCHR"},    {29, 3, "ACCOL"},   {29, 4, "ACSPEC"},
    {29, 5, "ACX"},      {29, 6, "BLDSPEC"},  {29, 7, "LIST"},    {29, 9, "PRAXIS"},
    {29, 10, "PRBUF"},   {29, 11, "PRFLAGS"}, {29, 12, "PRKEYS"}, {29, 14, "PRPLOT"},
    {29, 15, "PRPLOTP"}, {29, 21, "REGPLOT"}, {29, 22, "SKPCHR"}, {29, 23, "SKPCOL"},
    {29, 24, "STKPLOT"}, {29, 25, "FMT"},
};

// Packs ten bits under the fixed 0xA000: the module goes six places up, the function into the low
// six bits. ALENG (25, 1) gives 0xA641, the bytes A6 41. Module 31 with function 63 gives 0xA7FF,
// so the first byte stays within A0 to A7, the range decode tests for.
unsigned xromword(int module, int fn) { return 0xA000u | unsigned(module) << 6 | unsigned(fn); }

// The three code tables turned into lookups for both directions: the maps by name serve
// encodestep, the arrays and the map by code serve decode. The name pointers lead to string
// literals, so they stay valid for the whole run.
struct codes {
  std::unordered_map<std::string, unsigned char> onebyte, param;
  std::unordered_map<std::string, unsigned> xrom;
  const char* onebytename[256] = {};
  const char* paramname[256] = {};
  std::unordered_map<unsigned, const char*> xromname;
};

// Built on the first call and shared by reading and writing from then on; nothing changes it
// afterwards.
const codes& table() {
  static const codes c = [] {
    codes t;
    for (auto& o : konebyte) {
      t.onebyte.emplace(o.name, o.code);
      // The first name listed for a code is the one reading gives back, so the order of konebyte
      // matters: 83 reads as ENTER^ because ENTER comes later in the table.
      if (!t.onebytename[o.code]) t.onebytename[o.code] = o.name;
    }
    for (auto& p : kparameter_functions) {
      t.param.emplace(p.name, p.code);
      t.paramname[p.code] = p.name;
    }
    for (auto& x : kxrom) {
      t.xrom.emplace(x.name, xromword(x.module, x.fn));
      t.xromname.emplace(xromword(x.module, x.fn), x.name);
    }
    return t;
  }();
  return c;
}

// Finds the command row of a table name, or null when the name is null or the command table has no
// such row. The map keeps pointers to the rows and views of their names, so it relies on
// command_table() giving out the same storage for the whole run.
const command_row* rowof(const char* name) {
  static const auto rows = [] {
    std::unordered_map<std::string_view, const command_row*> m;
    for (const command_row& r : command_table()) m.emplace(r.name, &r);
    return m;
  }();
  auto it = name ? rows.find(name) : rows.end();
  return it == rows.end() ? nullptr : it->second;
}

// --- writing ------------------------------------------------------------------

enum class instruction_kind { plain, number, global, end, shortgto, longgto, longxeq };

// One step on its way into the file. encodestep fills the kind, the bytes and the label; encoderaw
// sets the offset once the lengths are known; compilejumps and chain then overwrite distance bits
// in place, without changing a length.
struct instruction {
  instruction_kind kind = instruction_kind::plain;
  std::string bytes;
  // Held as a postfix code: 0 to 99 for numbers, 0x66 to 0x6F for A to J, 0x7B to 0x7F for a to e.
  // It stays -1 for everything else, global labels included.
  int label = -1;  // the local label a jump goes to, or a label defines
  size_t offset = 0;
};

constexpr char kstackcodes[] = "TZYXLMNOP";  // postfix 70 to 78

// The position in kstackcodes is the code: X is at index 3 and gives 0x73. postfixaddress indexes
// the same string the other way, so its order must not change.
int stackpostfix(char letter) {
  for (int i = 0; kstackcodes[i]; ++i)
    if (kstackcodes[i] == letter) return 0x70 + i;
  return -1;
}

// The postfix byte of an address («05», «X», IND); -1 when it has none.
int postfixof(bool ind, const std::string& arg, int maxdirect) {
  int v;
  // A stack letter is tried before digits. With IND, X becomes 0x73 with bit 7 set, which is 0xF3.
  if (arg.size() == 1 && stackpostfix(arg[0]) >= 0) {
    v = stackpostfix(arg[0]);
  } else {
    if (arg.empty() || arg.size() > 2) return -1;
    v = 0;
    for (char c : arg) {
      if (c < '0' || c > '9') return -1;
      v = v * 10 + (c - '0');
    }
    // The limit holds for direct addresses only. FIX 12 is refused with a limit of 9, while FIX
    // IND 12 names register 12 and gives 0x8C.
    if (!ind && v > maxdirect) return -1;
  }
  return ind ? v | 0x80 : v;
}

// Expects a label without IND in form 'n' or 'l': two digits in arg for 'n', one letter from A-J
// or a-e for 'l'. "05" gives 5, B gives 0x67, c gives 0x7D.
int localcode(const stepparts& p) {
  if (p.labelform == 'n') return (p.arg[0] - '0') * 10 + (p.arg[1] - '0');
  char c = p.arg[0];
  return c >= 'A' && c <= 'J' ? 0x66 + (c - 'A') : 0x7B + (c - 'a');
}

// Turns the blank of Zelvan's texts (160) into the plain space the file holds; calctext does the
// reverse when reading.
std::string hp41_text(const std::string& latin1) {
  std::string b = latin1;
  for (char& c : b)
    if (c == '\xA0') c = ' ';
  return b;
}

// Writes a number as its keystrokes. The sign comes after the digits it belongs to in the
// mantissa, but before them in the exponent: "-1.5E-3" becomes 11 1A 15 1C 1B 1C 13.
bool numberbytes(const std::string& t, std::string& out) {
  size_t i = 0;
  bool neg = false, eneg = false;
  if (i < t.size() && t[i] == '-') {
    neg = true;
    ++i;
  }
  std::string mant, exp;
  int digits = 0;
  while (i < t.size() && t[i] != 'E') {
    char c = t[i++];
    if (c == '.') {
      mant += '\x1A';
    } else if (c >= '0' && c <= '9') {
      mant += char(0x10 + (c - '0'));
      // The point is not counted, so ten digits with a point among them still pass.
      ++digits;
    } else {
      return false;
    }
  }
  bool hasexp = i < t.size();
  if (hasexp) {
    ++i;
    if (i < t.size() && t[i] == '-') {
      eneg = true;
      ++i;
    }
    for (; i < t.size(); ++i) {
      if (t[i] < '0' || t[i] > '9') return false;
      exp += char(0x10 + (t[i] - '0'));
    }
  }
  // The HP-41 keys ten mantissa digits and two exponent digits.
  if (digits > 10 || exp.size() > 2 || (hasexp && exp.empty())) return false;
  out = mant;
  if (neg) out += '\x1C';
  if (hasexp) out += '\x1B' + std::string(eneg ? "\x1C" : "") + exp;
  return !out.empty();
}

// One step as HP-41 bytes; jumps and chains are filled in afterwards.
bool encodestep(const std::string& step, instruction& in) {
  const codes& c = table();
  stepparts p;
  if (!splitstep(step, p)) return false;
  in = instruction{};
  switch (p.k) {
    case step_kind::number:
      in.kind = instruction_kind::number;
      return numberbytes(p.text, in.bytes);
    case step_kind::text:
    case step_kind::append: {
      // The mark 7F in front of an appended text counts towards the length, which has only four
      // bits. That leaves 15 characters for a plain text and 14 for an appended one.
      std::string t = (p.k == step_kind::append ? "\x7F" : "") + hp41_text(p.text);
      if (t.size() > 15) return false;
      in.bytes = char(0xF0 | t.size()) + t;
      return true;
    }
    case step_kind::func: {
      // One-byte codes are looked up first, then the module functions; a function in neither table
      // makes the step unwritable, and encoderaw then names it in its message.
      auto o = c.onebyte.find(p.row->name);
      if (o != c.onebyte.end()) {
        in.bytes = char(o->second);
        return true;
      }
      auto x = c.xrom.find(p.row->name);
      if (x == c.xrom.end()) return false;
      in.bytes = {char(x->second >> 8), char(x->second & 0xFF)};
      return true;
    }
    case step_kind::param: {
      auto f = c.param.find(p.row->name);
      if (f == c.param.end()) return false;
      int v = postfixof(p.ind, p.arg, p.row->parameter_digits == 1 ? 9 : 99);
      if (v < 0) return false;
      // RCL and STO of the registers 00 to 15 have one byte of their own.
      if (!p.ind && v <= 15 && (f->second == 0x90 || f->second == 0x91)) {
        in.bytes = char((f->second == 0x90 ? 0x20 : 0x30) + v);
        return true;
      }
      in.bytes = {char(f->second), char(v)};
      return true;
    }
    case step_kind::label:
      if (p.labelform == 'g') {
        std::string t = hp41_text(p.text);
        // The length nibble counts the zero byte in front of the name as well, hence F1 plus the
        // size and at most 14 characters. A label AB is written C0 00 F3 00 41 42; chain later
        // fills in the first two bytes.
        if (t.empty() || t.size() > 14) return false;
        in.kind = instruction_kind::global;
        // The length 2 is given because the literal contains a null, which would otherwise end the
        // string early.
        in.bytes = std::string("\xC0\x00", 2) + char(0xF1 + t.size()) + '\0' + t;
        return true;
      }
      in.label = localcode(p);
      // LBL 14 is the single byte 0F; LBL 15 no longer fits that row and becomes CF 0F.
      in.bytes = in.label <= 14 ? std::string(1, char(0x01 + in.label)) : std::string{'\xCF', char(in.label)};
      return true;
    case step_kind::gto:
    case step_kind::xeq: {
      bool x = p.k == step_kind::xeq;
      if (p.ind) {
        // IND is passed as false because AE already means indirect and bit 7 of its postfix tells
        // XEQ from GTO: GTO IND 05 is AE 05 and XEQ IND 05 is AE 85.
        int v = postfixof(false, p.arg, 99);
        if (v < 0) return false;
        in.bytes = {'\xAE', char(v | (x ? 0x80 : 0))};
        return true;
      }
      if (p.labelform == 'g') {
        std::string t = hp41_text(p.text);
        if (t.empty() || t.size() > 15) return false;
        in.bytes = std::string(1, x ? '\x1E' : '\x1D') + char(0xF0 | t.size()) + t;
        return true;
      }
      in.label = localcode(p);
      // Only GTO has the two-byte form, and only for 00 to 14: GTO 05 starts as B6 00. An XEQ
      // takes three bytes whatever its label. The zero distance stays in the file if compilejumps
      // cannot fill it in.
      if (!x && in.label <= 14) {
        in.kind = instruction_kind::shortgto;
        in.bytes = {char(0xB1 + in.label), '\0'};
      } else {
        in.kind = x ? instruction_kind::longxeq : instruction_kind::longgto;
        in.bytes = {char(x ? 0xE0 : 0xD0), '\0', char(in.label)};
      }
      return true;
    }
    case step_kind::end:
      in.kind = instruction_kind::end;
      // The third byte below F0 is what tells an END from a global label, whose third byte is a
      // text length from F1 up.
      in.bytes = std::string("\xC0\x00\x09", 3);
      return true;
  }
  return false;
}

// Jumps carry a label number as well, so the first byte has to decide: 01 to 0F and CF define a
// label, while jumps start at B1 or above.
bool islabeldef(const instruction& in) {
  unsigned char b = in.bytes.empty() ? 0 : in.bytes[0];
  return in.label >= 0 && (b <= 0x0F || b == 0xCF);
}

// The distance from one instruction to another as the HP-41 keeps it:
// whole registers of seven bytes and the bytes left over.
void distance(size_t from, size_t to, int& regs, int& bytes) {
  // The direction is dropped here; callers that need it keep it apart. Sixteen bytes give 2
  // registers and 2 bytes.
  size_t d = from > to ? from - to : to - from;
  regs = int(d / 7);
  bytes = int(d % 7);
}

// Fills the distance into each local jump whose label is found within reach. It needs the offsets
// set and an END as the last instruction, since a program is handled only when its END is met;
// encoderaw sees to both.
void compilejumps(std::vector<instruction>& code) {
  size_t start = 0;
  for (size_t i = 0; i < code.size(); ++i) {
    if (code[i].kind != instruction_kind::end) continue;
    // One program: start .. i. Local labels are looked for from the jump to
    // the END, then from the top of the program.
    for (size_t g = start; g < i; ++g) {
      instruction& j = code[g];
      if (j.kind != instruction_kind::shortgto && j.kind != instruction_kind::longgto &&
          j.kind != instruction_kind::longxeq)
        continue;
      size_t found = SIZE_MAX;
      // With duplicate labels the order of the two searches decides: the first match after the
      // jump wins, and a label before the jump counts only when none follows. Stopping at i keeps
      // the search inside the jump's own program.
      for (size_t k = g + 1; k < i && found == SIZE_MAX; ++k)
        if (islabeldef(code[k]) && code[k].label == j.label) found = k;
      for (size_t k = start; k < g && found == SIZE_MAX; ++k)
        if (islabeldef(code[k]) && code[k].label == j.label) found = k;
      if (found == SIZE_MAX) continue;  // searched for at run time
      int regs, bytes;
      distance(j.offset, code[found].offset, regs, bytes);
      bool forward = found > g;
      if (j.kind == instruction_kind::shortgto) {
        // The one distance byte has four bits for registers and three for the bytes left over. A
        // forward jump over 16 bytes gives 0xA2. A label farther than 15 registers away leaves the
        // byte at zero.
        if (regs > 15) continue;
        j.bytes[1] = char((forward ? 0x80 : 0) | bytes << 4 | regs);
      } else {
        // The register count has nine bits here: the lowest eight fill the second byte and the
        // ninth is bit 0 of the first. A GTO over 2000 bytes is 285 registers and 5 bytes, so it
        // starts with DB 1D.
        if (regs > 511) continue;
        j.bytes[0] = char((j.kind == instruction_kind::longxeq ? 0xE0 : 0xD0) | bytes << 1 | regs >> 8);
        j.bytes[1] = char(regs & 0xFF);
        // Label codes stay below 0x80, which leaves bit 7 free for the direction; decode masks it
        // off again.
        j.bytes[2] = char((forward ? 0x80 : 0) | j.label);
      }
    }
    start = i + 1;
  }
}

// Each global label and END points back to the one before it; the first
// points nowhere (0).
bool chain(std::vector<instruction>& code, std::vector<int>& stepof, std::string& err) {
  // The chain runs through all programs in the file and does not start anew after an END, unlike
  // the label search in compilejumps.
  size_t prev = SIZE_MAX;
  int prevstep = 0;
  for (size_t i = 0; i < code.size(); ++i) {
    instruction& g = code[i];
    if (g.kind != instruction_kind::global && g.kind != instruction_kind::end) continue;
    if (prev != SIZE_MAX) {
      int regs, bytes;
      distance(g.offset, code[prev].offset, regs, bytes);
      // A link that does not fit fails the whole export, whereas a jump out of reach merely keeps
      // its zero distance.
      if (regs > 511) {
        err = "Steps " + std::to_string(prevstep) + " to " + std::to_string(stepof[i]) +
              " take more than 511 registers without a global label or END between them, more than "
              "the HP-41 can chain";
        return false;
      }
      // At most 6 bytes left over and the ninth register bit give 0xCD as the highest first byte,
      // so a link cannot turn into CE, which is X<>.
      g.bytes[0] = char(0xC0 | bytes << 1 | regs >> 8);
      g.bytes[1] = char(regs & 0xFF);
    }
    prev = i;
    prevstep = stepof[i];
  }
  return true;
}

// --- reading ------------------------------------------------------------------

std::string hex(std::string_view b, size_t at, size_t n) {
  std::string r;
  char buf[4];
  for (size_t k = at; k < b.size() && k < at + n; ++k) {
    // The cast keeps a byte from 0x80 up from being widened as a negative number, which would
    // print more than two digits.
    std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned char>(b[k]));
    r += (r.empty() ? "" : " ") + std::string(buf);
  }
  return r;
}

std::string where(size_t off) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "offset %zu (0x%04zX)", off, off);
  return buf;
}

std::string calctext(std::string_view b) {
  std::string t(b);
  for (char& c : t)
    if (c == ' ') c = '\xA0';
  return t;
}

// Takes a postfix byte apart, the reverse of postfixof: 0x85 becomes IND 05 and 0xF3 becomes IND
// X. It returns false for 64 to 6F and 79 to 7F, and also for a direct address above 9 or a direct
// stack register when the function takes one digit.
bool postfixaddress(unsigned v, bool onedigit, stepparts& p) {
  p.ind = v & 0x80;
  v &= 0x7F;
  char buf[4];
  if (v <= 99) {
    if (onedigit && !p.ind) {
      if (v > 9) return false;
      p.arg = std::string(1, char('0' + v));
      return true;
    }
    std::snprintf(buf, sizeof buf, "%02u", v);
    p.arg = buf;
    return true;
  }
  if (v >= 0x70 && v <= 0x78 && (p.ind || !onedigit)) {
    p.arg = std::string(1, kstackcodes[v - 0x70]);
    return true;
  }
  return false;
}

// Reverse of localcode. Codes that are neither a number nor a local letter, such as the stack
// registers, return false.
bool postfixlabel(unsigned v, stepparts& p) {
  char buf[4];
  if (v <= 99) {
    std::snprintf(buf, sizeof buf, "%02u", v);
    p.arg = buf;
    p.labelform = 'n';
  } else if (v >= 0x66 && v <= 0x6F) {
    p.arg = std::string(1, char('A' + (v - 0x66)));
    p.labelform = 'l';
  } else if (v >= 0x7B && v <= 0x7F) {
    p.arg = std::string(1, char('a' + (v - 0x7B)));
    p.labelform = 'l';
  } else {
    return false;
  }
  return true;
}

// Rebuilds the number from its keystrokes. A sign byte flips the sign of the part being keyed,
// mantissa or exponent, so two of them cancel out.
std::string numbertext(std::string_view digits) {
  std::string mant, exp;
  bool neg = false, eneg = false, inexp = false;
  for (unsigned char c : digits) {
    if (c == 0x1B) inexp = true;
    else if (c == 0x1C) (inexp ? eneg : neg) = !(inexp ? eneg : neg);
    else if (c == 0x1A) { if (!inexp) mant += '.'; }
    else (inexp ? exp : mant) += char('0' + (c - 0x10));
  }
  // An exponent keyed without a mantissa stands for 1: the bytes 1B 13 read as "1E3". A leading
  // point gets a zero, and an exponent byte with no digits after it is dropped.
  if (mant.empty()) mant = "1";
  if (mant[0] == '.') mant.insert(0, "0");
  std::string r = (neg ? "-" : "") + mant;
  if (!exp.empty()) r += "E" + std::string(eneg ? "-" : "") + exp;
  return r;
}

}  // namespace

// Lists the names in table order, second names such as ENTER and RUP included.
std::vector<std::string> rawnames() {
  std::vector<std::string> r;
  for (auto& o : konebyte) r.push_back(o.name);
  for (auto& p : kparameter_functions) r.push_back(p.name);
  for (auto& x : kxrom) r.push_back(x.name);
  return r;
}

// Works in passes, because distances need the final offsets: encode each step, close with an END,
// set the offsets, fill in jumps, then chain. The output string is first touched after chain has
// succeeded, so on failure it keeps what it held.
bool encoderaw(const std::vector<std::string>& steps, std::string& bytes, std::string& err) {
  std::vector<instruction> code;
  std::vector<int> stepof;
  code.reserve(steps.size() + 1);
  for (size_t s = 0; s < steps.size(); ++s) {
    instruction in;
    if (!encodestep(steps[s], in)) {
      err = "Step " + std::to_string(s + 1) + " (" + printable_latin1(trim(steps[s])) +
            ") has no HP-41 instruction and cannot be written to a .raw file";
      return false;
    }
    // Two numbers in a row are kept apart by a null, as keying them does.
    if (in.kind == instruction_kind::number && !code.empty() && code.back().kind == instruction_kind::number)
      in.bytes.insert(0, 1, '\0');
    code.push_back(std::move(in));
    stepof.push_back(int(s + 1));
  }
  // compilejumps depends on this END. It gets the step number after the last one, for use in
  // chain's message.
  if (code.empty() || code.back().kind != instruction_kind::end) {
    instruction e;
    e.kind = instruction_kind::end;
    e.bytes = std::string("\xC0\x00\x09", 3);
    code.push_back(std::move(e));
    stepof.push_back(int(steps.size() + 1));
  }
  // The last END of memory is the .END.
  code.back().bytes[2] = '\x29';
  size_t off = 0;
  for (instruction& in : code) {
    // A null in front of a number is no part of the instruction the
    // distances are measured to.
    in.offset = off + (in.kind == instruction_kind::number && in.bytes[0] == '\0' ? 1 : 0);
    off += in.bytes.size();
  }
  compilejumps(code);
  if (!chain(code, stepof, err)) return false;
  bytes.clear();
  bytes.reserve(off);
  for (const instruction& in : code) bytes += in.bytes;
  return true;
}

namespace {

// The instructions of b. With a frame, the bytes after an END that only a
// checksum byte and zero bytes follow are the file's frame, not steps.
bool decode(std::string_view b, std::vector<std::string>& steps, rawframe* frame, std::string& err) {
  // The caller's steps are emptied at once and filled only at the very end; after a failure
  // partway they are empty, not half read.
  steps.clear();
  const codes& c = table();
  std::vector<std::string> out;
  out.reserve(b.size() / 2);
  const size_t n = b.size();
  size_t i = 0;
  auto byte = [&](size_t k) { return static_cast<unsigned char>(b[k]); };
  // These helpers set the message and return false, so that a branch can refuse with a single
  // return.
  auto unknown = [&](size_t at, size_t len) {
    err = "Unknown byte sequence " + hex(b, at, len) + " at " + where(at);
    return false;
  };
  // A synthetic instruction on one of the HP-41's status registers beyond
  // the stack (Q, the return register, a to e), which Zelvan has not.
  auto synthetic = [&](size_t at, const char* name, unsigned postfix) {
    static const char* const kstatus[] = {"Q", "\xE2\x8A\xA2", "a", "b", "c", "d", "e"};  // 79-7F
    unsigned v = postfix & 0x7F;
    // What postfixaddress refuses below 79 is no register at all and is reported as unknown bytes.
    if (v < 0x79) return unknown(at, 2);
    err = "Step " + std::to_string(out.size() + 1) + " at " + where(at) + ": " + name +
          (postfix & 0x80 ? " IND " : " ") + kstatus[v - 0x79] + " (" + hex(b, at, 2) +
          ") uses a status register Zelvan has not";
    return false;
  };
  auto truncated = [&](size_t at) {
    err = "The file ends inside the instruction at " + where(at);
    return false;
  };
  // Where the zero bytes at the end of b begin.
  size_t zeros = n;
  while (zeros > 0 && b[zeros - 1] == '\0') --zeros;
  stepparts p;
  while (i < n) {
    const size_t at = i;
    const unsigned op = byte(i);
    p = stepparts{};
    // Nulls between instructions are skipped wherever they stand. One between two numbers has done
    // its work by then, as it ended the run of digits.
    if (op == 0x00) {
      ++i;
      continue;
    }
    if (op <= 0x0F) {
      p.k = step_kind::label;
      // Code 01 is LBL 00, so the number is one less than the byte: 0F gives 14.
      postfixlabel(op - 1, p);
      i += 1;
    } else if (op <= 0x1C) {
      size_t e = i;
      while (e < n && byte(e) >= 0x10 && byte(e) <= 0x1C) ++e;
      p.k = step_kind::number;
      p.text = numbertext(b.substr(i, e - i));
      i = e;
    } else if (op == 0x1D || op == 0x1E) {
      if (i + 1 >= n) return truncated(at);
      unsigned f = byte(i + 1);
      size_t len = f & 0x0F;
      if (f < 0xF0 || len == 0) return unknown(at, 2);
      if (i + 2 + len > n) return truncated(at);
      p.k = op == 0x1D ? step_kind::gto : step_kind::xeq;
      p.labelform = 'g';
      p.text = calctext(b.substr(i + 2, len));
      i += 2 + len;
    } else if (op >= 0x20 && op <= 0x3F) {
      p.k = step_kind::param;
      p.row = rowof(op < 0x30 ? "RCL" : "STO");
      char buf[4];
      std::snprintf(buf, sizeof buf, "%02u", op & 0x0F);
      p.arg = buf;
      i += 1;
    } else if (op >= 0x40 && op <= 0x8F) {
      p.k = step_kind::func;
      p.row = rowof(c.onebytename[op]);
      i += 1;
    } else if (c.paramname[op]) {
      // The parameter table is asked before the range tests below, and it takes 90 to 9F, A8 to AD
      // and CE out of their way.
      if (i + 1 >= n) return truncated(at);
      p.k = step_kind::param;
      p.row = rowof(c.paramname[op]);
      if (!postfixaddress(byte(i + 1), p.row->parameter_digits == 1, p))
        return p.row->parameter_digits == 1 ? unknown(at, 2) : synthetic(at, p.row->name, byte(i + 1));
      i += 2;
    } else if (op == 0xCF) {
      if (i + 1 >= n) return truncated(at);
      p.k = step_kind::label;
      if (!postfixlabel(byte(i + 1), p)) return unknown(at, 2);
      i += 2;
    } else if (op >= 0xA0 && op <= 0xA7) {
      if (i + 1 >= n) return truncated(at);
      // Two bytes joined this way are the same word xromword builds, so A6 41 finds ALENG.
      auto x = c.xromname.find(op << 8 | byte(i + 1));
      if (x == c.xromname.end()) return unknown(at, 2);
      p.k = step_kind::func;
      p.row = rowof(x->second);
      i += 2;
    } else if (op == 0xAE) {
      if (i + 1 >= n) return truncated(at);
      unsigned v = byte(i + 1);
      p.k = v & 0x80 ? step_kind::xeq : step_kind::gto;
      // Bit 7 has already chosen between XEQ and GTO and must be masked off here. postfixaddress
      // therefore sees a direct address and clears ind, which is why ind is set after it.
      if (!postfixaddress(v & 0x7F, false, p)) return synthetic(at, v & 0x80 ? "XEQ IND" : "GTO IND", v & 0x7F);
      p.ind = true;
      i += 2;
    } else if (op >= 0xB1 && op <= 0xBF) {
      if (i + 1 >= n) return truncated(at);
      p.k = step_kind::gto;
      // The distance byte is not read: a step keeps only the label, and encoderaw works distances
      // out afresh.
      postfixlabel(op - 0xB1, p);
      i += 2;
    } else if (op >= 0xC0 && op <= 0xCD) {
      if (i + 2 >= n) return truncated(at);
      unsigned t = byte(i + 2);
      if (t >= 0xF0) {
        size_t len = t & 0x0F;
        if (len == 0) return unknown(at, 3);
        if (i + 3 + len > n) return truncated(at);
        p.k = step_kind::label;
        p.labelform = 'g';
        // Skips the two chain bytes, the length byte and the one byte in front of the name. That
        // last byte is part of len, hence len - 1 characters.
        p.text = calctext(b.substr(i + 4, len - 1));
        if (p.text.empty()) return unknown(at, 4);
        i += 3 + len;
      } else {
        i += 3;
        p.k = step_kind::end;
      }
    } else if (op >= 0xD0 && op <= 0xEF) {
      if (i + 2 >= n) return truncated(at);
      p.k = op < 0xE0 ? step_kind::gto : step_kind::xeq;
      if (!postfixlabel(byte(i + 2) & 0x7F, p)) return unknown(at, 3);
      i += 3;
    } else if (op >= 0xF0) {
      size_t len = op & 0x0F;
      if (i + 1 + len > n) return truncated(at);
      std::string_view t = b.substr(i + 1, len);
      p.k = step_kind::text;
      // A leading 7F marks an append and is no character of the text. F0 with no characters gives
      // an empty text step.
      if (!t.empty() && t[0] == '\x7F') {
        p.k = step_kind::append;
        t.remove_prefix(1);
      }
      p.text = calctext(t);
      i += 1 + len;
    } else {
      return unknown(at, 1);
    }
    // A code can be known to the tables here while the calculator's command table has no row for
    // its name; such a step is refused like an unknown one.
    if ((p.k == step_kind::func || p.k == step_kind::param) && !p.row) return unknown(at, i - at);
    out.push_back(steptextof(p));
    // True when at most one byte stands between this END and the closing zeros. If more follows,
    // the END merely separates two programs and reading goes on.
    if (frame && p.k == step_kind::end && i + 1 >= zeros) {
      // The sum covers the bytes from the start through this END, the same span writerawfile adds
      // up.
      frame->expected = rawchecksum(b.substr(0, i));
      frame->found = i < n ? byte(i) : 0;
      if (i < zeros)
        frame->check = frame->found == frame->expected ? rawframe::checksum::matches : rawframe::checksum::differs;
      else if (i < n && frame->expected == 0)
        frame->check = rawframe::checksum::matches;
      break;
    }
  }
  // Reading a file supplies an END that is absent and says so in the frame; steps_read is taken
  // before that END is added. Input that yields no steps is not marked.
  if (frame && !out.empty() && out.back() != "END") {
    frame->cut_short = true;
    frame->steps_read = out.size();
    out.push_back("END");
  }
  steps = std::move(out);
  return true;
}

}  // namespace

// Takes bare instruction bytes with no frame: each byte is decoded, also after the last END, and
// no END is added.
bool decoderaw(std::string_view b, std::vector<std::string>& steps, std::string& err) {
  return decode(b, steps, nullptr, err);
}

bool readrawfile(std::string_view file, std::vector<std::string>& steps, rawframe& frame, std::string& err) {
  frame = rawframe{};
  return decode(file, steps, &frame, err);
}

// The sum of the bytes modulo 256: C0 00 29 gives E9.
unsigned char rawchecksum(std::string_view programbytes) {
  unsigned sum = 0;
  for (unsigned char c : programbytes) sum += c;
  return static_cast<unsigned char>(sum & 0xFF);
}

bool writerawfile(const std::vector<std::string>& steps, std::string& file, std::string& err) {
  if (!encoderaw(steps, file, err)) return false;
  // The sum is taken before the byte is appended, so it does not include itself. An empty step
  // list gives C0 00 29 E9.
  file += char(rawchecksum(file));
  return true;
}

}  // namespace zelvan

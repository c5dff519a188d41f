// .raw files against bytes assembled by hand from the HP-41 byte table.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "interchange/rawfile.h"
#include "program/xeqtable.h"

namespace zelvan {
namespace {

std::string bytes(const char* hex) {
  std::string r;
  unsigned v;
  int n;
  while (std::sscanf(hex, " %2x%n", &v, &n) == 1) {
    r += char(v);
    hex += n;
  }
  return r;
}

std::string hexof(const std::string& b) {
  std::string r;
  char buf[4];
  for (unsigned char c : b) {
    std::snprintf(buf, sizeof buf, "%02X", c);
    r += (r.empty() ? "" : " ") + std::string(buf);
  }
  return r;
}

std::string encode(const std::vector<std::string>& steps) {
  std::string b, err;
  EXPECT_TRUE(encoderaw(steps, b, err)) << err;
  return hexof(b);
}

// One step, then the .END. the file closes with (its chain points nowhere
// when no global label comes before it).
struct oneinstr {
  const char* step;
  const char* hex;
};
const oneinstr kinstr[] = {
    // one-byte functions
    {"+", "40"},          {"X<Y?", "44"},       {"S+", "47"},         {"R-P", "4F"},
    {"LN", "50"},         {"SIN", "59"},        {"DEC", "5F"},        {"1/X", "60"},
    {"X=0?", "67"},       {"OCT", "6F"},        {"CLS", "70"},        {"X<>Y", "71"},
    {"R^", "74"},         {"RUP", "74"},        {"CLD", "7F"},        {"DEG", "80"},
    {"ENTER^", "83"},     {"ENTER", "83"},      {"STOP", "84"},       {"RTN", "85"},
    {"PROMPT", "8E"},     {"ADV", "8F"},
    // RCL and STO 00-15 in one byte, the rest with a postfix
    {"RCL 00", "20"},     {"RCL 15", "2F"},     {"STO 05", "35"},     {"STO 16", "91 10"},
    {"RCL 99", "90 63"},  {"RCL IND 05", "90 85"}, {"RCL X", "90 73"}, {"STO IND Z", "91 F1"},
    {"STO T", "91 70"},   {"RCL L", "90 74"},   {"RCL M", "90 75"},   {"RCL P", "90 78"},
    {"ST+ 01", "92 01"},  {"ST- 02", "93 02"},  {"ST* L", "94 74"},   {"ST/ IND 10", "95 8A"},
    {"ISG 10", "96 0A"},  {"DSE Y", "97 72"},   {"VIEW X", "98 73"},  {"SREG 11", "99 0B"},
    {"ASTO N", "9A 76"},  {"ARCL M", "9B 75"},  {"FIX 4", "9C 04"},   {"SCI IND 07", "9D 87"},
    {"ENG 3", "9E 03"},   {"TONE 9", "9F 09"},  {"SF 21", "A8 15"},   {"CF 00", "A9 00"},
    {"FS?C 12", "AA 0C"}, {"FC?C 55", "AB 37"}, {"FS? 03", "AC 03"},  {"FC? IND X", "AD F3"},
    {"X<> 12", "CE 0C"},
    // labels
    {"LBL 00", "01"},     {"LBL 14", "0F"},     {"LBL 15", "CF 0F"},  {"LBL 99", "CF 63"},
    {"LBL A", "CF 66"},   {"LBL J", "CF 6F"},   {"LBL a", "CF 7B"},   {"LBL e", "CF 7F"},
    // indirect and alpha jumps
    {"GTO IND 05", "AE 05"}, {"XEQ IND 05", "AE 85"}, {"GTO IND X", "AE 73"}, {"XEQ IND X", "AE F3"},
    {"GTO \"AB\"", "1D F2 41 42"}, {"XEQ \"AB\"", "1E F2 41 42"},
    // text
    {"\"ABC\"", "F3 41 42 43"}, {"\"|AB\"", "F3 7F 41 42"}, {"\"A\xA0" "B\"", "F3 41 20 42"},
    {"\"\"", "F0"},
    // numbers
    {"1.5", "11 1A 15"}, {"-2", "12 1C"}, {"1E3", "11 1B 13"}, {"1E-3", "11 1B 1C 13"},
    {"0.", "10 1A"}, {"-1.5E-12", "11 1A 15 1C 1B 1C 11 12"},
    // XROM: X-Functions 25, Time 26, Printer 29
    {"ALENG", "A6 41"}, {"GETKEY", "A6 51"}, {"X<>F", "A6 6E"}, {"XTOA", "A6 6F"},
    {"X>=NN?", "A6 7E"}, {"ADATE", "A6 81"}, {"TIME", "A6 9C"}, {"PRA", "A7 48"},
    {"PRX", "A7 54"},
};

TEST(Raw, EveryInstructionClassAsHandAssembled) {
  for (const oneinstr& i : kinstr)
    EXPECT_EQ(encode({i.step}), std::string(i.hex) + " C0 00 29") << i.step;
}

TEST(Raw, JumpsAndChainsAreCompiled) {
  // GTO 01 two bytes back; XEQ A and GTO 15 forward (three bytes).
  EXPECT_EQ(encode({"LBL 01", "SIN", "GTO 01", "XEQ A", "GTO 15", "LBL A", "LBL 15", "RTN", "END"}),
            "02 59 B2 20 EC 00 E6 DA 00 8F CF 66 CF 0F 85 C0 00 29");
  // 17 bytes back: two registers and three bytes.
  EXPECT_EQ(encode({"LBL 02", "\"ABCDEFGHIJKLMNO\"", "GTO 02", "END"}),
            "03 FF 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F B3 32 C0 00 29");
  // A label missing from its program leaves the jump to be searched at
  // run time, as does one in another program.
  EXPECT_EQ(encode({"GTO 03", "END", "LBL 03"}), "B4 00 C0 00 09 04 C8 00 29");
  // Global labels and END point back to the one before: 6 and 3 bytes.
  EXPECT_EQ(encode({"LBL \"A\"", "RTN", "END", "LBL \"B\"", "CLX"}),
            "C0 00 F2 00 41 85 CC 00 09 C6 00 F2 00 42 77 CC 00 29");
  // 25 bytes: three registers and four bytes.
  std::vector<std::string> p{"LBL \"A\""};
  for (int k = 0; k < 20; ++k) p.push_back("SIN");
  p.push_back("END");
  std::string h = encode(p);
  EXPECT_EQ(h.substr(h.size() - 8), "C8 03 29");
  // Two numbers in a row are kept apart by a null.
  EXPECT_EQ(encode({"1", "2"}), "11 00 12 C0 00 29");
}

TEST(Raw, ReadingGivesTheSteps) {
  struct readcase {
    const char* hex;
    std::vector<std::string> steps;
  };
  const readcase kcases[] = {
      // compiled and uncompiled jumps read the same
      {"02 B2 20 B2 00 D0 00 0F DA 00 8F E0 00 66 EC 00 E6 C0 00 0D",
       {"LBL 01", "GTO 01", "GTO 01", "GTO 15", "GTO 15", "XEQ A", "XEQ A", "END"}},
      // synthetic register M is a Zelvan stack register; the .END. is an END
      {"90 75 91 F8 C0 00 2F", {"RCL M", "STO IND P", "END"}},
      {"C0 00 F5 00 54 45 53 54 1D F4 54 45 53 54 C0 00 0D",
       {"LBL \"TEST\"", "GTO \"TEST\"", "END"}},
      {"00 00 1B 13 00 1A 15 00 12 1C", {"1E3", "0.5", "-2"}},
      {"F4 7F 41 20 42 F0 A7 53", {"\"|A\xA0" "B\"", "\"\"", "PRSTK"}},
      {"9F 05 9C 85 AE 81 CF 7C", {"TONE 5", "FIX IND 05", "XEQ IND 01", "LBL b"}},
  };
  for (const readcase& c : kcases) {
    std::vector<std::string> steps;
    std::string err;
    EXPECT_TRUE(decoderaw(bytes(c.hex), steps, err)) << c.hex << ": " << err;
    EXPECT_EQ(steps, c.steps) << c.hex;
  }
}

TEST(Raw, UnknownAndTruncatedBytesAreRefusedWithTheirOffset) {
  struct refused {
    const char* hex;
    const char* says;
  };
  const refused kcases[] = {
      {"59 1F", "Unknown byte sequence 1F at offset 1 (0x0001)"},
      // Synthetic instructions on status registers Zelvan has not.
      {"59 59 90 79", "Step 3 at offset 2 (0x0002): RCL Q (90 79) uses a status register Zelvan has not"},
      {"90 7E", "Step 1 at offset 0 (0x0000): RCL d (90 7E)"},
      {"59 91 FC", "Step 2 at offset 1 (0x0001): STO IND b (91 FC)"},
      {"CE 7D", "X<> c (CE 7D)"},
      {"AE FF", "XEQ IND e (AE FF)"},
      {"AE 7A", "GTO IND \xE2\x8A\xA2 (AE 7A)"},
      {"A6 A3", "Unknown byte sequence A6 A3 at offset 0"},             // SWPT
      {"9C 0A", "Unknown byte sequence 9C 0A at offset 0"},             // FIX 10
      {"90 64", "Unknown byte sequence 90 64 at offset 0"},             // RCL 100
      {"CF 70", "Unknown byte sequence CF 70 at offset 0"},             // LBL T
      {"AF", "Unknown byte sequence AF at offset 0"},
      {"59 91", "ends inside the instruction at offset 1"},
      {"F5 41 42", "ends inside the instruction at offset 0"},
      {"C0 00", "ends inside the instruction at offset 0"},
      {"C0 00 F4 00 41", "ends inside the instruction at offset 0"},
      {"D0 00", "ends inside the instruction at offset 0"},
  };
  for (const refused& c : kcases) {
    std::vector<std::string> steps{"kept?"};
    std::string err;
    EXPECT_FALSE(decoderaw(bytes(c.hex), steps, err)) << c.hex;
    EXPECT_TRUE(steps.empty()) << c.hex;
    EXPECT_NE(err.find(c.says), std::string::npos) << c.hex << ": " << err;
  }
}

TEST(Raw, StepsTheHP41HasNotAreRefusedByName) {
  for (const char* zelvanonly : {"DRAW", "CLFLAGS", "STO 05.03", "SIZE 045", "ST^ 05", "STACK", "POKE",
                                 "CL*", "SWAP>", "\"ABCDEFGHIJKLMNOP\"", "1234567890123"}) {
    std::string b = "untouched", err;
    EXPECT_FALSE(encoderaw({"LBL \"A\"", zelvanonly, "END"}, b, err)) << zelvanonly;
    EXPECT_NE(err.find("Step 2 ("), std::string::npos) << err;
    EXPECT_NE(err.find(zelvanonly), std::string::npos) << err;
  }
}

TEST(Raw, RoundTrips) {
  const std::vector<std::string> prog = {
      "LBL \"RT\"", "LBL 01",   "1.5",       "-2",         "1E-3",     "ENTER^",   "STO 05",
      "RCL IND 12", "ST+ X",    "X<> 07",    "FIX 4",      "SF 21",    "ISG 10",   "\"HELLO\"",
      "\"|A\xA0" "B\"", "GTO 01", "XEQ A",  "GTO IND 05", "XEQ \"RT\"", "LBL A",   "X<=Y?",
      "ALENG",      "TIME",     "PRX",       "RTN",        "END",      "LBL \"TWO\"", "GTO 02",
      "LBL 02",     "END"};
  // memory -> .raw -> memory
  std::string b, err;
  ASSERT_TRUE(encoderaw(prog, b, err)) << err;
  std::vector<std::string> back;
  ASSERT_TRUE(decoderaw(b, back, err)) << err;
  EXPECT_EQ(back, prog);
  // .raw -> memory -> .raw, byte for byte
  std::string again;
  ASSERT_TRUE(encoderaw(back, again, err)) << err;
  EXPECT_EQ(hexof(again), hexof(b));
  // A memory without a final END comes back with the END the file needs.
  ASSERT_TRUE(encoderaw({"SIN"}, b, err));
  ASSERT_TRUE(decoderaw(b, back, err));
  EXPECT_EQ(back, (std::vector<std::string>{"SIN", "END"}));
}

// A file as HP-41 tools write it: program bytes, the checksum byte (their
// sum modulo 256), zero bytes to the end of the block. The checksums below
// are added up by hand.
TEST(RawFile, TheChecksumAndTrailerAfterTheLastEndAreNoSteps) {
  using check = rawframe::checksum;
  struct framecase {
    const char* hex;
    std::vector<std::string> steps;
    check sum;
    unsigned found, expected;
  };
  const std::vector<std::string> lbl_end{"LBL 00", "END"};
  const framecase kcases[] = {
      // 01 + C0 + 0D = CE: read as an instruction, the checksum would be
      // X<> 00 with the first trailer byte.
      {"01 C0 00 0D CE 00 00 00 00 00 00 00", lbl_end, check::matches, 0xCE, 0xCE},
      {"01 C0 00 0D CE", lbl_end, check::matches, 0xCE, 0xCE},
      // A checksum that would read as GTO 12, and one as a text of 15 bytes.
      {"01 C0 00 0D BD 00", lbl_end, check::differs, 0xBD, 0xCE},
      {"01 C0 00 0D FF 00 00", lbl_end, check::differs, 0xFF, 0xCE},
      // No checksum: the last END ends the file, or zero bytes follow it.
      {"01 C0 00 29", lbl_end, check::absent, 0, 0xEA},
      {"01 C0 00 29 00 00", lbl_end, check::absent, 0, 0xEA},
      // 33 + C0 + 0D = 100: the checksum is 00, the first trailer byte.
      {"33 C0 00 0D 00 00", {"STO 03", "END"}, check::matches, 0, 0},
      // The END inside the file is no last END; the sum is of both programs.
      {"01 C0 00 0D 02 C0 00 2D BD 00 00", {"LBL 00", "END", "LBL 01", "END"}, check::matches, 0xBD, 0xBD},
  };
  for (const framecase& c : kcases) {
    std::vector<std::string> steps;
    rawframe f;
    std::string err;
    ASSERT_TRUE(readrawfile(bytes(c.hex), steps, f, err)) << c.hex << ": " << err;
    EXPECT_EQ(steps, c.steps) << c.hex;
    EXPECT_EQ(f.check, c.sum) << c.hex;
    EXPECT_EQ(f.found, c.found) << c.hex;
    EXPECT_EQ(f.expected, c.expected) << c.hex;
    EXPECT_FALSE(f.cut_short) << c.hex;
  }
}

TEST(RawFile, AFileThatEndsInsideAProgramGetsAnEndAndSaysWhere) {
  struct cutcase {
    const char* hex;
    std::vector<std::string> steps;
    size_t read;
  };
  const cutcase kcases[] = {
      {"01 59 59", {"LBL 00", "SIN", "SIN", "END"}, 3},
      // Zero bytes after a whole instruction are no END either.
      {"01 59 00 00 00", {"LBL 00", "SIN", "END"}, 2},
      // A whole program, then the start of the next.
      {"01 C0 00 0D 02 20 51", {"LBL 00", "END", "LBL 01", "RCL 00", "X^2", "END"}, 5},
  };
  for (const cutcase& c : kcases) {
    std::vector<std::string> steps;
    rawframe f;
    std::string err;
    ASSERT_TRUE(readrawfile(bytes(c.hex), steps, f, err)) << c.hex << ": " << err;
    EXPECT_EQ(steps, c.steps) << c.hex;
    EXPECT_TRUE(f.cut_short) << c.hex;
    EXPECT_EQ(f.steps_read, c.read) << c.hex;
    EXPECT_EQ(f.check, rawframe::checksum::absent) << c.hex;
  }
  // Cut inside an instruction, nothing can be told of its last step: refused.
  std::vector<std::string> steps;
  rawframe f;
  std::string err;
  EXPECT_FALSE(readrawfile(bytes("01 59 91"), steps, f, err));
  EXPECT_NE(err.find("ends inside the instruction at offset 2"), std::string::npos) << err;
  EXPECT_TRUE(steps.empty());
}

TEST(RawFile, WritingAddsTheChecksumAndReadsBackStepForStep) {
  std::string file, err;
  ASSERT_TRUE(writerawfile({"LBL 00"}, file, err)) << err;
  EXPECT_EQ(hexof(file), "01 C0 00 29 EA");
  using namespace std::string_literals;
  const std::vector<std::string> prog = {"LBL \"T\"", "\"\x00\x08\""s, "\"\x8D\xBE\"", "\"|\x27\"", "STO 05",
                                         "X<> 00", "GTO 12", "LBL 12", "END", "LBL \"U\"", "RTN", "END"};
  ASSERT_TRUE(writerawfile(prog, file, err)) << err;
  std::string program;
  ASSERT_TRUE(encoderaw(prog, program, err));
  ASSERT_EQ(file.size(), program.size() + 1);
  EXPECT_EQ(file.substr(0, program.size()), program);
  std::vector<std::string> back;
  rawframe f;
  // With a trailer of zero bytes as other tools pad it, too.
  for (const std::string& image : {file, file + std::string(200, '\0')}) {
    ASSERT_TRUE(readrawfile(image, back, f, err)) << err;
    EXPECT_EQ(back, prog);
    EXPECT_EQ(f.check, rawframe::checksum::matches);
    EXPECT_FALSE(f.cut_short);
  }
}

TEST(Raw, TheByteTableNamesCommandTableRows) {
  for (const std::string& n : rawnames()) {
    bool found = false;
    for (const command_row& r : command_table()) found = found || n == r.name;
    EXPECT_TRUE(found) << n << " has a byte code but is not in the command table";
  }
}

}  // namespace
}  // namespace zelvan

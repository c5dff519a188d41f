// Reading listings in the spellings people write them, and writing them back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interchange/listing.h"

namespace zelvan {
namespace {

// One listing line and the step text it must give.
struct spelled {
  const char* line;
  const char* step;
};

const spelled kspelled[] = {
    // Step numbers, label marks, comments, blanks and tabs.
    {"01 LBL \"AREA\"", "LBL \"AREA\""},
    {"001\tSIN", "SIN"},
    {"1 SIN", "SIN"},
    {"12SIN", "SIN"},
    {"01\xE2\x99\xA6LBL \"AREA\"", "LBL \"AREA\""},  // 01♦LBL
    {"\xE2\x99\xA6 LBL 01", "LBL 01"},
    {"05 *LBL A", "LBL A"},
    {"*LBL \"X\"", "LBL \"X\""},
    {"07 *", "*"},
    {"  08   STO   05   ; keep the radius", "STO 05"},
    {"09 RCL 05 // and get it back", "RCL 05"},
    {"\t10\t+\t", "+"},
    // ASCII and Unicode spellings of the same functions.
    {"ENTER^", "ENTER^"},
    {"ENTER\xE2\x86\x91", "ENTER^"},  // ENTER↑
    {"ENTER", "ENTER"},
    {"X<>Y", "X<>Y"},
    {"X\xE2\x87\x84Y", "X<>Y"},  // X⇄Y
    {"X\xE2\x86\x94Y", "X<>Y"},  // X↔Y
    {"X#Y?", "X#Y?"},
    {"X\xE2\x89\xA0Y?", "X#Y?"},  // X≠Y?
    {"X\xE2\x89\xA0" "0?", "X#0?"},
    {"X<=Y?", "X<=Y?"},
    {"X\xE2\x89\xA4Y?", "X<=Y?"},  // X≤Y?
    {"X\xE2\x89\xA5NN?", "X>=NN?"},  // X≥NN?
    {"R^", "R^"},
    {"R\xE2\x86\x91", "R^"},  // R↑
    {"RDN", "RDN"},
    {"R\xE2\x86\x93", "RDN"},  // R↓
    {"ST* 03", "ST* 03"},
    {"ST\xC3\x97 03", "ST* 03"},  // ST×
    {"ST\xE2\x9C\x95 03", "ST* 03"},
    {"ST/ 03", "ST/ 03"},
    {"ST\xC3\xB7 03", "ST/ 03"},  // ST÷
    {"ST\xE2\x88\x92 03", "ST- 03"},  // ST−
    {"\xC3\x97", "*"},
    {"\xC3\xB7", "/"},
    {"\xE2\x88\x92", "-"},
    {"SQRT", "SQRT"},
    {"\xE2\x88\x9AX", "SQRT"},  // √X
    {"S+", "S+"},
    {"\xCE\xA3+", "S+"},  // Σ+
    {"\xCE\xA3\xE2\x88\x92", "S-"},  // Σ−
    {"\xCE\xA3-", "S-"},
    {"CLS", "CLS"},
    {"CL\xCE\xA3", "CLS"},  // CLΣ
    {"\xCE\xA3REG 11", "SREG 11"},
    {"PR\xCE\xA3", "PRS"},
    {"Y^X", "Y^X"},
    {"Y\xCB\xA3", "Y^X"},  // Yˣ
    {"10^X", "10^X"},
    {"10\xCB\xA3", "10^X"},  // 10ˣ
    {"E^X", "E^X"},
    {"e\xCB\xA3", "E^X"},  // eˣ
    {"e\xCB\xA3-1", "E^X-1"},
    {"X^2", "X^2"},
    {"X\xC2\xB2", "X^2"},  // X²
    {"1/X", "1/X"},
    {"03 1/X", "1/X"},
    {"031/X", "1/X"},
    {"0410^X", "10^X"},
    {"HMS+", "HMS+"},
    {"HMS\xE2\x88\x92", "HMS-"},
    {"->HMS", "HMS"},
    {"\xE2\x86\x92HMS", "HMS"},  // →HMS
    {"->HR", "HR"},
    {"\xE2\x86\x92HR", "HR"},
    {"P->R", "P-R"},
    {"P\xE2\x86\x92R", "P-R"},
    {"R\xE2\x86\x92P", "R-P"},
    {"D\xE2\x86\x92R", "D-R"},
    {"R->D", "R-D"},
    {"\xCF\x80", "PI"},  // π
    {"LAST X", "LASTX"},
    // Lower case.
    {"sin", "SIN"},
    {"sto ind st x", "STO IND X"},
    {"x<>y", "X<>Y"},
    {"fs? 03", "FS? 03"},
    // Parameters: widths, IND, stack registers with and without ST.
    {"STO 5", "STO 05"},
    {"STO05", "STO 05"},
    {"RCL IND 5", "RCL IND 05"},
    {"RCL X", "RCL X"},
    {"RCL ST Y", "RCL Y"},
    {"ST+ IND ST Z", "ST+ IND Z"},
    {"X<> L", "X<> L"},
    {"ARCL M", "ARCL M"},
    {"FIX 4", "FIX 4"},
    {"FIX4", "FIX 4"},
    {"FIX 04", "FIX 4"},
    {"SCI IND 07", "SCI IND 07"},
    {"ENG IND X", "ENG IND X"},
    {"TONE 9", "TONE 9"},
    {"SIZE 45", "SIZE 045"},
    {"ISG 10", "ISG 10"},
    {"STO 05.03", "STO 05.03"},
    // Labels, GTO and XEQ.
    {"LBL 1", "LBL 01"},
    {"LBL01", "LBL 01"},
    {"LBL A", "LBL A"},
    {"lbl a", "LBL a"},
    {"LBL \"NAME\"", "LBL \"NAME\""},
    {"LBL\"NAME\"", "LBL \"NAME\""},
    {"LBL 'NAME'", "LBL \"NAME\""},
    {"LBL \"A B\"", "LBL \"A\xA0" "B\""},
    {"GTO 1", "GTO 01"},
    {"GTO 15", "GTO 15"},
    {"GTO a", "GTO a"},
    {"GTO \"NAME\"", "GTO \"NAME\""},
    {"GTO IND 12", "GTO IND 12"},
    {"GTO IND ST X", "GTO IND X"},
    {"XEQ 05", "XEQ 05"},
    {"XEQ J", "XEQ J"},
    {"XEQ \"PRG\"", "XEQ \"PRG\""},
    {"XEQ IND Z", "XEQ IND Z"},
    {"XEQ \"SIN\"", "SIN"},
    {"END", "END"},
    {".END.", "END"},
    {"45 .END.", "END"},
    // Text steps and the ways of writing an append.
    {"\"HELLO\"", "\"HELLO\""},
    {"\"A B\"", "\"A\xA0" "B\""},
    {"\"A;B\" ; not the comment", "\"A;B\""},
    {"\"|-ABC\"", "\"|ABC\""},
    {"\"\xE2\x94\x9C" "ABC\"", "\"|ABC\""},  // "├ABC"
    {"\"\xE2\x8A\xA6" "ABC\"", "\"|ABC\""},  // "⊦ABC"
    {">\"ABC\"", "\"|ABC\""},
    {"\xE2\x94\x9C\"ABC\"", "\"|ABC\""},
    {"\"\"", "\"\""},
    {"'TEXT'", "\"TEXT\""},
    // Numbers as they are printed.
    {"1.5", "1.5"},
    {"-2", "-2"},
    {"\xE2\x88\x92" "2", "-2"},
    {"1E3", "1E3"},
    {"1 E3", "1E3"},
    {"05 1 E3", "1E3"},
    {"1.5 E-3", "1.5E-3"},
    {"1.5e-3", "1.5E-3"},
    {"E3", "1E3"},
    {"E-3", "1E-3"},
    {"-E3", "-1E3"},
    {"E", "1"},
    {".", "0."},
    {".5", "0.5"},
    {"-.5", "-0.5"},
    {"12", "12"},
    {"07 365.25", "365.25"},
};

std::string readone(const std::string& line, std::string& why) {
  stepparts p;
  bool none, endmark;
  if (!readlistingline(line, p, none, endmark, why)) return "<error>";
  if (none) return "<none>";
  return steptextof(p);
}

TEST(Listing, SpellingsGiveTheStepKeyingRecords) {
  for (const spelled& s : kspelled) {
    std::string why;
    EXPECT_EQ(readone(s.line, why), s.step) << "line: " << s.line << " " << why;
  }
}

TEST(Listing, LinesWithoutAStepAndLinesThatCannotBeRead) {
  const char* nostep[] = {"", "   \t ", "; a comment", "// another", "12 ; step number only? no: a number"};
  std::string why;
  for (const char* l : {nostep[0], nostep[1], nostep[2], nostep[3]}) EXPECT_EQ(readone(l, why), "<none>") << l;
  // A lone number before a comment is a number step, not a step number.
  EXPECT_EQ(readone(nostep[4], why), "12");

  struct bad {
    const char* line;
    const char* why;
  };
  const bad kbad[] = {
      {"FOO", "no such function"},
      {"X>=Y?", "no such function"},  // the HP-41 has none
      {"SIN 05", "takes no parameter"},
      {"STO", "missing"},
      {"STO 123", "out of range"},
      {"FIX 12", "out of range"},
      {"FIX X", "not a number"},
      {"STO 05 06", "too much"},
      {"LBL 100", "00 to 99"},
      {"LBL", "missing"},
      {"\"ABC", "closing quote"},
      {"END 5", "END takes nothing"},
      {"RCL d", "not a number or a stack register"},  // synthetic: a status register
      {"STO IND b", "not a number or a stack register"},
  };
  for (const bad& b : kbad) {
    std::string w;
    EXPECT_EQ(readone(b.line, w), "<error>") << b.line;
    EXPECT_NE(w.find(b.why), std::string::npos) << b.line << ": " << w;
  }
}

TEST(Listing, SeveralProgramsLoadOneAfterAnother) {
  const char* text =
      "\xEF\xBB\xBF; two programs\r\n"
      "01 LBL \"ONE\"\r\n"
      "02 1\r\n"
      "03 END\r\n"
      "\r\n"
      "01 LBL \"TWO\"\n"
      "02 2\n"
      "03 .END.\n";
  std::vector<std::string> steps;
  std::string err;
  ASSERT_TRUE(readlisting(text, steps, err)) << err;
  EXPECT_EQ(steps, (std::vector<std::string>{"LBL \"ONE\"", "1", "END", "LBL \"TWO\"", "2", "END"}));
}

TEST(Listing, AnUnreadableLineIsNamedAndNothingIsRead) {
  std::vector<std::string> steps{"untouched"};
  std::string err;
  EXPECT_FALSE(readlisting("01 LBL \"A\"\n02 SIN\n\n04 FROB 12\n05 END\n", steps, err));
  EXPECT_TRUE(steps.empty());
  EXPECT_NE(err.find("Line 4"), std::string::npos) << err;
  EXPECT_NE(err.find("\"04 FROB 12\""), std::string::npos) << err;
}

// A program that touches every kind of step.
const std::vector<std::string> kprogram = {
    "LBL \"ALL\"", "LBL 01",      "LBL a",      "1.5",         "-2",          "1E-3",
    "0.",          "ENTER^",      "ENTER",      "STO 05",      "RCL IND 12",  "ST+ X",
    "ST* IND Z",   "X<> 07",      "FIX 4",      "SCI IND 03",  "SF 21",       "FC?C 55",
    "ISG 10",      "\"HELLO\"",   "\"|A\xA0" "B\"", "\"\"",     "'|BAR'",      "GTO 01",
    "GTO a",       "GTO IND 05",  "XEQ \"ALL\"", "XEQ IND X", "X<=Y?",       "SQRT",
    "1/X",         "10^X",        "S+",         "CLS",         "SREG 11",     "HMS",
    "ALENG",       "DRAW",        "STO 05.03",  "END",
};

TEST(Listing, RoundTrips) {
  // memory -> listing -> memory, step for step.
  std::string listing = writelisting(kprogram);
  std::vector<std::string> back;
  std::string err;
  ASSERT_TRUE(readlisting(listing, back, err)) << err;
  EXPECT_EQ(back, kprogram);
  // listing -> memory -> listing, line for line.
  EXPECT_EQ(writelisting(back), listing);
  // The listing is clean: numbered lines, ASCII names, quotes as written.
  EXPECT_NE(listing.find("01 LBL \"ALL\"\n02 LBL 01\n"), std::string::npos);
  EXPECT_NE(listing.find("21 >\"A B\"\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("\n40 END\n"), std::string::npos);
  // A messy listing settles on the same memory once read.
  std::vector<std::string> messy;
  ASSERT_TRUE(readlisting("1\xE2\x99\xA6LBL \"ALL\"\n2 x\xE2\x87\x84y ; swap\n3 \"\xE2\x94\x9CZ\"\n", messy, err));
  EXPECT_EQ(messy, (std::vector<std::string>{"LBL \"ALL\"", "X<>Y", "\"|Z\""}));
}

// Bytes that have no printable character, as published listings write
// them inside texts and names.
TEST(Listing, HexEscapesInTextsReadAsTheirBytes) {
  using namespace std::string_literals;
  const std::string blanks13(13, '\xA0');
  struct escaped {
    const char* line;
    std::string step;
  };
  const escaped kcases[] = {
      {"02 \"\\00\\08\"", "\"\x00\x08\""s},
      {"03 \"\\27             \"", "\"'" + blanks13 + "\""},  // a quote mark and 13 blanks
      {"\"\\8D\\BE\"", "\"\x8D\xBE\""},
      {"\"\\8d\\be\"", "\"\x8D\xBE\""},
      {"\"\\20X\\A0\"", "\"\xA0X\xA0\""},  // an escaped blank is the calculator's blank
      {">\"\\0D\"", "\"|\x0D\""},
      {"\"\xE2\x94\x9C\\7E\"", "\"|~\""},
      {"LBL \"\\01A\"", "LBL \"\x01" "A\""},
      {"XEQ \"\\01A\"", "XEQ \"\x01" "A\""},
      // A backslash without two hex digits after it is a backslash.
      {"\"C:\\TEMP\\1\"", "\"C:\\TEMP\\1\""},
      {"\"\\\"", "\"\\\""},
      {"\"\\5C41\"", "\"\\41\""},
      {"\"caf\xC3\xA9\"", "\"caf\xE9\""},
  };
  for (const escaped& c : kcases) {
    std::string why;
    EXPECT_EQ(readone(c.line, why), c.step) << c.line << " " << why;
  }
  // Steps of program memory hold their bytes as they are.
  stepparts p;
  ASSERT_TRUE(splitstep("\"\\41\"", p));
  EXPECT_EQ(p.text, "\\41");
}

TEST(Listing, TextBytesGoOutAsEscapesAndComeBackTheSame) {
  using namespace std::string_literals;
  struct written {
    std::string step;
    const char* line;
  };
  const written kcases[] = {
      {"\"\x00\x08\""s, "\"\\00\\08\""},
      {"\"'" + std::string(13, '\xA0') + "\"", "\"'             \""},
      {"\"\x8D\xBE\"", "\"\\8D\\BE\""},
      {"\"caf\xE9\"", "\"caf\\E9\""},
      {"\"\x7F\x1B[2J\"", "\"\\7F\\1B[2J\""},
      {"\"|\x0D\"", ">\"\\0D\""},
      {"'|\x01'", "'|\\01'"},
      {"LBL \"\x01" "A\"", "LBL \"\\01A\""},
      {"GTO \"\x9B\"", "GTO \"\\9B\""},
      // What would read back as something else is escaped too.
      {"\"\\41\"", "\"\\5C41\""},
      {"\"A\"B;C\"", "\"A\\22B;C\""},
      {"\"C:\\TEMP\"", "\"C:\\TEMP\""},
  };
  std::vector<std::string> steps;
  for (const written& c : kcases) {
    steps.push_back(c.step);
    EXPECT_EQ(writelisting({c.step, "END"}), "01 " + std::string(c.line) + "\n02 END\n") << c.line;
  }
  steps.push_back("END");
  const std::string listing = writelisting(steps);
  for (unsigned char c : listing) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << int(c);
  std::vector<std::string> back;
  std::string err;
  ASSERT_TRUE(readlisting(listing, back, err)) << err;
  EXPECT_EQ(back, steps);
}

TEST(Listing, StepNumbersPassNinetyNineAndAnEndCloses) {
  std::vector<std::string> steps(120, "SIN");
  std::string l = writelisting(steps);
  EXPECT_NE(l.find("\n99 SIN\n100 SIN\n"), std::string::npos);
  EXPECT_NE(l.find("\n120 SIN\n121 END\n"), std::string::npos);
  EXPECT_EQ(writelisting({"SIN", "END"}), "01 SIN\n02 END\n");
}

}  // namespace
}  // namespace zelvan

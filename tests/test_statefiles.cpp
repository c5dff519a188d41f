// Flag set and register files: written, read back, and refused whole when
// they are not what they claim.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "state/calcstate.h"
#include "session/startup.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "operations/flags.h"
#include "interchange/statefiles.h"
#include "tests/support.h"

using namespace zelvan;
using zelvan::testing::calctest;

namespace {

// Binary mode keeps the CR LF line ends as they are, since the tests compare them byte for byte.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary stream closes at the end of the statement, so the text is on disk before a load
// reads it.
void spit(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Register n is in record n + 1, so reg(0) reads record 1.
std::string reg(int n) { return trim(db::registers.raw_in(n + 1, db::registers.fieldindex("mem"))); }

}  // namespace

class StateFiles : public calctest {};

TEST_F(StateFiles, FlagSetRoundTrip) {
  setflag(2);
  setflag(40);
  clearflag(26);
  std::string err, file = f.file("set.flg");
  ASSERT_TRUE(saveflagfile(file, err)) << err;
  std::string text = slurp(file);
  // One line for each flag from flag 0 on: 0 and 1 are clear and 2 is set, three characters a line
  // with CR LF.
  EXPECT_EQ(text.substr(0, 9), "0\r\n0\r\n1\r\n");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), db::flags.count());

  // Flags 2 and 26 are turned the other way first, so only the load can bring the saved settings
  // back.
  clearflag(2);
  setflag(26);
  db::flags.go(10);
  db::flags.remove();  // a hole: numbering must start again from 0
  ASSERT_TRUE(loadflagfile(file, err)) << err;
  EXPECT_TRUE(flagset(2));
  EXPECT_TRUE(flagset(40));
  EXPECT_FALSE(flagset(26));
  // After the load record n holds flag n - 1 again, with no gap where record 10 was removed.
  int fn = db::flags.fieldindex("flagnumber");
  for (int n = 1; n <= db::flags.record_count(); ++n) EXPECT_EQ(db::flags.number_in(n, fn), n - 1);
}

TEST_F(StateFiles, BadFlagFilesChangeNothing) {
  setflag(3);
  const int before = db::flags.count();
  struct bad {
    const char* text;
    const char* says;
  } cases[] = {{"0\r\n1\r\n7\r\n", "line 3"}, {"", "no flags"}, {"0\r\nset\r\n", "line 2"}};
  for (auto& c : cases) {
    std::string err, file = f.file("bad.flg");
    spit(file, c.text);
    EXPECT_FALSE(loadflagfile(file, err)) << c.text;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    EXPECT_EQ(db::flags.count(), before);
    EXPECT_TRUE(flagset(3));
  }
  std::string err;
  EXPECT_FALSE(loadflagfile(f.file("missing.flg"), err));
  EXPECT_FALSE(err.empty());
}

TEST_F(StateFiles, ThreeRegistersRoundTrip) {
  // SIZE 003 holding 1, 2 and an empty value.
  store& m = db::registers;
  while (m.count() > 3) {
    m.go_last();
    m.remove();
  }
  // Removed records stay in the store until it is compacted; after this, records 1 to 3 are all it
  // holds.
  m.compact();
  int fm = m.fieldindex("mem");
  m.set_in(1, fm, "1");
  m.set_in(2, fm, "2");
  m.set_in(3, fm, "");
  // A quote inside a value has to survive the quoting of the file, which is checked after the
  // load.
  m.set_in(2, m.fieldindex("mem3"), "A\"B");
  std::string err, file = f.file("three.mem");
  ASSERT_TRUE(saveregisterfile(file, err)) << err;
  std::string text = slurp(file);
  std::string header = "memnumber,mem";
  for (int i = 1; i <= 25; ++i) header += ",mem" + std::to_string(i);
  EXPECT_EQ(text.substr(0, header.size() + 2), header + "\r\n");
  // The header and three registers, each line ended.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
  // The line of register 2: its number unquoted, the empty mem as a pair of quotes, then mem1 with
  // its 0.
  EXPECT_NE(text.find("\r\n2,\"\",\"0\""), std::string::npos) << text;

  // Overwritten after the save, so the 1 found below must come from the file.
  m.set_in(1, fm, "99");
  ASSERT_TRUE(loadregisterfile(file, err)) << err;
  EXPECT_EQ(m.count(), 3);
  EXPECT_EQ(reg(0), "1");
  EXPECT_EQ(reg(1), "2");
  EXPECT_EQ(reg(2), "");
  EXPECT_EQ(trim(m.raw_in(2, m.fieldindex("mem3"))), "A\"B");
  int fn = m.fieldindex("memnumber");
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(m.number_in(n, fn), n - 1);
}

TEST_F(StateFiles, BadRegisterFilesChangeNothing) {
  const int before = db::registers.count();
  // Thirty values follow the register number, while the header names one column, mem, and a full
  // header has only 26, mem to mem25.
  std::string many = "memnumber,mem\r\n0";
  for (int i = 0; i < 30; ++i) many += ",\"1\"";
  struct bad {
    std::string text;
    const char* says;
  } cases[] = {{"memnumber,mem\r\n0,\"1\r\n", "line 2"},
               {many + "\r\n", "more values"},
               {"memnumber,mem\r\n0,\"" + std::string(40, '9') + "\"\r\n", "longer"},
               {"", "no header"},
               {"memnumber,mem\r\n", "no registers"}};
  for (auto& c : cases) {
    std::string err, file = f.file("bad.mem");
    spit(file, c.text);
    EXPECT_FALSE(loadregisterfile(file, err)) << c.text;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    EXPECT_EQ(db::registers.count(), before);
  }
}

TEST_F(StateFiles, LoadsAreRefusedWithSeveralInstances) {
  // Both files are saved while this instance is alone, so the refusals below cannot come from bad
  // files.
  std::string err, ffile = f.file("a.flg"), mfile = f.file("a.mem");
  ASSERT_TRUE(saveflagfile(ffile, err));
  ASSERT_TRUE(saveregisterfile(mfile, err));
  // Another instance on the folder is its lock, held.
  instancelock other(workfolder());
  ASSERT_TRUE(other.held()) << other.failure();
  EXPECT_FALSE(loadflagfile(ffile, err));
  EXPECT_FALSE(loadregisterfile(mfile, err));
  // One message for each refused load.
  ASSERT_EQ(h.messages.size(), 2u);
  EXPECT_EQ(h.messages[0], "Option is not available with\n instances > 1");
}

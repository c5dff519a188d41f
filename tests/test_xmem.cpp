// Extended-memory files: creating and selecting files, the pointer and its
// forms, data and ASCII records, the failure messages and lift rules, file
// names from alpha that must stay inside extendedmem, GETSUB and PACK, and
// a file that survives a restart.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "state/calcstate.h"
#include "state/commands.h"
#include "session/startup.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "operations/xmem.h"
#include "state/programmemory.h"
#include "tests/support.h"

using namespace zelvan;
using zelvan::testing::runlines;
using zelvan::testing::shown;
namespace fs = std::filesystem;

namespace {

class Xmem : public zelvan::testing::calctest {
 protected:
  std::string stk(const char* f) { return db::stack.rawat(1, db::stack.fieldindex(f)); }
  void setstk(const char* f, const std::string& v) { db::stack.setat(1, db::stack.fieldindex(f), v); }
  void setalpha(const std::string& a) { setstk("alpha", a); }
  std::string alpha() { return rtrim(stk("alpha")); }
  std::string reg(int n) { return db::memoria.rawat(n + 1, db::memoria.fieldindex("mem")); }
  void setreg(int n, const std::string& v) { db::memoria.setat(n + 1, db::memoria.fieldindex("mem"), v); }
  // Runs a routine with a clean message state.
  void run(rid r) {
    cs.hayerror = cs.msgstatus = false;
    cs.msgsent = "";
    callroutine(r);
  }
  std::string msg() { return cs.hayerror ? cs.msgsent : ""; }
  // The current file: "register|length|data" per record, the header first.
  std::vector<std::string> file() {
    std::vector<std::string> v;
    store& s = db::extmem;
    for (s.gofirst(); !s.eof(); s.skip())
      v.push_back(trim(s.raw("register")) + "|" + trim(s.raw("length")) + "|" + trim(s.raw("data")));
    return v;
  }
  std::string ptr() { return file().at(0).substr(2); }
  void create(rid r, const std::string& name, const std::string& n) {
    setalpha(name);
    setstk("x", n);
    run(r);
  }
  void seek(const std::string& p) {
    setstk("x", p);
    run(rid::seek_pointer);
  }
};

}  // namespace

TEST_F(Xmem, CrfldMakesADataFileCurrent) {
  create(rid::create_data_file, "abc", "3");
  EXPECT_EQ(msg(), "");
  EXPECT_EQ(file(), (std::vector<std::string>{"||0", "000||0", "001||0", "002||0"}));
  EXPECT_EQ(cs.curfilextmem, "abc.dat");
  EXPECT_EQ(configvalue(33), "abc.dat");
  EXPECT_TRUE(fs::is_regular_file(f.file("extendedmem/abc.dat")));
  cs.disablestack = "SI";
  create(rid::create_ascii_file, "ABC", "2");
  EXPECT_EQ(msg(), "DUP FL");
  EXPECT_EQ(cs.disablestack, "NO") << "only CRFLAS's DUP FL error enables the lift";
  EXPECT_FALSE(fs::exists(f.file("extendedmem/abc.asc")));
  EXPECT_EQ(cs.curfilextmem, "abc.dat");

  cs.disablestack = "SI";
  create(rid::create_ascii_file, "Notes", "2.5");
  EXPECT_EQ(msg(), "");
  EXPECT_EQ(cs.disablestack, "SI");
  EXPECT_EQ(cs.curfilextmem, "notes.asc");
  EXPECT_EQ(file(), (std::vector<std::string>{"||0", "000|000|", "001|000|"}));
  create(rid::create_data_file, "empty", "0");
  EXPECT_EQ(file(), (std::vector<std::string>{"||0"}));
  create(rid::create_data_file, "", "3");
  EXPECT_EQ(msg(), "") << "an empty name does nothing";
  EXPECT_EQ(cs.curfilextmem, "empty.dat");
}

TEST_F(Xmem, NamesNeverLeaveTheFolder) {
  create(rid::create_data_file, "keep", "1");
  const std::vector<std::string> bad = {"../evil", "a/b", "..", ".hidden", "x\\y", "a..b", std::string("a\x01", 2)};
  for (auto& n : bad) {
    create(rid::create_data_file, n, "2");
    EXPECT_EQ(msg(), "NONEXISTENT") << n;
    EXPECT_EQ(cs.curfilextmem, "keep.dat") << n;
    setalpha(n);
    run(rid::purge_file);
    EXPECT_EQ(msg(), "FL NOT FOUND") << n;
    run(rid::seek_pointer_by_name);
    EXPECT_EQ(msg(), "FL NOT FOUND") << n;
  }
  EXPECT_FALSE(fs::exists(f.file("evil.dat")));
  EXPECT_FALSE(fs::exists(f.file("extendedmem/a")));
  size_t files = 0;
  for (auto& e : fs::directory_iterator(f.file("extendedmem")))
    if (e.path().extension() == ".dat" || e.path().extension() == ".asc") ++files;
  EXPECT_EQ(files, 1u);
}

TEST_F(Xmem, NoCurrentFileIsNonexistent) {
  for (rid r : {rid::resize_file, rid::clear_file, rid::seek_pointer, rid::recall_pointer, rid::get_file_register, rid::save_x_to_file, rid::get_all_registers,
                rid::save_all_registers, rid::get_register_block, rid::save_register_block, rid::append_record, rid::insert_record, rid::delete_record,
                rid::append_characters, rid::insert_characters, rid::delete_characters, rid::append_record_to_alpha, rid::get_record_into_alpha, rid::find_in_file,
                rid::load_file_as_program}) {
    setalpha("");
    setstk("x", "1");
    run(r);
    EXPECT_EQ(msg(), "NONEXISTENT") << routinename(r);
    EXPECT_EQ(stk("x"), "1") << routinename(r);
  }
}

TEST_F(Xmem, GetxToTheEndOfTheFile) {
  create(rid::create_data_file, "d", "2");
  setstk("x", "5");
  setstk("y", "6");
  run(rid::get_file_register);
  EXPECT_EQ(stk("x"), "0");
  EXPECT_EQ(stk("y"), "5") << "GETX lifts";
  EXPECT_EQ(ptr(), "1");
  run(rid::get_file_register);
  EXPECT_EQ(ptr(), "2") << "one past the end";
  setstk("x", "7");
  run(rid::get_file_register);
  EXPECT_EQ(msg(), "END OF FL");
  EXPECT_EQ(stk("x"), "7");
  // SAVEX writes the text of X unchanged and steps on.
  seek("1");
  setstk("x", "\"AB    \"");
  run(rid::save_x_to_file);
  EXPECT_EQ(file()[2], "001||\"AB    \"");
  EXPECT_EQ(ptr(), "2");
  run(rid::save_x_to_file);
  EXPECT_EQ(msg(), "END OF FL");
  run(rid::recall_pointer);
  EXPECT_EQ(stk("x"), "2");
}

TEST_F(Xmem, SeekptChecksRecordAndCharacter) {
  create(rid::create_ascii_file, "t", "2");
  setalpha("ABCDEF");
  seek("0");
  run(rid::append_characters);
  seek("0.006");
  EXPECT_EQ(msg(), "") << "the end of the record is a position";
  EXPECT_EQ(ptr(), "0.006");
  seek("0.007");
  EXPECT_EQ(msg(), "END OF REC");
  EXPECT_EQ(ptr(), "0.006");
  seek("2");
  EXPECT_EQ(msg(), "END OF FL");
  seek("-1");
  EXPECT_EQ(msg(), "END OF FL");
  seek("1000");
  EXPECT_EQ(msg(), "END OF FL");
  create(rid::create_data_file, "d", "2");
  seek("1.9");
  EXPECT_EQ(msg(), "") << "a data file has no character positions";
  // SEEKPTA selects by name; RCLPTA hands the stored text on.
  setalpha("T");
  setstk("x", "1");
  run(rid::seek_pointer_by_name);
  EXPECT_EQ(cs.curfilextmem, "t.asc");
  EXPECT_EQ(ptr(), "1");
  setalpha("d");
  run(rid::recall_pointer_by_name);
  EXPECT_EQ(cs.curfilextmem, "d.dat");
  EXPECT_EQ(trim(stk("x")), "1.9");
  setalpha("nosuch");
  run(rid::seek_pointer_by_name);
  EXPECT_EQ(msg(), "FL NOT FOUND");
  setstk("x", "3");
  run(rid::recall_pointer_by_name);
  EXPECT_EQ(msg(), "");
  EXPECT_EQ(stk("x"), "3");
  EXPECT_EQ(cs.curfilextmem, "d.dat");
}

TEST_F(Xmem, AsciiRecordsAndCharacters) {
  create(rid::create_ascii_file, "t", "0");
  setalpha("ABC");
  run(rid::append_record);
  EXPECT_EQ(ptr(), "000.000");
  EXPECT_EQ(file()[1], "000|003|ABC");
  setalpha("DEF");
  run(rid::append_characters);
  EXPECT_EQ(file()[1], "000|006|ABCDEF");
  EXPECT_EQ(ptr(), "0.006");
  seek("0.002");
  setalpha("XY");
  run(rid::insert_characters);
  EXPECT_EQ(file()[1], "000|008|ABXYCDEF");
  EXPECT_EQ(ptr(), "0.004");
  seek("0.008");
  run(rid::insert_characters);
  EXPECT_EQ(file()[1], "000|010|ABXYCDEFXY") << "at the end INSCHR appends";
  EXPECT_EQ(ptr(), "0.010");
  // DELCHR with 5 at character 4 of ABCDEF removes EF.
  setalpha("ABCDEF");
  run(rid::append_record);
  seek("1.004");
  setstk("x", "5");
  run(rid::delete_characters);
  EXPECT_EQ(file()[2], "001|004|ABCD");
  EXPECT_EQ(ptr(), "1.004");
  EXPECT_EQ(stk("x"), "5");
  // INSREC at record 0 renumbers the rest.
  seek("0");
  setalpha("NEW");
  run(rid::insert_record);
  EXPECT_EQ(file(), (std::vector<std::string>{"||0", "000|003|NEW", "001|010|ABXYCDEFXY", "002|004|ABCD"}));
  seek("1");
  run(rid::delete_record);
  EXPECT_EQ(file(), (std::vector<std::string>{"||1", "000|003|NEW", "001|004|ABCD"}));
  // INSREC past the end changes nothing.
  seek("1");
  db::extmem.gofirst();
  db::extmem.set("data", "5");
  run(rid::insert_record);
  EXPECT_EQ(msg(), "END OF FL");
  EXPECT_EQ(file().size(), 3u);
}

TEST_F(Xmem, CharacterFunctionsNeedAnAsciiFile) {
  create(rid::create_data_file, "d", "2");
  for (rid r : {rid::append_characters, rid::insert_characters, rid::delete_characters}) {
    run(r);
    EXPECT_EQ(msg(), "FL TYPE ERR") << routinename(r);
  }
  create(rid::create_ascii_file, "t", "2");
  setalpha("");
  for (rid r : {rid::get_all_registers, rid::save_all_registers, rid::get_register_block, rid::save_register_block}) {
    cs.disablestack = "SI";
    run(r);
    EXPECT_EQ(msg(), "FL TYPE ERR") << routinename(r);
    EXPECT_EQ(cs.disablestack, "SI") << routinename(r);
  }
}

TEST_F(Xmem, GetrecTwiceReadsALongRecordInPieces) {
  create(rid::create_ascii_file, "t", "0");
  setalpha("ABCDEFGHIJKLMNOPQRSTUVWX");
  run(rid::append_record);
  setalpha("YZ0123456789abcdefghijkl");
  seek("0");
  run(rid::append_characters);
  setalpha("mnop");
  run(rid::append_characters);
  seek("0");
  run(rid::get_record_into_alpha);
  EXPECT_EQ(alpha(), "ABCDEFGHIJKLMNOPQRSTUVWX");
  EXPECT_EQ(ptr(), "0.024");
  run(rid::get_record_into_alpha);
  EXPECT_EQ(alpha(), "YZ0123456789abcdefghijkl");
  EXPECT_EQ(ptr(), "0.048");
  setalpha("12345678901234567890");
  run(rid::append_record_to_alpha);
  EXPECT_EQ(alpha(), "12345678901234567890mnop");
  EXPECT_EQ(ptr(), "0.052");
  // Past the end of the file: the pointer is written again, GETREC empties
  // alpha.
  seek("0");
  db::extmem.gofirst();
  db::extmem.set("data", "4.007");
  run(rid::append_record_to_alpha);
  EXPECT_EQ(alpha(), "12345678901234567890mnop");
  EXPECT_EQ(ptr(), "4.007");
  run(rid::get_record_into_alpha);
  EXPECT_EQ(alpha(), "");
}

TEST_F(Xmem, PosflFindsTextInRecordsOnly) {
  create(rid::create_ascii_file, "t", "0");
  for (const char* r : {"APPLE", "BANANA", "CHERRY PIE"}) {
    setalpha(r);
    run(rid::append_record);
  }
  setalpha("ANA");
  cs.disablestack = "SI";
  run(rid::find_in_file);
  EXPECT_EQ(stk("x"), "  1.001");
  EXPECT_EQ(ptr(), "1.001");
  EXPECT_EQ(cs.disablestack, "SI");
  setalpha("002");  // the pointer text of APPREC, which lives in the header
  db::extmem.gofirst();
  db::extmem.set("data", "002.000");
  run(rid::find_in_file);
  EXPECT_EQ(stk("x"), "-1");
  EXPECT_EQ(ptr(), "002.000");
}

TEST_F(Xmem, RegistersToAndFromADataFile) {
  create(rid::create_data_file, "d", "3");
  db::memoria.go(1);
  for (int k = 0; k < 100; ++k) setreg(k, std::to_string(k * 10));
  setstk("x", "1.002");
  seek("1");
  setstk("x", "4.005");
  run(rid::save_register_block);  // R04, R05 into records 001, 002
  EXPECT_EQ(file(), (std::vector<std::string>{"||1", "000||0", "001||40", "002||50"}));
  setstk("x", "98.099");
  seek("0");
  setstk("x", "98.099");
  run(rid::get_register_block);
  EXPECT_EQ(reg(98), "0");
  EXPECT_EQ(reg(99), "40");
  setstk("x", "5.004");  // eee below bbb: nothing
  run(rid::get_register_block);
  EXPECT_EQ(reg(5), "50");
  // SAVER needs a record for every register.
  setalpha("");
  run(rid::save_all_registers);
  EXPECT_EQ(msg(), "END OF FL");
  run(rid::get_all_registers);
  EXPECT_EQ(msg(), "");
  EXPECT_EQ(reg(0), "0");
  EXPECT_EQ(reg(1), "40");
  EXPECT_EQ(reg(2), "50");
  EXPECT_EQ(reg(3), "30") << "registers past the file keep their values";
  EXPECT_EQ(ptr(), "3");
  setstk("x", "100");
  run(rid::resize_file);
  setreg(7, "\"AB    \"");
  setalpha("D");  // by name, X kept
  setstk("x", "42");
  run(rid::save_all_registers);
  EXPECT_EQ(msg(), "");
  EXPECT_EQ(stk("x"), "42");
  EXPECT_EQ(file()[8], "007||\"AB    \"");
  EXPECT_EQ(ptr(), "100");
}

TEST_F(Xmem, ReszflAndClflKeepTheHeader) {
  create(rid::create_ascii_file, "t", "2");
  seek("1");
  setstk("x", "4");
  run(rid::resize_file);
  EXPECT_EQ(file(), (std::vector<std::string>{"||1", "000|000|", "001|000|", "002|000|", "003|000|"}));
  run(rid::resize_file);
  EXPECT_EQ(file().size(), 5u);
  setstk("x", "1");
  run(rid::resize_file);
  EXPECT_EQ(file(), (std::vector<std::string>{"||1", "000|000|"}));
  setstk("x", "1001");
  run(rid::resize_file);
  EXPECT_EQ(msg(), "NO ROOM");
  EXPECT_EQ(file().size(), 2u);
  run(rid::clear_file);
  EXPECT_EQ(file(), (std::vector<std::string>{"||1"}));
}

TEST_F(Xmem, PurflRemovesEveryKindAndTheCurrentFileGoesWithIt) {
  create(rid::create_data_file, "gone", "1");
  create(rid::create_ascii_file, "other", "1");
  std::ofstream(f.file("extendedmem/GONE.prg")) << "LBL \"GONE\"\n";
  create(rid::create_ascii_file, "gone2", "1");
  setalpha("GONE");
  run(rid::purge_file);
  EXPECT_EQ(msg(), "");
  EXPECT_FALSE(fs::exists(f.file("extendedmem/gone.dat")));
  EXPECT_FALSE(fs::exists(f.file("extendedmem/GONE.prg")));
  EXPECT_TRUE(fs::exists(f.file("extendedmem/other.asc")));
  run(rid::purge_file);
  EXPECT_EQ(msg(), "FL NOT FOUND");
  setalpha("gone2");
  run(rid::purge_file);
  EXPECT_EQ(cs.curfilextmem, "") << "no file is current once it is gone";
  run(rid::get_file_register);
  EXPECT_EQ(msg(), "NONEXISTENT");
}

TEST_F(Xmem, AFileThatIsNoStoreIsRefused) {
  create(rid::create_data_file, "good", "1");
  std::ofstream(f.file("extendedmem/bad.dat")) << "not a database at all\n";
  setalpha("bad");
  setstk("x", "0");
  run(rid::seek_pointer_by_name);
  EXPECT_EQ(msg(), "NONEXISTENT");
  EXPECT_EQ(cs.curfilextmem, "good.dat");
  run(rid::get_file_register);
  EXPECT_EQ(msg(), "") << "the current file is still open";
}

TEST_F(Xmem, GetsubReplacesTheLastProgram) {
  replaceprogram({"LBL \"KEEP\"", "1", "RTN", "LBL \"OLD\"", "2", "END"});
  create(rid::create_ascii_file, "prog", "0");
  for (const char* r : {"3", "ENTER^", "4", "+"}) {
    setalpha(r);
    run(rid::append_record);
  }
  run(rid::load_file_as_program);
  std::vector<std::string> steps;
  for (int k = 1; k <= stepcount(); ++k) steps.push_back(steplinetext(k));
  EXPECT_EQ(steps, (std::vector<std::string>{"LBL \"KEEP\"", "1", "RTN", "LBL \"PROG\"", "3", "ENTER^", "4", "+"}));
  replaceprogram({"1", "2"});
  run(rid::load_file_as_program);
  EXPECT_EQ(stepcount(), 5) << "without a global label all of memory goes";
  EXPECT_EQ(steplinetext(1), "LBL \"PROG\"");
}

TEST_F(Xmem, PackKeepsTheSteps) {
  replaceprogram({"LBL \"A\"", "1", "2"});
  run(rid::pack_program_memory);
  EXPECT_EQ(msg(), "");
  EXPECT_EQ(stepcount(), 3);
  EXPECT_EQ(steplinetext(3), "2");
  EXPECT_EQ(pointerstep(), 1);
}

TEST(XmemRestart, ADataFileAndItsPointerSurviveARestart) {
  zelvan::testing::tempfolder f;
  // abc, 3 CRFLD; 7 SAVEX; 8 SAVEX; restart; 0 SEEKPT; GETX GETX; RCLPT.
  auto r = runlines(f.str(),
                    "key 4\ntype ABC\nkey 4\nkey 74\nxeq CRFLD\nkey 52\nxeq SAVEX\nkey 53\nxeq SAVEX\n"
                    "restart\nshow config 33\nshow state curfilextmem\nxeq RCLPT\nshow x\n"
                    "key 82\nxeq SEEKPT\nxeq GETX\nxeq GETX\nshow x\nshow y\nxeq RCLPT\nshow x\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out, "config 33"), "abc.dat");
  EXPECT_EQ(shown(r.out, "state curfilextmem"), "abc.dat");
  EXPECT_NE(r.out.find("x: 2\n"), std::string::npos) << "the pointer as it was left:\n" << r.out;
  EXPECT_EQ(shown(r.out, "x"), "2");
  EXPECT_EQ(shown(r.out, "y"), "7");
  EXPECT_NE(r.out.find("x: 8\ny: 7\n"), std::string::npos) << r.out;
}

TEST(XmemRestart, ACurrentFileThatIsGoneLeavesNoCurrentFile) {
  zelvan::testing::tempfolder f;
  auto r = runlines(f.str(), "config 33 ../../etc/passwd\nrestart\nshow state curfilextmem\n"
                             "config 33 missing.dat\nrestart\nshow state curfilextmem\nxeq GETX\nshow display\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out, "state curfilextmem"), "");
  EXPECT_EQ(shown(r.out, "display"), "NONEXISTENT");
}

// A link in extendedmem that leads outside it names no file, at start-up
// (configuration record 33) and by name from alpha alike.
TEST(XmemRestart, LinksOutOfTheFolderAreNoFiles) {
  zelvan::testing::tempfolder f;
  ASSERT_EQ(runlines(f.str(), "key 4\ntype ABC\nkey 4\nkey 74\nxeq CRFLD\n").status, 0);
  const std::string outside = f.str() + "-outside.dat";
  fs::rename(f.file("extendedmem/abc.dat"), outside);
  fs::create_symlink(outside, f.file("extendedmem/abc.dat"));
  auto r = runlines(f.str(), "show state curfilextmem\nkey 4\ntype ABC\nkey 4\nxeq PURFL\nshow display\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(shown(r.out, "state curfilextmem"), "");
  EXPECT_EQ(shown(r.out, "display"), "FL NOT FOUND");
  EXPECT_TRUE(fs::exists(outside));
  fs::remove(outside);
}

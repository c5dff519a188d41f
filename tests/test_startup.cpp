// Start-up and shutdown of an instance, the working folder, and instances
// running side by side.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <vector>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>
#include <thread>

#include "app/script.h"
#include "state/calcstate.h"
#include "app/headless.h"
#include "session/startup.h"
#include "store/stores.h"
#include "operations/flags.h"
#include "tests/support.h"

using namespace zelvan;
namespace fs = std::filesystem;

namespace {

using folder = zelvan::testing::tempfolder;
using zelvan::testing::runlines;

zelvan::testing::scriptresult script(const std::string& f, const std::string& text) { return runlines(f, text); }

std::string showline(const std::string& folder, const std::string& what) {
  auto r = script(folder, "show " + what + "\n");
  std::string prefix = what + ": ";
  auto p = r.out.find(prefix);
  if (p == std::string::npos) return "<" + r.out + r.err + ">";
  auto e = r.out.find('\n', p);
  return r.out.substr(p + prefix.size(), e - p - prefix.size());
}

// A started calculator on a folder, with the headless platform.
struct started {
  headless h;
  explicit started(const std::string& folder) {
    set_host(&h);
    std::string err;
    ok = startup(folder, err);
    error = err;
    if (ok) startup_finish();
  }
  ~started() {
    if (isstarted()) shutdown();
    set_host(nullptr);
  }
  bool ok;
  std::string error;
};

}  // namespace

TEST(Startup, AFirstStartCreatesAndFillsTheWorkingFolder) {
  folder f;
  ASSERT_FALSE(fs::exists(f.p));
  started s(f.str());
  ASSERT_TRUE(s.ok) << s.error;
  for (const char* d : {"dat", "programs", "extendedmem", "docs", "bmps"})
    EXPECT_TRUE(fs::is_directory(f.p / d)) << d;
  EXPECT_TRUE(fs::exists(f.p / "mem.41c"));
  EXPECT_TRUE(fs::exists(f.p / "template.41c"));
  EXPECT_TRUE(fs::exists(f.p / "dat/stack.41c"));
  EXPECT_EQ(db::registers.record_count(), 100);
  db::registers.go(100);
  EXPECT_EQ(db::registers.number("memnumber"), 99);
  EXPECT_EQ(db::registers.text("mem25"), "0");
  EXPECT_EQ(db::flags.record_count(), 56);
  EXPECT_TRUE(flagset(26));
  EXPECT_FALSE(flagset(11));
  EXPECT_EQ(db::user_keys.record_count(), 68);
  EXPECT_TRUE(db::user_keys.locate([] { return db::user_keys.text("keycod") == "-84"; }));
  EXPECT_EQ(db::user_keys.text("keyproc"), "NULL");
  EXPECT_EQ(db::program.record_count(), 0);
  EXPECT_EQ(db::character_table.record_count(), 256);
  EXPECT_EQ(db::tones.record_count(), 10);
  EXPECT_GE(db::background_pictures.record_count(), 21);
  EXPECT_GT(db::function_dictionary.record_count(), 100);
  db::stack.go_first();
  for (const char* fld : {"x", "y", "z", "t", "l", "m", "n", "o", "p", "x3", "t3"})
    EXPECT_EQ(db::stack.text(fld), "0") << fld;
  EXPECT_EQ(db::stack.text("alpha"), "");
  EXPECT_EQ(cs.stack_levels, 4);
  // Every configuration record the calculator reads has a value and a comment.
  for (int n : {1, 2, 3, 4, 6, 7, 8, 25, 26, 27, 28, 29, 30, 31, 32, 74, 80}) {
    db::config.go(n);
    EXPECT_NE(db::config.text("value"), "") << n;
    EXPECT_NE(db::config.text("comment"), "") << n;
  }
  EXPECT_TRUE(display_format() == number_format::fix);
  EXPECT_EQ(display_digits(), 4);
  EXPECT_TRUE(angle_mode() == angle_unit::deg);
  EXPECT_EQ(angle_mode(), angle_unit::deg);
  EXPECT_EQ(cs.stats_origin, 11);
  EXPECT_EQ(cs.display_chars, 12);
  EXPECT_EQ(cs.mantissa_digits_max, 10);
  EXPECT_EQ(cs.exponent_width_max, 3);
  EXPECT_EQ(cs.pse_ms, 1000);
  EXPECT_EQ(cs.running_indicator.size(), 2u);
  EXPECT_TRUE(fs::exists(f.p / "docs/HELP.htm"));
}

TEST(Startup, TheInstanceCountIsResetByTheOnlyInstance) {
  folder f;
  EXPECT_EQ(showline(f.str(), "config 30"), "1");
  EXPECT_EQ(showline(f.str(), "config 30"), "1") << "a clean shutdown uncounts";
  // Left over by instances that ended without closing.
  auto r = script(f.str(), "config 30 3\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(showline(f.str(), "config 30"), "1");
}

TEST(Startup, ConfigurationValuesAreReadAsWritten) {
  folder f;
  struct row {
    const char* script;
    const char* state;
    const char* value;
  } rows[] = {
      {"config 6 abcdef\n", "goose", "ab"},
      {"config 29 yes\n", "mfontstyle", "B"},
      {"config 29 NO\n", "mfontstyle", "N"},
      {"config 1 sci\n", "sci", "true"},
      {"config 1 ENGINEERING\n", "eng", "true"},
      // A format or angle the record does not name is FIX or DEG.
      {"config 1 XYZ\n", "fix", "true"},
      {"config 1 XYZ\n", "sci", "false"},
      {"config 3 grad\n", "grad", "true"},
      {"config 3 radians\n", "rad", "true"},
      {"config 3 XYZ\n", "deg", "true"},
      {"config 2 7\n", "numdec", "7"},
      {"config 31 3\n", "max_e", "4"},
      {"config 25 15\n", "widthmax", "15"},
      {"config 8 nonsense\n", "delaygto", "0"},
  };
  for (auto& r : rows) {
    auto res = script(f.str(), std::string(r.script) + "restart\nshow state " + r.state + "\n");
    EXPECT_EQ(res.status, 0) << res.err;
    EXPECT_NE(res.out.find(std::string("state ") + r.state + ": " + r.value + "\n"), std::string::npos)
        << r.script << " -> " << res.out;
  }
  // The digit count goes into the stack record as well, for the formatting
  // routines.
  {
    started s(f.str());
    ASSERT_TRUE(s.ok);
    db::stack.go_first();
    EXPECT_EQ(db::stack.number("decimals"), 7);
  }
}

TEST(Startup, GradAndRadSetTheirFactor) {
  folder f;
  script(f.str(), "config 3 GRAD\n");
  {
    started s(f.str());
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(angle_mode(), angle_unit::grad);
  }
  script(f.str(), "config 3 RAD\n");
  started s(f.str());
  EXPECT_EQ(angle_mode(), angle_unit::rad);
}

TEST(Startup, FlagElevenStartsAProgramOnceAndIsCleared) {
  folder f;
  static int runs;
  runs = 0;
  setrunprog([] { ++runs; });
  {
    started s(f.str());
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(runs, 0) << "nothing runs with flag 11 clear";
    db::beginop();
    setflag(11);
    setflag(15);  // one of the flags every start clears
    db::commitop();
  }
  {
    started s(f.str());
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(s.h.sounds.size(), 1u) << "BEEP sounds before the automatic start";
    EXPECT_NE(s.h.sounds[0].find("beep.wav"), std::string::npos);
    EXPECT_FALSE(flagset(11));
    EXPECT_FALSE(flagset(15));
  }
  {
    started s(f.str());
    EXPECT_EQ(runs, 1) << "flag 11 was cleared on disk too";
  }
  setrunprog(nullptr);
}

TEST(Startup, ShutdownUncountsTheInstanceAndClosesTheStores) {
  folder f;
  script(f.str(), "");
  std::ofstream(f.p / "0.dbf") << "x";
  std::vector<std::string> files;
  {
    started s(f.str());
    ASSERT_TRUE(s.ok) << s.error;
    for (store* st : db::all())
      if (st->isopen()) files.push_back(st->path());
    ASSERT_GE(files.size(), 13u);
    shutdown();
    EXPECT_FALSE(isstarted());
    for (store* st : db::all()) EXPECT_FALSE(st->isopen()) << st->name();
  }
  // Every store was let go: another instance may now have each one alone.
  for (const auto& file : files) {
    store probe("probe");
    std::string err;
    EXPECT_TRUE(probe.open(file, true, err)) << file << ": " << err;
  }
  store c("config");
  std::string err;
  ASSERT_TRUE(c.open((f.p / "dat/config.41c").string(), false, err)) << err;
  c.go(30);
  EXPECT_EQ(c.text("value"), "0") << "the instance was uncounted on disk";
  // Files of the working folder that are no store are not shutdown's.
  EXPECT_TRUE(fs::exists(f.p / "0.dbf"));
  EXPECT_FALSE(fs::exists(f.p / "1.dbf"));
}

TEST(Startup, ABrokenStoreStopsStartUpAndIsLeftUntouched) {
  folder f;
  script(f.str(), "");
  const std::string junk = "not a store at all";
  { std::ofstream(f.p / "dat/flags.41c", std::ios::trunc) << junk; }
  auto r = script(f.str(), "show\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("flags.41c"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  std::ifstream in(f.p / "dat/flags.41c");
  std::string back((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(back, junk);
  // The instance was not counted.
  store c("config");
  std::string err;
  ASSERT_TRUE(c.open((f.p / "dat/config.41c").string(), false, err)) << err;
  c.go(30);
  EXPECT_EQ(c.text("value"), "0");
}

TEST(Startup, AMissingStoreIsRecreatedAndTheOthersKeepTheirContents) {
  folder f;
  {
    started s(f.str());
    ASSERT_TRUE(s.ok);
    db::beginop();
    db::registers.go(6);
    db::registers.set("mem", "42");
    db::commitop();
  }
  fs::remove(f.p / "dat/mapuser.41c");
  started s(f.str());
  ASSERT_TRUE(s.ok) << s.error;
  EXPECT_EQ(db::user_keys.record_count(), 68);
  db::registers.go(6);
  EXPECT_EQ(db::registers.text("mem"), "42");
}

TEST(Startup, TheExtendedMemoryFileNeverReachesOutsideItsFolder) {
  folder f;
  script(f.str(), "config 33 ../../mem.41c\n");
  {
    started s(f.str());
    ASSERT_TRUE(s.ok);
    EXPECT_FALSE(db::xmem_file.isopen());
    EXPECT_EQ(cs.current_xmem_file, "");
  }
  script(f.str(), "config 33\n");
  started s(f.str());
  EXPECT_FALSE(db::xmem_file.isopen()) << "blank: no file open";
}

// Two processes on one folder, each answering before the other goes on.
TEST(Startup, TwoInstancesShareTheFolder) {
  folder f;
  script(f.str(), "");
  zelvan::testing::driven first(ZELVAN_BINARY, f.str());
  first.send("show config 30\n");
  EXPECT_EQ(first.answer(), "config 30: 1");
  {
    // The first holds the stores: an exclusive open fails.
    store c("config");
    std::string err;
    EXPECT_FALSE(c.open((f.p / "dat/config.41c").string(), true, err));
  }
  zelvan::testing::driven second(ZELVAN_BINARY, f.str());
  second.send("show config 30\nconfig 50 hello\nshow config 30\n");
  EXPECT_EQ(second.answer(), "config 30: 2");
  EXPECT_EQ(second.answer(), "config 30: 2");
  first.send("show config 30\nshow config 50\n");
  EXPECT_EQ(first.answer(), "config 30: 2");
  EXPECT_EQ(first.answer(), "config 50: hello");
  EXPECT_EQ(second.finish(), 0);
  first.send("show config 30\n");
  EXPECT_EQ(first.answer(), "config 30: 1");
  EXPECT_EQ(first.finish(), 0);
  EXPECT_EQ(showline(f.str(), "config 30"), "1");
}

// Eight instances started at the same moment on a folder that does not
// exist yet: every one starts, each store is built once, and all eight are
// counted.
TEST(Startup, ParallelFirstStartsAllStartAndCountEachOther) {
  const int kinstances = 8;
  for (int round = 0; round < 20; ++round) {
    folder f;
    std::vector<std::unique_ptr<zelvan::testing::driven>> all;
    for (int i = 0; i < kinstances; ++i) all.push_back(std::make_unique<zelvan::testing::driven>(ZELVAN_BINARY, f.str()));
    for (auto& in : all) in->send("show x\n");
    for (int i = 0; i < kinstances; ++i) ASSERT_EQ(all[i]->answer(), "x: 0") << "round " << round << " instance " << i;
    for (int i = 0; i < kinstances; ++i)
      EXPECT_EQ(all[i]->ask("config 30"), "config 30: 8") << "round " << round << " instance " << i;
    for (int i = 0; i < kinstances; ++i) {
      std::string rest;
      EXPECT_EQ(all[i]->finish(&rest), 0) << rest;
    }
    EXPECT_EQ(showline(f.str(), "config 30"), "1") << "round " << round;
    // Nothing half-built is left beside the stores.
    for (auto& e : fs::recursive_directory_iterator(f.p))
      EXPECT_EQ(e.path().filename().string().find(".fill"), std::string::npos) << e.path();
  }
}

// While eight instances run, each sees the count 8 and refuses to empty
// program memory; once they have ended, CLP works again.
TEST(Startup, RunningInstancesRefuseClpInEach) {
  folder f;
  ASSERT_EQ(script(f.str(), "key 03 72 61 73 03\n").status, 0);
  std::vector<std::unique_ptr<zelvan::testing::driven>> all;
  for (int i = 0; i < 8; ++i) {
    all.push_back(std::make_unique<zelvan::testing::driven>(ZELVAN_BINARY, f.str()));
    ASSERT_EQ(all.back()->ask("x"), "x: 0");
  }
  for (auto& in : all) {
    EXPECT_EQ(in->ask("config 30"), "config 30: 8");
    in->send("xeq CLP\nkey 04 04\nshow prog\n");
    EXPECT_EQ(in->answer(), "prog:");
    EXPECT_EQ(in->answer(), "01 1");
    EXPECT_EQ(in->answer(), "02 +");
    EXPECT_EQ(in->answer(), "03 2");
  }
  for (auto& in : all) EXPECT_EQ(in->finish(), 0);
  auto r = script(f.str(), "xeq CLP\nkey 04 04\nshow prog\nshow config 30\n");
  EXPECT_EQ(r.out, "prog:\nconfig 30: 1\n");
}

// The count is of the instances that run: one killed (SIGKILL or SIGTERM)
// is not counted from that moment on, by the instances still running and
// by the next start, while those that run stay counted.
TEST(Startup, AKilledInstanceIsNotCounted) {
  for (int signal : {SIGKILL, SIGTERM}) {
    folder f;
    script(f.str(), "");
    zelvan::testing::driven a(ZELVAN_BINARY, f.str()), b(ZELVAN_BINARY, f.str());
    ASSERT_EQ(a.ask("x"), "x: 0");
    ASSERT_EQ(b.ask("config 30"), "config 30: 2");
    // With b running, a one-instance function is refused in a.
    a.send("key 03\nxeq SIN\nkey 03\nxeq CLP\n");
    EXPECT_EQ(a.ask("prog"), "prog:");
    EXPECT_EQ(a.answer(), "01 SIN") << "CLP refused while two run";
    ::kill(b.pid, signal);
    b.finish();
    // a alone: CLP clears program memory.
    a.send("xeq CLP\n");
    EXPECT_EQ(a.ask("prog"), "prog:");
    zelvan::testing::driven c(ZELVAN_BINARY, f.str());
    EXPECT_EQ(c.ask("config 30"), "config 30: 2") << "a and c run";
    a.killnow();
    EXPECT_EQ(c.finish(), 0);
    EXPECT_EQ(showline(f.str(), "config 30"), "1");
    std::error_code ec;
    size_t left = 0;
    for (auto& e : fs::directory_iterator(f.p / "dat/instances", ec)) left += e.path().extension() == ".live";
    // The files of the killed instances go when they are next counted.
    EXPECT_EQ(left, 0u);
  }
}

// What a first start killed while building its stores leaves behind: the
// next start ignores it, builds what is missing and tidies up.
TEST(Startup, LeftoversOfAKilledFirstStartAreRemoved) {
  folder f;
  fs::create_directories(f.p / "dat");
  const char* left[] = {"dat/tones.41c.fill", "dat/stack.41c.fill.4242.00000000deadbeef",
                        "dat/stack.41c.fill.4242.00000000deadbeef.new", "mem.41c.fill.7.1-lock",
                        "template.41c.fill.7.2-wal"};
  for (const char* l : left) std::ofstream(f.p / l) << "half";
  auto r = script(f.str(), "show x\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "x: 0\n");
  for (const char* l : left) EXPECT_FALSE(fs::exists(f.p / l)) << l;
  EXPECT_EQ(showline(f.str(), "reg 99"), "0");
}

// A store that opens but lacks records or fields the calculator reads stops
// the start with what is missing, and the file stays as it was.
TEST(Startup, AStoreMissingWhatTheCalculatorNeedsStopsStartUp) {
  struct row {
    const char* file;
    void (*damage)(store&);
    const char* says;
  } rows[] = {
      {"dat/stack.41c", [](store& s) { s.empty(); }, "0 records, 1 needed"},
      {"dat/stack.41c", [](store& s) { s.dropfield("x"); }, "no field x"},
      {"dat/flags.41c", [](store& s) { for (int k = 56; k > 30; --k) if (s.go(k)) s.remove(); s.compact(); },
       "30 records, 56 needed"},
      {"mem.41c", [](store& s) { s.dropfield("mem7"); s.dropfield("mem"); }, "no field mem, mem7"},
      {"dat/config.41c", [](store& s) { s.dropfield("value"); }, "no field value"},
      {"dat/back_picts.41c", [](store& s) { s.dropfield(s.fields().front().name); }, "no field"},
  };
  for (auto& rw : rows) {
    folder f;
    script(f.str(), "");
    const fs::path file = f.p / rw.file;
    {
      store s("damaged");
      std::string err;
      ASSERT_TRUE(s.open(file.string(), true, err)) << err;
      rw.damage(s);
      ASSERT_TRUE(s.flush(err)) << err;
    }
    auto bytes = [&] {
      std::ifstream in(file, std::ios::binary);
      return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    const std::string before = bytes();
    auto r = script(f.str(), "show x\n");
    EXPECT_EQ(r.status, 1) << rw.file;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(file.string() + ": the store has " + rw.says), std::string::npos) << r.err;
    EXPECT_EQ(bytes(), before) << rw.file;
  }
}

// A working folder this user cannot write is told as such. The start runs in
// a child process as an unprivileged user when the tests run as root.
TEST(Startup, AReadOnlyWorkingFolderIsToldAsSuch) {
  folder f;
  script(f.str(), "");
  fs::permissions(f.p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  const std::string got = zelvan::testing::inchild(
                              [&] {
                                auto r = runlines(f.str(), "show x\n");
                                return std::to_string(r.status) + "|" + r.out + "|" + r.err;
                              },
                              true)
                              .text;
  fs::permissions(f.p, fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(got, "1||error: working folder is read-only: " + f.str() + "\n");
}

TEST(Startup, TheProgramPointerSurvivesARestart) {
  folder f;
  auto r = script(f.str(), "key 03 72 41 73 41\nkey 31 35\nshow step\nkey 03\nrestart\nkey 03\nshow step\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "step: 03 2\nstep: 03 2\n");
}

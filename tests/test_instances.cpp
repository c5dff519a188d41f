// Several instances on one working folder: their operations take turns, a
// killed instance leaves whole operations, and a store another program keeps
// or that cannot be written refuses the key with a message.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "store/stores.h"
#include "base/numformat.h"
#include "tests/support.h"

using namespace zelvan;
namespace fs = std::filesystem;
using zelvan::testing::runlines;
using zelvan::testing::shown;
using zelvan::testing::tempfolder;

namespace {

// Runs fn in n forked processes at once; true when each exited 0.
template <class F>
bool inprocesses(int n, F fn) {
  std::vector<pid_t> kids;
  for (int k = 0; k < n; ++k) {
    pid_t p = fork();
    if (p == 0) _exit(fn(k));
    kids.push_back(p);
  }
  bool ok = true;
  for (pid_t p : kids) {
    int st = 0;
    waitpid(p, &st, 0);
    ok = ok && WIFEXITED(st) && WEXITSTATUS(st) == 0;
  }
  return ok;
}

std::int64_t dataversion(sqlite3* db) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &st, nullptr);
  std::int64_t v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
  sqlite3_finalize(st);
  return v;
}

// A working folder in memory where there is a RAM file system: the rounds
// below test how instances take turns, and a disk flush at each of their
// thousands of commits would only make them slow.
struct ramfolder : tempfolder {
  ramfolder() {
    std::error_code ec;
    if (fs::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0)
      p = fs::path("/dev/shm") / p.filename();
  }
};

}  // namespace

// Each round: 4 instances each add 1 to R01 200 times with ST+ 01, and 4
// processes each append 300 records to one store. The rounds are spread
// over several test cases so that they run side by side.
class TakingTurns : public ::testing::TestWithParam<int> {};

TEST_P(TakingTurns, NoInstanceLosesAnOperation) {
  std::string plus = "key 72\n";
  for (int i = 0; i < 200; ++i) plus += "key 33 61 82 72\n";
  for (int round = 0; round < 5; ++round) {
    ramfolder f;
    ASSERT_EQ(runlines(f.str(), "").status, 0);
    ASSERT_TRUE(inprocesses(4, [&](int) { return runlines(f.str(), plus).status; }));
    auto r = runlines(f.str(), "show reg 1\n");
    ASSERT_EQ(shown(r.out, "reg 1"), "800") << "round " << round;

    std::string err;
    {
      store s("t");
      ASSERT_TRUE(s.create(f.file("dat/appends.41c"), {{"who", fieldkind::number, 2, 0}, {"n", fieldkind::number, 4, 0}}, err));
    }
    ASSERT_TRUE(inprocesses(4, [&](int k) {
      db::set_operation_lock(f.file("dat/operations.lock"));
      store s("appends");
      std::string e;
      if (!s.open(f.file("dat/appends.41c"), false, e)) return 3;
      for (int i = 1; i <= 300; ++i) {
        if (!db::beginop()) return 4;
        s.go_last();
        s.appendblank();
        s.set_number("who", k);
        s.set_number("n", i);
        if (!s.flush(e)) return 5;
        db::commitop();
      }
      return 0;
    }));
    store s("appends");
    ASSERT_TRUE(s.open(f.file("dat/appends.41c"), false, err)) << err;
    ASSERT_EQ(s.record_count(), 1200) << "round " << round;
    // Each process's records are all there, in the order it appended them.
    int next[4] = {1, 1, 1, 1};
    for (s.go_first(); !s.at_end(); s.skip()) {
      int k = int(s.number("who"));
      ASSERT_TRUE(k >= 0 && k < 4);
      ASSERT_EQ(s.number("n"), next[k]++);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rounds, TakingTurns, ::testing::Range(0, 10));

// kill -9 at random moments of a running program that writes R01 all the
// time: every start after it opens the stores, program memory reads back as
// it was loaded, and R01 holds a number.
TEST(Instances, AKilledRunningProgramLeavesWholeStores) {
  tempfolder f;
  ASSERT_EQ(runlines(f.str(), "").status, 0);
  {
    std::ofstream p(f.file("programs/LOOP.prg"), std::ios::binary);
    p << "LBL \"LOOP\"\r\nLBL 01\r\n1\r\nST+ 01\r\nGTO 01\r\n";
  }
  const std::string listing = "prog:\n01 LBL \"LOOP\"\n02 LBL 01\n03 1\n04 ST+ 01\n05 GTO 01\n";
  std::mt19937 rng(11);
  sqlite3* mem = nullptr;
  ASSERT_EQ(sqlite3_open_v2(f.file("mem.41c").c_str(), &mem, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  double last = 0;
  for (int kill = 0; kill < 24; ++kill) {
    std::int64_t v = dataversion(mem);
    zelvan::testing::driven run(ZELVAN_BINARY, f.str());
    run.send("xeq LOOP\n");
    // The run has committed once R01 changed in the file.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (dataversion(mem) == v && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    ASSERT_NE(dataversion(mem), v) << "the program never committed";
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 30000));
    ::kill(run.pid, SIGKILL);
    waitpid(run.pid, nullptr, 0);
    run.pid = -1;

    auto r = runlines(f.str(), "show reg 1\nshow prog\n");
    ASSERT_EQ(r.status, 0) << "kill " << kill << ": " << r.err;
    ASSERT_EQ(r.out.substr(r.out.find("prog:")), listing) << "kill " << kill;
    std::string r1 = shown(r.out, "reg 1");
    ASSERT_TRUE(is_number_text(r1)) << r1;
    EXPECT_GE(text_to_double(r1), last) << "R01 only grows";
    last = text_to_double(r1);
  }
  sqlite3_close(mem);
  EXPECT_GT(last, 0);
}

// Another program holds the stack store's write lock: the key waits 5 s,
// then is refused with the store's name; nothing changed.
TEST(Instances, AStoreKeptByAnotherProgramRefusesTheKey) {
  tempfolder f;
  ASSERT_EQ(runlines(f.str(), "key 74 41\n").status, 0);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(f.file("dat/stack.41c").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  auto t0 = std::chrono::steady_clock::now();
  auto r = runlines(f.str(), "show x\nkey 72 41 73 61\nshow x\n");
  auto took = std::chrono::steady_clock::now() - t0;
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "x: 3\n");
  EXPECT_EQ(r.err, "error: line 2: Store busy: stack\n");
  EXPECT_LT(took, std::chrono::seconds(8)) << "one wait, not one per store or write";
  auto after = runlines(f.str(), "show x\nshow y\n");
  EXPECT_EQ(after.out, "x: 3\ny: 3\n") << "the refused key changed nothing";
}

// The stack store's file cannot be written (a user without the right to it;
// the test drops root's rights, which would write it anyway).
TEST(Instances, AStoreThatCannotBeWrittenRefusesTheKey) {
  tempfolder f;
  ASSERT_EQ(runlines(f.str(), "key 74 41\n").status, 0);
  for (auto& e : fs::recursive_directory_iterator(f.p))
    fs::permissions(e.path(), fs::perms::all, fs::perm_options::add);
  fs::permissions(f.p, fs::perms::all, fs::perm_options::add);
  fs::permissions(f.file("dat/stack.41c"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  int pipefd[2];
  ASSERT_EQ(pipe(pipefd), 0);
  pid_t p = fork();
  if (p == 0) {
    ::close(pipefd[0]);
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
    auto r = runlines(f.str(), "key 72 41 73 61\nshow x\n");
    std::string msg = std::to_string(r.status) + "\n" + r.out + r.err;
    if (write(pipefd[1], msg.data(), msg.size()) < 0) _exit(91);
    _exit(0);
  }
  ::close(pipefd[1]);
  std::string got;
  char buf[512];
  ssize_t n;
  while ((n = read(pipefd[0], buf, sizeof buf)) > 0) got.append(buf, size_t(n));
  ::close(pipefd[0]);
  int st = 0;
  waitpid(p, &st, 0);
  ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
  EXPECT_EQ(got, "1\nerror: line 1: stack: attempt to write a readonly database\n");
  fs::permissions(f.file("dat/stack.41c"), fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(shown(runlines(f.str(), "show x\n").out, "x"), "3") << "memory and file as before the key";
}

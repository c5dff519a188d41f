// An operation that changes several stores stays whole when the process
// dies between their commits: the redo journal completes it at the next
// operation of any instance.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "store/redojournal.h"
#include "store/stores.h"
#include "tests/support.h"

using namespace zelvan;
namespace fs = std::filesystem;
using zelvan::testing::runlines;
using zelvan::testing::shown;
using zelvan::testing::tempfolder;

namespace {

struct twostores {
  tempfolder f{true};
  std::string a = f.file("a.41c"), b = f.file("b.41c"), lock = f.file("operations.lock"),
              journal = f.file("operations.redo");
  twostores() {
    std::string err;
    store s("a"), t("b");
    EXPECT_TRUE(s.create(a, {{"v", fieldkind::text, 20, 0}, {"n", fieldkind::number, 6, 0}}, err)) << err;
    EXPECT_TRUE(t.create(b, {{"v", fieldkind::text, 20, 0}}, err)) << err;
    EXPECT_TRUE(s.open(a, false, err) && t.open(b, false, err)) << err;
    for (int i = 1; i <= 3; ++i) {
      s.appendblank();
      s.set("v", "a" + std::to_string(i));
      s.set_number("n", i);
      t.appendblank();
      t.set("v", "b" + std::to_string(i));
    }
    EXPECT_TRUE(s.flush(err) && t.flush(err)) << err;
  }
  // The records of a store file as a fresh open reads them, with its cursor.
  static std::string contents(const std::string& path) {
    store s("x");
    std::string err, out;
    if (!s.open(path, false, err)) return err;
    out = std::to_string(s.record_number()) + ":";
    for (int r = 1; r <= s.record_count(); ++r) out += " " + s.raw_in(r, 0);
    return out;
  }
};

// One operation changing both stores: a cell and a record put in between in
// a, a record deleted from b and the cursor moved.
void change(store& s, store& t) {
  s.go(2);
  s.set("v", "A2");
  s.insertblank(2);
  s.set("v", "new");
  t.go(1);
  t.remove();
  t.compact();
  t.go(2);
  t.set("v", "B3");
}

}  // namespace

// The process dies after the first store committed and before the second:
// the next operation writes the second from the journal, and writing the
// journal once more changes nothing.
TEST(CommitJournal, CompletesAnOperationCutBetweenTwoCommits) {
  twostores w;
  const std::string beforeb = twostores::contents(w.b);
  pid_t p = fork();
  if (p == 0) {
    db::set_operation_lock(w.lock);
    store s("a"), t("b");
    std::string err;
    if (!s.open(w.a, false, err) || !t.open(w.b, false, err) || !db::beginop()) _exit(2);
    change(s, t);
    if (!s.begin(err) || !t.begin(err)) _exit(3);
    if (!redojournal::write(w.journal, {&s, &t})) _exit(4);
    if (!s.finish(err)) _exit(5);
    _exit(0);  // killed here: b never commits
  }
  int st = 0;
  waitpid(p, &st, 0);
  ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << WEXITSTATUS(st);
  EXPECT_EQ(twostores::contents(w.a), "2: a1 new A2 a3");
  EXPECT_EQ(twostores::contents(w.b), beforeb) << "b did not commit";
  ASSERT_TRUE(fs::exists(w.journal));
  fs::copy_file(w.journal, w.journal + ".copy");

  db::set_operation_lock(w.lock);
  ASSERT_TRUE(db::beginop());
  db::commitop();
  EXPECT_FALSE(fs::exists(w.journal));
  EXPECT_EQ(twostores::contents(w.a), "2: a1 new A2 a3");
  EXPECT_EQ(twostores::contents(w.b), "2: b2 B3");

  fs::rename(w.journal + ".copy", w.journal);
  ASSERT_TRUE(db::beginop());
  db::commitop();
  EXPECT_EQ(twostores::contents(w.a), "2: a1 new A2 a3");
  EXPECT_EQ(twostores::contents(w.b), "2: b2 B3");
  db::set_operation_lock("");
}

// A journal that is cut short or is not one was never complete, so no store
// had committed: it is dropped and nothing changes.
TEST(CommitJournal, AJournalCutShortIsDropped) {
  twostores w;
  const std::string a = twostores::contents(w.a), b = twostores::contents(w.b);
  {
    store s("a"), t("b");
    std::string err;
    ASSERT_TRUE(s.open(w.a, false, err) && t.open(w.b, false, err));
    change(s, t);
    ASSERT_TRUE(s.begin(err) && t.begin(err));
    ASSERT_TRUE(redojournal::write(w.journal, {&s, &t}));
    s.abort();
    t.abort();
  }
  const auto size = fs::file_size(w.journal);
  for (auto cut : {size - 1, size / 2, decltype(size)(3)}) {
    fs::copy_file(w.journal, w.journal + ".whole", fs::copy_options::overwrite_existing);
    fs::resize_file(w.journal, cut);
    std::string err;
    EXPECT_TRUE(redojournal::recover(w.journal, err)) << err;
    EXPECT_FALSE(fs::exists(w.journal));
    EXPECT_EQ(twostores::contents(w.a), a) << "cut at " << cut;
    EXPECT_EQ(twostores::contents(w.b), b) << "cut at " << cut;
    fs::rename(w.journal + ".whole", w.journal);
  }
}

// X<> 01 from the keyboard over and over, the calculator killed at random
// moments: X + R01 is what it was, whichever operation the kill cut.
TEST(CommitJournal, XExchangeKilledAtRandomConservesTheSum) {
  tempfolder f;
  auto setup = runlines(f.str(), "key 73 33 82 72 72 41\nshow x\nshow reg 1\n");
  ASSERT_EQ(setup.out, "x: 1\nreg 1: 2\n");
  std::string swaps;
  for (int i = 0; i < 20000; ++i) swaps += "xeq X<>\nkey 82 72\n";
  std::mt19937 rng(27);
  int cut = 0;
  for (int kill = 0; kill < 30; ++kill) {
    zelvan::testing::driven run(ZELVAN_BINARY, f.str());
    run.send("show x\n");
    ASSERT_NE(run.answer(), "<eof>");
    std::thread feed([&] { run.send(swaps); });
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + rng() % 40000));
    ::kill(run.pid, SIGKILL);
    feed.join();
    waitpid(run.pid, nullptr, 0);
    run.pid = -1;
    cut += fs::exists(f.file("dat/operations.redo"));
    auto r = runlines(f.str(), "show x\nshow reg 1\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string x = shown(r.out, "x"), r1 = shown(r.out, "reg 1");
    ASSERT_TRUE((x == "1" && r1 == "2") || (x == "2" && r1 == "1")) << "kill " << kill << ": " << r.out;
  }
  // How many kills fell between two commits of one operation.
  RecordProperty("cut_between_commits", cut);
}

// The working folder's operation lock between instances that both want it all
// the time: one that takes it again within its turn never keeps the other
// out, and each one's operations stay whole.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "store/stores.h"
#include "tests/support.h"

using namespace zelvan;

namespace {

struct tempdir : zelvan::testing::tempfolder {
  tempdir() : tempfolder(true) {}
};

// One operation: the counter of record 1 read and written back plus one.
bool addone(store& s) {
  if (!db::beginop()) return false;
  const double n = s.number_in(1, 0);
  s.set_number_in(1, 0, n + 1);
  std::string err;
  const bool ok = s.flush(err);
  return db::commitop() && ok;
}

}  // namespace

TEST(LockTurns, AnInstanceThatNeverStopsLetsTheOtherIn) {
  tempdir d;
  const std::string path = d.file("count.41c"), lock = d.file("operations.lock");
  std::string err;
  {
    store s("count");
    ASSERT_TRUE(s.create(path, {{"n", fieldkind::number, 10, 0}}, {{"0"}}, err)) << err;
  }
  int stop[2], started[2];
  ASSERT_EQ(pipe(stop), 0);
  ASSERT_EQ(pipe(started), 0);
  const pid_t hog = fork();
  if (hog == 0) {
    // Operations back to back until told to stop, and their count back.
    close(stop[1]);
    close(started[0]);
    db::set_operation_lock(lock);
    store s("count");
    std::string e;
    if (!s.open(path, false, e)) _exit(2);
    long done = 0;
    bool told = false;
    for (int i = 0; i < 2000000 && !told; ++i) {
      if (!addone(s)) _exit(3);
      if (++done == 100 && write(started[1], "s", 1) != 1) _exit(4);
      if (done % 64 == 0) {
        fd_set in;
        FD_ZERO(&in);
        FD_SET(stop[0], &in);
        timeval none{};
        told = select(stop[0] + 1, &in, nullptr, nullptr, &none) > 0;
      }
    }
    s.close();
    if (write(started[1], &done, sizeof done) != sizeof done) _exit(6);
    _exit(told ? 0 : 5);
  }
  close(stop[0]);
  close(started[1]);
  char c;
  ASSERT_EQ(read(started[0], &c, 1), 1);
  db::set_operation_lock(lock);
  store s("count");
  ASSERT_TRUE(s.open(path, false, err)) << err;
  // Each of these would be refused after 5 s of waiting if the other kept
  // the lock for itself.
  int mine = 0;
  for (int i = 0; i < 300; ++i) mine += addone(s);
  EXPECT_EQ(mine, 300) << db::lasterror();
  ASSERT_EQ(write(stop[1], "q", 1), 1);
  long theirs = 0;
  ASSERT_EQ(read(started[0], &theirs, sizeof theirs), ssize_t(sizeof theirs));
  int st = 0;
  waitpid(hog, &st, 0);
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 0);
  // No operation of either was lost: the counter is the sum of both.
  ASSERT_TRUE(db::beginop());
  const double total = s.number_in(1, 0);
  db::commitop();
  EXPECT_EQ(total, double(300 + theirs));
  store check("count");
  ASSERT_TRUE(check.open_readonly(path, err)) << err;
  EXPECT_EQ(check.number_in(1, 0), total);
  s.close();
  db::set_operation_lock("");
}

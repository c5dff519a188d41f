#include "store/operationlock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "store/recordstore.h"
#include "store/redojournal.h"
#include "store/registry.h"

namespace zelvan {

namespace db {

std::uint64_t operation_counter = 1;

namespace {

using steady_clock = std::chrono::steady_clock;

std::string last_error, pending_failure;

// The operation lock: one file the operation holds, and one an instance
// holds only while it waits for the first. An instance that ends an
// operation and starts the next at once (a running program does so every few
// milliseconds) must queue behind the one already waiting, so no instance
// waits long.
std::string lock_path;
int operation_fd = -1, queue_fd = -1;
// The process the lock files were opened by: a child that inherits them
// opens its own.
pid_t lock_owner = 0;
bool lock_held = false;
// This instance's turn: from when it last took the lock through the queue.
// Within a turn it takes the lock again directly, ahead of an instance that
// waits in the queue, so that the lock changes hands once a turn rather than
// at every key; the one waiting has it when the turn is over.
constexpr auto turn_length = std::chrono::microseconds(1000);
steady_clock::time_point turn_began;
bool in_turn = false;
// The operation under way could not take the lock: whatever it changes is
// dropped at its end instead of committed, for callers that go on anyway.
bool operation_refused = false;

void close_lock_files() {
  // Descriptors inherited by a child process are closed without unlocking:
  // the lock is its parent's.
  if (lock_held && lock_owner == getpid() && operation_fd >= 0) flock(operation_fd, LOCK_UN);
  if (operation_fd >= 0) ::close(operation_fd);
  if (queue_fd >= 0) ::close(queue_fd);
  operation_fd = queue_fd = -1;
  lock_held = false;
  in_turn = false;
}

// The signal that ends a wait for a file lock at its deadline. Nothing else
// in the program uses it; its handler does nothing, and it is installed
// without SA_RESTART, so that the waiting flock() returns with EINTR.
int deadline_signal() {
  static const int signo = [] {
    const int n = SIGRTMIN + 7;
    struct sigaction sa {};
    sa.sa_handler = [](int) {};
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    sigaction(n, &sa, nullptr);
    return n;
  }();
  return signo;
}

// The deadline timer of this thread, made at its first wait and kept: a
// wait at every handover of the lock would otherwise make and delete one.
// Timers are not inherited, so a child process makes its own.
bool deadline_timer(timer_t& out) {
  static timer_t timer;
  static pid_t made_in = 0, made_on = 0;
  const pid_t pid = getpid(), tid = gettid();
  if (made_in != pid || made_on != tid) {
    if (made_in == pid) timer_delete(timer);
    made_in = made_on = 0;
    struct sigevent ev {};
    ev.sigev_notify = SIGEV_THREAD_ID;
    ev.sigev_signo = deadline_signal();
#ifdef sigev_notify_thread_id
    ev.sigev_notify_thread_id = tid;
#else
    ev._sigev_un._tid = tid;
#endif
    if (timer_create(CLOCK_MONOTONIC, &ev, &timer) != 0) return false;
    made_in = pid;
    made_on = tid;
  }
  out = timer;
  return true;
}

// Takes the file lock of fd, waiting in the kernel until it is free (so the
// lock passes on the moment its holder lets go), but not past the deadline:
// a timer signals this thread then, and every 2 ms after, until the wait ends.
bool lock_before(int fd, steady_clock::time_point deadline) {
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
  if (errno != EWOULDBLOCK && errno != EINTR) return false;
  const auto left = deadline - steady_clock::now();
  if (left <= steady_clock::duration::zero()) return false;
  timer_t timer;
  if (!deadline_timer(timer)) return false;
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
  struct itimerspec when {};
  when.it_value.tv_sec = time_t(ns / 1000000000);
  when.it_value.tv_nsec = std::max(1L, long(ns % 1000000000));
  when.it_interval.tv_nsec = 2000000;
  bool got = false;
  if (timer_settime(timer, 0, &when, nullptr) == 0) {
    for (;;) {
      if (flock(fd, LOCK_EX) == 0) { got = true; break; }
      if (errno != EINTR || steady_clock::now() >= deadline) break;
    }
    // Disarmed, so that no signal comes after the wait.
    const struct itimerspec off {};
    timer_settime(timer, 0, &off, nullptr);
  }
  return got;
}

// The redo journal of a commit of several stores, beside the lock file.
std::string journal_path() {
  std::string p = lock_path;
  if (p.size() > 5 && p.compare(p.size() - 5, 5, ".lock") == 0) p.resize(p.size() - 5);
  return p + ".redo";
}

void record_failure(const std::string& message) {
  last_error = message;
  pending_failure = message;
}

}  // namespace

int open_lock_file(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  return fd;
}

void set_operation_lock(const std::string& path) {
  if (path == lock_path && lock_owner == getpid()) return;
  close_lock_files();
  lock_path = path;
  lock_owner = getpid();
}

bool beginop() {
  ++db::operation_counter;
  operation_refused = false;
  if (lock_path.empty()) return true;
  if (lock_owner != getpid()) {
    close_lock_files();
    lock_owner = getpid();
  }
  if (lock_held) return true;
  if (operation_fd < 0) {
    operation_fd = open_lock_file(lock_path);
    int why = errno;
    const std::string failed = operation_fd < 0 ? lock_path : lock_path + "-queue";
    if (operation_fd >= 0) {
      queue_fd = open_lock_file(lock_path + "-queue");
      why = errno;
    }
    if (operation_fd < 0 || queue_fd < 0) {
      // Running without the lock would let another instance's operation
      // interleave with this one and lose its changes: refused instead.
      close_lock_files();
      record_failure("working folder lock cannot be written: " + failed + ": " + std::strerror(why));
      operation_refused = true;
      return false;
    }
  }
  const auto now = steady_clock::now();
  bool got = in_turn && now - turn_began < turn_length && flock(operation_fd, LOCK_EX | LOCK_NB) == 0;
  if (!got) {
    auto deadline = now + std::chrono::seconds(5);
    got = lock_before(queue_fd, deadline);
    if (got) {
      got = lock_before(operation_fd, deadline);
      flock(queue_fd, LOCK_UN);
    }
    in_turn = got;
    turn_began = steady_clock::now();
  }
  if (!got) {
    record_failure("Store busy: another instance keeps the working folder");
    operation_refused = true;
    return false;
  }
  lock_held = true;
  // An instance killed in the middle of a commit of several stores left
  // its journal: the operation is completed before anything else reads.
  std::string err;
  if (!redojournal::recover(journal_path(), err)) {
    flock(operation_fd, LOCK_UN);
    lock_held = false;
    record_failure(err);
    return false;
  }
  return true;
}

bool commitop() {
  bool ok = true;
  std::string err;
  std::vector<store*> begun;
  auto stores = all();
  if (operation_refused) {
    // Never written without the lock; the failure is already recorded.
    operation_refused = false;
    for (store* s : stores)
      if (s->isopen()) s->abort();
    ++db::operation_counter;
    return false;
  }
  // Every store takes its write lock and writes before any commits, so that
  // a failure anywhere leaves all of them as they were.
  for (store* s : stores) {
    if (!s->isopen() || !s->needsflush()) continue;
    if (!s->begin(err)) { ok = false; break; }
    begun.push_back(s);
  }
  if (!ok) {
    for (store* s : stores)
      if (s->isopen()) s->abort();
  } else {
    // Several stores commit one after another: the journal keeps the
    // operation whole if this process dies between two of them.
    const bool journalled = begun.size() > 1 && lock_held && redojournal::write(journal_path(), begun);
    size_t committed = 0;
    for (store* s : begun) {
      std::string e;
      if (!s->finish(e)) {
        s->abort();
        if (ok) err = e;
        ok = false;
      } else {
        ++committed;
      }
    }
    // With none committed the operation is undone everywhere; with some,
    // the next operation completes it from the journal.
    if (journalled && (ok || committed == 0)) redojournal::remove(journal_path());
  }
  if (lock_held && lock_owner == getpid()) {
    flock(operation_fd, LOCK_UN);
    lock_held = false;
  }
  if (!ok) record_failure(err);
  // The next operation looks again for other instances' writes.
  ++db::operation_counter;
  return ok;
}

const std::string& lasterror() { return last_error; }

bool takefailure(std::string& message) {
  if (pending_failure.empty()) return false;
  message = pending_failure;
  pending_failure.clear();
  return true;
}

bool failurepending() { return !pending_failure.empty(); }


}  // namespace db

}  // namespace zelvan

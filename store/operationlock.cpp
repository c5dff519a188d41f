#include "store/operationlock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "store/recordstore.h"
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
}

// Takes the file lock of fd, trying ever less often, until the deadline.
bool lock_before(int fd, steady_clock::time_point deadline) {
  for (int us = 20;; us = std::min(us * 2, 1000)) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(us));
  }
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
  auto deadline = steady_clock::now() + std::chrono::seconds(5);
  bool got = lock_before(queue_fd, deadline);
  if (got) {
    got = lock_before(operation_fd, deadline);
    flock(queue_fd, LOCK_UN);
  }
  if (!got) {
    record_failure("Store busy: another instance keeps the working folder");
    operation_refused = true;
    return false;
  }
  lock_held = true;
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
    for (store* s : begun) {
      std::string e;
      if (!s->finish(e)) {
        s->abort();
        if (ok) err = e;
        ok = false;
      }
    }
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

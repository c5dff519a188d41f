#include "state/instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <random>
#include <cmath>
#include <filesystem>

#include "base/host.h"
#include "base/textutil.h"
#include "store/stores.h"

namespace zelvan {

namespace fs = std::filesystem;

namespace {

std::string g_folder;
std::unique_ptr<instancelock> g_instance;
void (*g_runprog)() = nullptr;
void (*g_defaultrunprog)() = nullptr;

int toint(const std::string& s, int fallback = 0) {
  std::string t = trim(s);
  double d = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), d);
  if (r.ec != std::errc() || !std::isfinite(d)) return fallback;
  if (d > 2e9) return 2000000000;
  if (d < -2e9) return -2000000000;
  return int(d);
}

}  // namespace

void setworkfolder(const std::string& folder) { g_folder = folder; }
const std::string& workfolder() { return g_folder; }
std::string working_path(const std::string& relative) { return g_folder + "/" + relative; }

std::string fileinside(const std::string& dir, const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return "";
  std::error_code ec;
  fs::path base = fs::canonical(dir, ec);
  if (ec) return "";
  fs::path p = fs::canonical(base / name, ec);
  if (ec || p.parent_path() != base || !fs::is_regular_file(p, ec) || ec) return "";
  return p.string();
}

std::string configrecord(int n) {
  store& c = db::config;
  int save = c.record_number();
  std::string v;
  if (c.go(n)) v = c.text("value");
  c.go(save);
  return v;
}

void setconfigrecord(int n, const std::string& value) {
  store& c = db::config;
  int save = c.record_number();
  while (c.record_count() < n) c.appendblank();
  if (c.go(n)) c.set("value", value);
  c.go(save);
}

std::string configvalue(cfg record) { return configrecord(int(record)); }
void setconfigvalue(cfg record, const std::string& value) { setconfigrecord(int(record), value); }

int instances() {
  // An instance that could not take its lock still runs.
  return liveinstances(g_folder) + (g_instance && !g_instance->held() ? 1 : 0);
}

namespace {

std::string instances_folder(const std::string& folder) { return folder + "/dat/instances"; }

// A lock of an instance is held under "PID-RANDOM.live"; it is made under
// ".join-..." and renamed once locked, so no one counting ever finds it
// unlocked under its counted name.
constexpr const char* klive = ".live";
constexpr const char* kjoining = ".join-";

}  // namespace

int liveinstances(const std::string& folder) {
  if (folder.empty()) return 0;
  const std::string dir = instances_folder(folder);
  int n = 0;
  std::error_code ec;
  std::vector<std::string> names;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  for (const std::string& name : names) {
    const bool live = name.size() > 5 && name.ends_with(klive);
    const bool joining = begins_with(name, kjoining);
    if (!live && !joining) continue;
    const std::string path = dir + "/" + name;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
      // Gone meanwhile, or a lock this account cannot look at: counted,
      // since refusing an operation is the safe side.
      if (live && errno != ENOENT) ++n;
      continue;
    }
    if (::flock(fd, (live ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
      if (live) ++n;
    } else {
      // No process holds it: its instance ended without letting go of its
      // file (killed). Removed while locked, so no one else takes it.
      ::unlink(path.c_str());
    }
    ::close(fd);
  }
  return n;
}

instancelock::instancelock(const std::string& folder) : owner_(long(::getpid())) {
  const std::string dir = instances_folder(folder);
  std::error_code ec;
  fs::create_directories(dir, ec);
  static std::mt19937_64 rnd{std::random_device{}() ^ std::uint64_t(::getpid())};
  for (int attempt = 0; attempt < 5 && fd_ < 0; ++attempt) {
    const std::string id = std::to_string(::getpid()) + "-" + std::to_string(rnd() % 1000000000000ull);
    const std::string joining = dir + "/" + kjoining + id, live = dir + "/" + id + klive;
    int fd = ::open(joining.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
      failure_ = dir + ": " + std::strerror(errno);
      if (errno == EEXIST) continue;
      return;
    }
    if (::flock(fd, LOCK_EX) != 0 || ::rename(joining.c_str(), live.c_str()) != 0) {
      // Someone counting took the unlocked file for a dead one: again.
      failure_ = dir + ": " + std::strerror(errno);
      ::unlink(joining.c_str());
      ::close(fd);
      continue;
    }
    fd_ = fd;
    path_ = live;
    failure_.clear();
  }
}

instancelock::~instancelock() {
  if (fd_ < 0) return;
  // A forked child closes its copy; the lock stays its parent's.
  if (owner_ == long(::getpid())) {
    ::unlink(path_.c_str());
    ::flock(fd_, LOCK_UN);
  }
  ::close(fd_);
}

bool registerinstance(std::string& err) {
  g_instance.reset();
  g_instance = std::make_unique<instancelock>(g_folder);
  if (!g_instance->held()) err = g_instance->failure();
  return g_instance->held();
}

void unregisterinstance() { g_instance.reset(); }

void instancesmessage() { current_host().message("Option is not available with\n instances > 1"); }

bool refusedwithinstances() {
  if (instances() <= 1) return false;
  instancesmessage();
  return true;
}

void setrunprog(void (*fn)()) { g_runprog = fn; }
void setdefaultrunprog(void (*fn)()) { g_defaultrunprog = fn; }

void runprog() {
  if (g_runprog) g_runprog();
  else if (g_defaultrunprog) g_defaultrunprog();
}

}  // namespace zelvan

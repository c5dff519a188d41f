#include "base/textfiles.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <random>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace zelvan {

namespace fs = std::filesystem;

bool readwholefile(const std::string& path, std::string& data, std::string& err, std::size_t limit) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    err = path + ": is a folder";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    err = path + ": cannot read";
    return false;
  }
  auto size = fs::file_size(path, ec);
  if (!ec && size > limit) {
    err = path + ": is too large";
    return false;
  }
  data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    err = path + ": cannot read";
    return false;
  }
  return true;
}

std::vector<std::string> filelines(const std::string& data) {
  std::vector<std::string> lines;
  size_t p = 0;
  while (p < data.size()) {
    size_t q = data.find('\n', p);
    std::string l = data.substr(p, q == std::string::npos ? std::string::npos : q - p);
    p = q == std::string::npos ? data.size() : q + 1;
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (l == "\x1a" && p >= data.size()) break;
    lines.push_back(std::move(l));
  }
  return lines;
}

namespace {

// Why a write failed, in the words a user acts on.
std::string write_failure(int errnum) {
  if (errnum == ENOSPC || errnum == EDQUOT) return "disk full";
  if (errnum == EFBIG) return "file size limit reached";
  return std::strerror(errnum);
}

// Writes `data` as the new file `tmp` (never through a link, never over a
// file already there) and puts it on the disk; "" or why it failed.
std::string write_new_file(const std::string& tmp, const void* data, size_t size) {
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return errno == ENOSPC || errno == EDQUOT ? write_failure(errno) : "cannot write";
  const char* p = static_cast<const char*>(data);
  size_t left = size;
  int failed = 0;
  while (left > 0 && !failed) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) failed = n < 0 ? errno : ENOSPC;
    else { p += n; left -= size_t(n); }
  }
  if (!failed && ::fsync(fd) != 0) failed = errno;
  if (::close(fd) != 0 && !failed && errno != EINTR) failed = errno;
  return failed ? write_failure(failed) : "";
}

// The folder's entry of a file just renamed into it, on the disk.
void sync_folder(const std::string& path) {
  std::string dir = fs::path(path).parent_path().string();
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool alive(long pid) { return pid == long(::getpid()) || ::kill(pid_t(pid), 0) == 0 || errno == EPERM; }

}  // namespace

bool writewholefile(const std::string& path, const std::string& data, std::string& err) {
  const std::string tmp = path + ".tmp-" + std::to_string(::getpid());
  std::error_code ec;
  fs::remove(tmp, ec);
  std::string why = write_new_file(tmp, data.data(), data.size());
  if (!why.empty()) {
    fs::remove(tmp, ec);
    err = path + ": " + why;
    return false;
  }
  fs::rename(tmp, path, ec);
  if (ec) {
    err = path + ": " + ec.message();
    fs::remove(tmp, ec);
    return false;
  }
  sync_folder(path);
  return true;
}

long temporaryowner(const std::string& name) {
  for (const char* marker : {".tmp-", ".new-", ".fill."}) {
    for (size_t at = name.find(marker); at != std::string::npos; at = name.find(marker, at + 1)) {
      size_t p = at + std::strlen(marker), q = p;
      while (q < name.size() && std::isdigit(static_cast<unsigned char>(name[q]))) ++q;
      if (q == p || q - p > 9) continue;
      const long pid = std::stol(name.substr(p, q - p));
      if (std::string_view(marker) == ".fill.") {
        // tempname's random tail
        if (q >= name.size() || name[q] != '.') continue;
        size_t h = ++q;
        while (q < name.size() && std::isxdigit(static_cast<unsigned char>(name[q]))) ++q;
        if (q == h) continue;
      }
      std::string rest = name.substr(q);
      // What the store layer builds on top of a temporary name, and the
      // side files beside either.
      if (rest.starts_with(".new-")) {
        size_t r = 5;
        while (r < rest.size() && std::isdigit(static_cast<unsigned char>(rest[r]))) ++r;
        if (r == 5) continue;
        rest = rest.substr(r);
      } else if (rest.starts_with(".new")) {
        rest = rest.substr(4);
      }
      if (rest.empty() || rest == "-journal" || rest == "-wal" || rest == "-shm" || rest == "-lock") return pid;
    }
  }
  return 0;
}

void removedeadtemporaries(const std::string& dir) {
  std::error_code ec;
  std::vector<fs::path> dead;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    long pid = temporaryowner(it->path().filename().string());
    std::error_code e2;
    // Only files: a folder of that name is the user's.
    if (pid > 0 && !alive(pid) && !it->is_directory(e2)) dead.push_back(it->path());
  }
  for (auto& d : dead) fs::remove(d, ec);
}

// A temporary name of this process alone beside the store: parallel first
// starts never touch each other's half-built files.
std::string tempname(const std::string& path) {
  static std::mt19937_64 rnd{std::random_device{}() ^ std::uint64_t(::getpid())};
  char tail[48];
  std::snprintf(tail, sizeof tail, ".fill.%ld.%016llx", long(::getpid()),
                static_cast<unsigned long long>(rnd()));
  return path + tail;
}

// Puts the finished file under the store's name unless a store already
// stands there (another instance was quicker): nothing is ever replaced.
bool publish(const std::string& tmp, const std::string& path, std::string& err) {
  if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
    sync_folder(path);
    return true;
  }
  if (errno == EEXIST) return true;
  if (errno != EINVAL && errno != ENOSYS) {
    err = std::strerror(errno);
    return false;
  }
  // A file system without the no-replace rename: a hard link fails the same
  // way when the name is taken.
  if (::link(tmp.c_str(), path.c_str()) == 0 || errno == EEXIST) return true;
  err = std::strerror(errno);
  return false;
}

bool writenewfile(const std::string& path, const void* data, size_t size, std::string& err) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(path, ec))) return true;
  std::string tmp = tempname(path);
  std::string why = write_new_file(tmp, data, size);
  bool ok = why.empty();
  if (ok) ok = publish(tmp, path, why);
  fs::remove(tmp, ec);
  if (!ok) err = path + ": " + (why.empty() ? "cannot write" : why);
  return ok;
}

}  // namespace zelvan

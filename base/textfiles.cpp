#include "base/textfiles.h"

#include <unistd.h>

#include <fcntl.h>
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

bool writewholefile(const std::string& path, const std::string& data, std::string& err) {
  const std::string tmp = path + ".tmp-" + std::to_string(::getpid());
  std::error_code ec;
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (out) out.write(data.data(), std::streamsize(data.size()));
    if (!out || !out.flush()) {
      out.close();
      fs::remove(tmp, ec);
      err = path + ": cannot write";
      return false;
    }
  }
  fs::rename(tmp, path, ec);
  if (ec) {
    err = path + ": " + ec.message();
    fs::remove(tmp, ec);
    return false;
  }
  return true;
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
  if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return true;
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
  if (fs::exists(path, ec)) return true;
  std::string tmp = tempname(path);
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) {
    err = path + ": cannot write";
    return false;
  }
  bool ok = std::fwrite(data, 1, size, f) == size;
  ok = std::fclose(f) == 0 && ok;
  std::string why;
  if (ok) ok = publish(tmp, path, why);
  fs::remove(tmp, ec);
  if (!ok) err = path + ": cannot write";
  return ok;
}

}  // namespace zelvan

/*
 * Reads and writes whole files as raw bytes and splits text into lines. Failures come back as
 * false plus a message that starts with the path. A write goes to a temporary file that is then
 * renamed over the target, so a failed write leaves the old file as it was.
 */
#include "core/textfiles.h"

#include <unistd.h>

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
    // Moved on before the tests below, so a lone 0x1A is dropped only at the very end of the data.
    // "a\r\n\nb" gives "a", "" and "b".
    p = q == std::string::npos ? data.size() : q + 1;
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (l == "\x1a" && p >= data.size()) break;
    lines.push_back(std::move(l));
  }
  return lines;
}

bool writewholefile(const std::string& path, const std::string& data, std::string& err) {
  // In the target's own folder, so the rename stays within one file system.
  const std::string tmp = path + ".tmp-" + std::to_string(::getpid());
  std::error_code ec;
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (out) out.write(data.data(), std::streamsize(data.size()));
    // Flushing here brings out late write errors before the rename can replace the target.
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

}  // namespace zelvan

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

}  // namespace zelvan

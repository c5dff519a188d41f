/*
 * Answers file lookups from a listing per folder held in memory, and checks each match on disk
 * before its path is returned.
 */
#include "program/folderlist.h"

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <unordered_map>

#include "base/textutil.h"

namespace zelvan {

namespace fs = std::filesystem;

namespace {

struct listing {
  bool valid = false;
  timespec mtime{};
  std::unordered_map<std::string, std::string> byname;  // upper-cased name -> path
};

std::map<std::string, listing> g_listings;

bool samemtime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

}  // namespace

std::string findinfolder(const std::string& dir, const std::string& upname) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) {
    g_listings.erase(dir);
    return "";
  }
  listing& l = g_listings[dir];
  if (!l.valid || !samemtime(l.mtime, st.st_mtim)) {
    l.byname.clear();
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
      l.byname.emplace(to_upper(it->path().filename().string()), it->path().string());
    // This time was read before the listing, so a file added meanwhile can still trigger a new
    // one.
    l.mtime = st.st_mtim;
    l.valid = true;
  }
  auto it = l.byname.find(upname);
  if (it == l.byname.end()) return "";
  // Changed within the clock's resolution, or no longer a file: look again.
  std::error_code ec;
  if (!fs::is_regular_file(it->second, ec)) {
    // This call still returns ""; the next one lists the folder afresh.
    l.valid = false;
    return "";
  }
  return it->second;
}

}  // namespace zelvan

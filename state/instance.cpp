#include "state/instance.h"

#include <charconv>
#include <cmath>
#include <filesystem>

#include "base/host.h"
#include "base/textutil.h"
#include "store/stores.h"

namespace zelvan {

namespace fs = std::filesystem;

namespace {

std::string g_folder;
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
std::string wpath(const std::string& relative) { return g_folder + "/" + relative; }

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

int instances() { return toint(configvalue(cfg::instance_count)); }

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

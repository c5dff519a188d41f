// What many tests share: a temporary working folder and keystroke scripts.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <random>
#include <sstream>
#include <string>

#include "app/script.h"

namespace zelvan::testing {

// A fresh folder name under the temporary directory, removed afterwards.
// Not created unless asked: a first start must find it missing.
struct tempfolder {
  std::filesystem::path p;
  explicit tempfolder(bool create = false) {
    p = std::filesystem::temp_directory_path() /
        ("zelvan-" + std::to_string(getpid()) + "-" + std::to_string(std::random_device{}()));
    if (create) std::filesystem::create_directories(p);
  }
  ~tempfolder() {
    std::error_code ec;
    std::filesystem::remove_all(p, ec);
  }
  std::string str() const { return p.string(); }
  std::string file(const std::string& n) const { return (p / n).string(); }
};

struct scriptresult {
  int status;
  std::string out, err;
};

// Runs a keystroke script on a working folder (created when missing).
inline scriptresult runlines(const std::string& folder, const std::string& text) {
  std::istringstream in(text);
  std::ostringstream out, err;
  int st = runscript(in, folder, out, err);
  return {st, out.str(), err.str()};
}

// The value of one "show NAME" line of a script's output ("" when absent).
inline std::string shown(const std::string& out, const std::string& name) {
  std::string prefix = name + ": ";
  size_t p = out.rfind("\n" + prefix);
  if (p == std::string::npos) {
    if (out.compare(0, prefix.size(), prefix) != 0) return "<no " + name + ">";
    p = 0;
  } else {
    ++p;
  }
  size_t e = out.find('\n', p);
  return out.substr(p + prefix.size(), e - p - prefix.size());
}

}  // namespace zelvan::testing

#include <gtest/gtest.h>

#include "core/headless.h"
#include "core/startup.h"
#include "core/stores.h"

namespace zelvan::testing {

// A calculator started on a fresh folder with the headless platform, one
// operation open for the whole test.
class calctest : public ::testing::Test {
 protected:
  void SetUp() override {
    setplatform(&h);
    std::string err;
    ASSERT_TRUE(startup(f.str(), err)) << err;
    startup_finish();
    db::beginop();
  }
  void TearDown() override {
    db::commitop();
    if (isstarted()) shutdown();
    setplatform(nullptr);
  }
  headless h;
  tempfolder f;
};

}  // namespace zelvan::testing

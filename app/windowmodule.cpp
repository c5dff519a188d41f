#include "app/windowmodule.h"

#include <dlfcn.h>

#include <filesystem>
#include <iostream>
#include <vector>

namespace fs = std::filesystem;

namespace zelvan {

namespace {

// Beside the program (a build folder), then where the install puts it
// relative to the program's folder. Never a search path: what is loaded is
// the module that came with this program.
std::vector<fs::path> module_places() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return {};
  const fs::path dir = exe.parent_path();
  return {dir / "zelvan-window.so", (dir / ZELVAN_WINDOW_MODULE_FROM_BIN / "zelvan-window.so").lexically_normal()};
}

}  // namespace

int runwindowmodule(int argc, char** argv, const std::string& folder) {
  const std::vector<fs::path> places = module_places();
  std::error_code ec;
  for (const fs::path& p : places) {
    if (!fs::is_regular_file(p, ec)) continue;
    void* module = dlopen(p.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      const char* why = dlerror();
      std::cerr << "zelvan: cannot load the window module " << p.string() << ": " << (why ? why : "unknown error")
                << "\n";
      return 2;
    }
    using entry = int (*)(int, char**, const char*);
    auto run = reinterpret_cast<entry>(dlsym(module, "zelvan_window_main"));
    if (!run) {
      std::cerr << "zelvan: " << p.string() << " is not the window module of this program\n";
      return 2;
    }
    // The module stays loaded to the end: the toolkit's exit handlers live
    // in it.
    return run(argc, argv, folder.c_str());
  }
  std::cerr << "zelvan: the window module zelvan-window.so is missing";
  if (!places.empty()) std::cerr << " (looked in " << places[0].parent_path().string() << " and " << places[1].parent_path().string() << ")";
  std::cerr << "; --script, --import and --export work without it\n";
  return 2;
}

}  // namespace zelvan

// zelvan [--workdir DIR] [--script FILE]
#include <cstring>
#include <iostream>
#include <string>

#include "app/script.h"
#include "core/startup.h"

#ifndef ZELVAN_HEADLESS_ONLY
#include "windows/shell.h"
#endif

namespace {
void usage(std::ostream& o) {
  o << "usage: zelvan [--workdir DIR] [--script FILE|-]\n"
       "  --workdir DIR   run on the working folder DIR (default: "
    << zelvan::defaultworkfolder()
    << ")\n"
       "  --script FILE   run a keystroke script without a window (- reads standard input)\n";
}
}  // namespace

int main(int argc, char** argv) {
  std::string folder, script;
  bool scripted = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "--workdir" || a == "--script") && i + 1 >= argc) {
      std::cerr << "zelvan: " << a << " needs a value\n";
      usage(std::cerr);
      return 2;
    }
    if (a == "--workdir") folder = argv[++i];
    else if (a == "--script") { script = argv[++i]; scripted = true; }
    else if (a == "--help" || a == "-h") { usage(std::cout); return 0; }
    else if (a == "--version") { std::cout << "zelvan " << ZELVAN_VERSION << "\n"; return 0; }
    else {
      std::cerr << "zelvan: unknown argument " << a << "\n";
      usage(std::cerr);
      return 2;
    }
  }
  if (folder.empty()) folder = zelvan::defaultworkfolder();
  if (scripted) return zelvan::runscriptfile(script, folder);
#ifdef ZELVAN_HEADLESS_ONLY
  std::cerr << "zelvan: built without windows; use --script\n";
  return 2;
#else
  return zelvan::runwindow(argc, argv, folder);
#endif
}

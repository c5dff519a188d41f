// zelvan [--workdir DIR] [--script FILE | --import FILE | --export FILE]
#include <cstring>
#include <iostream>
#include <string>

#include "app/script.h"
#include "session/startup.h"

#ifndef ZELVAN_HEADLESS_ONLY
#include "app/windowmodule.h"
#endif

namespace {
// The default folder in the text is asked for on each call, so help shows the value that main
// falls back on when --workdir is absent. Help goes to standard output, a wrong command line to
// standard error.
void usage(std::ostream& o) {
  o << "usage: zelvan [--workdir DIR] [--script FILE|-]\n"
       "  --workdir DIR   run on the working folder DIR (default: "
    << zelvan::defaultworkfolder()
    << ")\n"
       "  --script FILE   run a keystroke script without a window (- reads standard input)\n"
       "  --import FILE   replace program memory with a listing (.txt) or .raw file, no window\n"
       "  --export FILE   write program memory as a listing, or as .raw by that extension\n";
}
}  // namespace

// Arguments are read left to right, so --help or --version ends the run when it is reached, before
// any later argument is looked at. A wrong command line gives 2; otherwise the chosen run supplies
// the exit status.
int main(int argc, char** argv) {
  std::string folder, script, transfer;
  bool scripted = false, importing = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // This must come before the branches below, which step i and read the next argument without a
    // check. The value is taken as it stands: "--script --help" names a script called "--help".
    if ((a == "--workdir" || a == "--script" || a == "--import" || a == "--export") && i + 1 >= argc) {
      std::cerr << "zelvan: " << a << " needs a value\n";
      usage(std::cerr);
      return 2;
    }
    if (a == "--workdir") folder = argv[++i];
    else if (a == "--script") { script = argv[++i]; scripted = true; }
    else if (a == "--import" || a == "--export") {
      if (!transfer.empty()) {
        std::cerr << "zelvan: only one of --import and --export\n";
        return 2;
      }
      importing = a == "--import";
      transfer = argv[++i];
    }
    else if (a == "--help" || a == "-h") { usage(std::cout); return 0; }
    else if (a == "--version") { std::cout << "zelvan " << ZELVAN_VERSION << "\n"; return 0; }
    else {
      std::cerr << "zelvan: unknown argument " << zelvan::printable(a) << "\n";
      usage(std::cerr);
      return 2;
    }
  }
  if (folder.empty()) folder = zelvan::defaultworkfolder();
  // Checked after the loop, so the two clash in whichever order they were given.
  if (scripted && !transfer.empty()) {
    std::cerr << "zelvan: --script does not go with --import or --export\n";
    return 2;
  }
  if (scripted) return zelvan::runscriptfile(script, folder);
  if (!transfer.empty()) return zelvan::runtransfer(importing, transfer, folder);
#ifdef ZELVAN_HEADLESS_ONLY
  std::cerr << "zelvan: built without windows; use --script\n";
  return 2;
#else
  return zelvan::runwindowmodule(argc, argv, folder);
#endif
}

// The calculator window as a module of its own (zelvan-window.so), which
// zelvan loads only when it opens its window: headless runs never map or
// relocate the window toolkit's libraries. Only this entry is exported.
#include "ui/shell.h"

extern "C" __attribute__((visibility("default"))) int zelvan_window_main(int argc, char** argv, const char* folder) {
  return zelvan::runwindow(argc, argv, folder);
}

// report3 [FILE]: the three-column program listing that "Preview 3 columns"
// starts on the copy of program memory it writes (report3.41c).
#include "ui/report3view.h"

int main(int argc, char** argv) { return zelvan::runreport3(argc, argv); }

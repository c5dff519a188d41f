// How long the calculator window takes to come up on a fresh working
// folder: the folder and its stores made, start-up, the pictures installed,
// the window built, shown and painted once. Reports figures only.
//
//   build/bench/bench_window_startup [RUNS]
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/host.h"
#include "session/startup.h"
#include "ui/calcassets.h"
#include "ui/calcwin.h"
#include "ui/qtplatform.h"
#include "ui/shell.h"

namespace fs = std::filesystem;
using namespace zelvan;

namespace {

// The process id keeps programs running at once apart, and the index keeps the folders of one
// program apart.
std::string freshfolder(int i) {
  return (fs::temp_directory_path() / ("zelvan-bench-" + std::to_string(getpid()) + "-" + std::to_string(i))).string();
}

// Goes by nanoseconds to keep the fraction: 1,500,000 ns gives 1.5 ms.
double ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// Milliseconds per stage. The zero defaults let main also use one as the running sum for the
// means.
struct steps {
  double startup = 0, pictures = 0, window = 0, finish = 0, paint = 0;
  double total() const { return startup + pictures + window + finish + paint; }
};

// The steps of calcsession::open, one by one, to see where the time goes.
bool timedopen(const std::string& folder, steps& s) {
  qtplatform platform;
  platform.modalmessages = false;
  // The host is a local object, so every return below clears the pointer first; otherwise it would
  // outlive the platform.
  set_host(&platform);
  std::string err;
  QElapsedTimer t;
  t.start();
  if (!startup(folder, err)) {
    std::fprintf(stderr, "start-up failed: %s\n", err.c_str());
    set_host(nullptr);
    return false;
  }
  s.startup = ms(t);
  // Each stage is read before the restart, so the stages follow one another without overlapping.
  t.restart();
  installpictures(workfolder(), err);
  s.pictures = ms(t);
  t.restart();
  auto* w = new calcwin(platform);
  w->show();
  s.window = ms(t);
  t.restart();
  // The rest of start-up runs with the window already shown, and the refresh after it counts
  // towards this stage.
  platform.operation([] { startup_finish(); });
  w->refresh();
  s.finish = ms(t);
  t.restart();
  // Handles the events queued by showing the window, then repaint paints at once instead of
  // waiting for the event loop.
  QApplication::processEvents();
  w->repaint();
  s.paint = ms(t);
  // Taking down is left out of the timing. The window goes first, while the platform it was built
  // with still exists.
  w->close();
  delete w;
  shutdown();
  set_host(nullptr);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before QApplication is constructed, which is when the platform is chosen.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // A zero, negative or non-numeric argument becomes one run, so front(), back() and the median
  // below always have an element.
  int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;

  QElapsedTimer qt;
  qt.start();
  QApplication app(argc, argv);
  double appms = ms(qt);

  std::vector<double> totals;
  std::vector<steps> all;
  for (int i = 0; i < runs; ++i) {
    std::string folder = freshfolder(i);
    std::error_code ec;
    // Clears leftovers before the timer starts. With the error code, a failed removal does not
    // throw.
    fs::remove_all(folder, ec);
    QElapsedTimer t;
    t.start();
    {
      // The session ends with this block, after its time is recorded and before its folder is
      // removed.
      calcsession s;
      std::string err;
      if (!s.open(folder, err)) {
        std::fprintf(stderr, "start-up failed: %s\n", err.c_str());
        return 1;
      }
      QApplication::processEvents();
      s.window()->repaint();
      totals.push_back(ms(t));
    }
    fs::remove_all(folder, ec);

    // A second folder for the stage-by-stage opening: run 3 uses 3 above and 1003 here.
    folder = freshfolder(1000 + i);
    steps st;
    if (!timedopen(folder, st)) return 1;
    all.push_back(st);
    fs::remove_all(folder, ec);
  }

  // Sorts a copy, because totals must stay in run order for front() to be the first run.
  std::vector<double> sorted = totals;
  std::sort(sorted.begin(), sorted.end());
  // With an even count this is the upper of the two middle values: for 10 runs, the sixth
  // smallest.
  double median = sorted[sorted.size() / 2];
  std::printf("window start-up on a fresh working folder (%s platform), %d runs\n",
              qPrintable(QGuiApplication::platformName()), runs);
  std::printf("  QApplication itself:          %8.1f ms (once per process)\n", appms);
  std::printf("  first run:                    %8.1f ms\n", totals.front());
  std::printf("  first run with QApplication:  %8.1f ms\n", totals.front() + appms);
  std::printf("  median:                       %8.1f ms\n", median);
  std::printf("  slowest:                      %8.1f ms\n", sorted.back());
  steps avg;
  for (auto& s : all) {
    // Adding each run's share leaves the mean: 40 and 60 ms over two runs add 20 and 30, giving
    // 50.
    avg.startup += s.startup / all.size();
    avg.pictures += s.pictures / all.size();
    avg.window += s.window / all.size();
    avg.finish += s.finish / all.size();
    avg.paint += s.paint / all.size();
  }
  // These means come from the separate timedopen runs, so their sum need not match the median
  // above.
  std::printf("  mean by step: stores and start-up %.1f ms, pictures into bmps/ %.1f ms,\n"
              "                window built and shown %.1f ms, rest of start-up %.1f ms, first paint %.1f ms"
              " (sum %.1f ms)\n",
              avg.startup, avg.pictures, avg.window, avg.finish, avg.paint, avg.total());
  return 0;
}

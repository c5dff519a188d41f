/*
 * Provides the calculator's platform services through Qt: clock, timers, pauses, redraws,
 * messages, sound and opening documents. Timeouts arrive through the event loop and run firetimer,
 * then redraw. pause_ns and run_progress process events themselves, so a timer can fire while
 * either is still running. The callbacks onredraw and onwindow may be unset.
 */
#include "windows/qtplatform.h"

#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QMessageBox>
#include <QThread>
#include <QUrl>

#include "core/events.h"
#include "core/textutil.h"
#include "display/display.h"

namespace zelvan {

qtplatform::qtplatform(QObject* parent) : QObject(parent) {
  // Timer ids index timers_ directly, counting from 1.
  for (int i = 1; i <= 4; ++i) {
    QObject::connect(&timers_[i], &QTimer::timeout, this, [this, i] {
      // The getkey timer fires once per start. It is stopped before firetimer, so a restart made
      // in there survives.
      if (i == int(timerid::getkey)) timers_[i].stop();
      firetimer(timerid(i));
      redraw();
    });
  }
}

clockreading qtplatform::now() {
  QDateTime t = QDateTime::currentDateTime();
  clockreading c;
  c.year = t.date().year();
  c.month = t.date().month();
  c.day = t.date().day();
  c.hour = t.time().hour();
  c.minute = t.time().minute();
  c.second = t.time().second();
  // Milliseconds are cut, not rounded: 987 gives 98, so the value stays within 0 to 99.
  c.hundredths = t.time().msec() / 10;
  // Qt counts Monday as 1 to Sunday as 7; the remainder turns Sunday into 0.
  c.weekday = t.date().dayOfWeek() % 7;
  return c;
}

// The window keeps painting during a pause, but takes no input but Escape.
void qtplatform::pause_ns(std::int64_t ns) {
  if (ns <= 0) return;
  QElapsedTimer t;
  t.start();
  while (t.nsecsElapsed() < ns && !escape) {
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    std::int64_t left = ns - t.nsecsElapsed();
    // Short sleeps keep events and escape polled about every millisecond. The last 2 ms are slept
    // in microseconds to end close to the target: 1500000 ns left sleeps 1500. The minimum of 1
    // covers a remainder under 1000 ns.
    if (left > 2000000) QThread::msleep(1);
    else if (left > 0) QThread::usleep(std::max<std::int64_t>(1, left / 1000));
  }
}

void qtplatform::timer_start(timerid id, int ms) { timers_[int(id)].start(ms); }
void qtplatform::timer_stop(timerid id) { timers_[int(id)].stop(); }
bool qtplatform::timer_running(timerid id) { return timers_[int(id)].isActive(); }

bool qtplatform::escape_pressed() { return escape; }

void qtplatform::run_progress() {
  if (onredraw) onredraw();
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void qtplatform::redraw() {
  calcrefresh();
  if (onredraw) onredraw();
}

void qtplatform::window(const std::string& opener, const std::string& what) {
  if (onwindow) onwindow(opener, what);
}

void qtplatform::message(const std::string& text) {
  QMessageBox::information(nullptr, "zelvan", QString::fromStdString(latin1_to_utf8(text)));
}

void qtplatform::sound(const std::string& wavfile) { (void)wavfile; QApplication::beep(); }

void qtplatform::open_document(const std::string& path) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

}  // namespace zelvan

// The platform for the calculator window: Qt timers, message boxes, sound.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

#include "core/platform.h"

namespace zelvan {

// Implements the platform interface with Qt. Its timers fire only while a Qt event loop runs, so
// runwindow() creates it after the QApplication.
class qtplatform : public QObject, public platform {
  Q_OBJECT
 public:
  explicit qtplatform(QObject* parent = nullptr);
  clockreading now() override;
  void pause_ns(std::int64_t ns) override;
  void timer_start(timerid id, int ms) override;
  void timer_stop(timerid id) override;
  bool timer_running(timerid id) override;
  bool escape_pressed() override;
  void run_progress() override;
  void redraw() override;
  void window(const std::string& opener, const std::string& what) override;
  void message(const std::string& text) override;
  void sound(const std::string& wavfile) override;
  void open_document(const std::string& path) override;

  // Empty until runwindow() points it at its calcwin; cleared before that window is destroyed,
  // because the lambda holds a reference to it.
  std::function<void()> onredraw;
  std::function<void(const std::string&, const std::string&)> onwindow;
  bool escape = false;

 private:
  // Five timers, so an index here must stay within 0 to 4.
  QTimer timers_[5];
};

}  // namespace zelvan

// The platform of the calculator window: Qt timers, pauses that keep the
// window painting, Escape for a running program, message boxes, sound and
// the system's browser.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/host.h"

class QSoundEffect;

namespace zelvan {

class qtplatform : public QObject, public platform {
  Q_OBJECT
 public:
  explicit qtplatform(QObject* parent = nullptr);
  ~qtplatform() override;

  clockreading now() override;
  void pause_ns(std::int64_t ns) override;
  void timer_start(timerid id, int ms) override;
  void timer_stop(timerid id) override;
  bool timer_running(timerid id) override;
  bool escape_pressed() override;
  void run_progress() override;
  void redraw() override;
  void window(sidewindow w, windowaction what) override;
  void toggle_front_buttons() override;
  void message(const std::string& text) override;
  void sound(const std::string& wavfile, int times) override;
  void printer_line(const std::string& line) override;
  void printer_dots(const std::string& line, const std::vector<printpiece>& pieces) override;
  void plot(const plot_command& command) override;
  void open_document(const std::string& path) override;
  bool start_program(const std::string& name, const std::vector<std::string>& args) override;

  // Runs one user action (a key, a timer tick, a menu choice) to its end.
  // While it runs, the window keeps painting but takes no key and no click
  // except Escape, which asks a running program to stop. Timer ticks that
  // come meanwhile wait for the action to end.
  void operation(const std::function<void()>& fn);
  bool busy() const { return depth_ > 0; }
  // Escape as the user would press it during a run.
  void requestescape() { escape_ = true; }
  // Other input that stops a running program as Escape does (the calculator
  // window's R/S and ON keys, clicked or pressed on the PC keyboard).
  std::function<bool(QObject*, QEvent*)> stopsrun;

  // Opens a page in the system's browser without waiting. False when no
  // browser can be started (none is set up, or starting it failed): the
  // caller shows the page itself. Recorded in `documents` like
  // open_document; with `opendocuments` false no browser is tried.
  bool startbrowser(const std::string& path);
  // The system's own program for a document (the text editor for the print
  // file); false when none started, so that the caller shows it itself.
  bool startdocument(const std::string& path);

  // One tick of a timer, exactly as when it fires.
  void tick(timerid id);
  int timer_interval(timerid id) const;

  // The window shows the calculator state (display, annunciators ...).
  std::function<void()> onredraw;
  // Called when the outermost action has ended (a close asked for during a
  // run is carried out then).
  std::function<void()> onidle;

  // The printer and plotter windows take their lines and drawing here
  // while they are open.
  std::function<void(const std::string&)> onprinterline;
  std::function<void(const std::string&, const std::vector<printpiece>&)> onprinterdots;
  std::function<void(const plot_command&)> onplot;

  // Message boxes wait for the user; tests turn that off and read messages.
  bool modalmessages = true;
  // The system's browser is started only when true.
  bool opendocuments = true;
  std::vector<std::string> messages;
  std::vector<std::string> documents;
  // This system's own programs (report3) are started only when true; each
  // request is kept, "name arg ...".
  bool startprograms = true;
  std::vector<std::string> programs;
  // Where those programs are looked for: beside this program by default.
  std::string programdir;
  // Whether this machine has a sound output (asked once, silently).
  bool hassound();
  // The sounds started, "file xN", for tests.
  std::vector<std::string> played;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void pump(bool force);

  QTimer timers_[6];
  int depth_ = 0;
  int modal_ = 0;
  bool escape_ = false;
  bool pending_[6] = {};
  QElapsedTimer lastpump_;
  std::map<std::string, std::unique_ptr<QSoundEffect>> sounds_;
  bool soundprobed_ = false, soundok_ = false;
};

}  // namespace zelvan

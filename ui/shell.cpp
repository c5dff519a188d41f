#include "ui/shell.h"

#include <QApplication>
#include <QAction>
#include <QKeySequence>
#include <QMessageBox>

#include "session/startup.h"
#include "ui/calcassets.h"
#include "ui/calcwin.h"
#include "ui/periphwins.h"
#include "ui/qtplatform.h"

namespace zelvan {

calcsession::calcsession() : platform_(new qtplatform) {}

calcsession::~calcsession() {
  close();
  delete platform_;
}

bool calcsession::open(const std::string& folder, std::string& err) {
  if (window_) return true;
  set_host(platform_);
  if (!startup(folder, err)) {
    set_host(nullptr);
    return false;
  }
  if (!installpictures(workfolder(), err)) {
    // The window still opens: the program's own pictures stand in.
    platform_->messages.push_back(err);
    err.clear();
  }
  window_ = new calcwin(*platform_);
  installperipherals(*platform_);
  window_->show();
  platform_->operation([] { startup_finish(); });
  window_->refresh();
  return true;
}

void calcsession::close() {
  if (!window_) return;
  calcwin* w = window_;
  window_ = nullptr;
  removeperipherals();
  if (w->isVisible()) w->close();
  delete w;
  shutdown();
  set_host(nullptr);
}

void setupapplication() {
  QCoreApplication::setApplicationName(QStringLiteral("zelvan"));
  QCoreApplication::setApplicationVersion(QStringLiteral(ZELVAN_VERSION));
  // Set, and empty: an unset display name falls back to the application
  // name, which Qt then appends to every caption ("rizorod — zelvan").
  QGuiApplication::setApplicationDisplayName(QString());
  QGuiApplication::setDesktopFileName(QStringLiteral("org.zelvan.Zelvan"));
}

int runwindow(int argc, char** argv, const std::string& folder) {
  QApplication app(argc, argv);
  setupapplication();
  // Closing the calculator window ends the program even while a side
  // window is still open.
  app.setQuitOnLastWindowClosed(false);
  calcsession s;
  std::string err;
  if (!s.open(folder, err)) {
    QMessageBox::critical(nullptr, QStringLiteral("Zelvan"), QString::fromStdString(err));
    return 1;
  }
  QObject::connect(s.window(), &calcwin::closed, &app, &QApplication::quit);
  // Quit (Alt+Q) ends the program from any of its windows. It belongs to
  // the calculator window: a frame window of its own would stand on the
  // desktop as an empty window beside the calculator.
  QAction* quit = new QAction(QStringLiteral("Quit"), s.window());
  quit->setObjectName(QStringLiteral("quit"));
  quit->setShortcut(QKeySequence(QStringLiteral("Alt+Q")));
  quit->setShortcutContext(Qt::ApplicationShortcut);
  QObject::connect(quit, &QAction::triggered, &app, &QApplication::quit);
  s.window()->addAction(quit);
  s.window()->raise();
  s.window()->activateWindow();
  int status = app.exec();
  s.close();
  return status;
}

}  // namespace zelvan

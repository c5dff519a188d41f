#include "ui/qtplatform.h"

#include <QWindow>

#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <algorithm>

#include "session/events.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "view/display.h"
#include "ui/openers.h"

#include <QProcess>
#include <QStringList>

#ifdef ZELVAN_HAVE_MULTIMEDIA
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#else
class QSoundEffect {};
#endif

namespace zelvan {

namespace {

// How often a running program lets the window paint and looks for Escape:
// often enough to look live, rarely enough to cost nothing per step.
constexpr int kpumpms = 15;

bool isinput(QEvent::Type t) {
  switch (t) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
      return true;
    default:
      return false;
  }
}

}  // namespace

qtplatform::qtplatform(QObject* parent) : QObject(parent) {
  for (int i = 1; i <= 5; ++i) {
    timers_[i].setObjectName(QStringLiteral("timer%1").arg(i));
    QObject::connect(&timers_[i], &QTimer::timeout, this, [this, i] { tick(timerid(i)); });
  }
  if (qApp) qApp->installEventFilter(this);
}

qtplatform::~qtplatform() {
  if (qApp) qApp->removeEventFilter(this);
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
  c.hundredths = t.time().msec() / 10;
  c.weekday = t.date().dayOfWeek() % 7;
  return c;
}

void qtplatform::pump(bool force) {
  if (!force && lastpump_.isValid() && lastpump_.elapsed() < kpumpms) return;
  lastpump_.restart();
  // Input arrives too, so that Escape is seen; the filter keeps every other
  // key and click away from the calculator while it is busy.
  QApplication::processEvents(QEventLoop::AllEvents);
}

void qtplatform::pause_ns(std::int64_t ns) {
  if (ns <= 0) return;
  QElapsedTimer t;
  t.start();
  pump(true);
  // A pause ends early when the user stops the program: the runner will see
  // Escape before its next step anyway.
  while (!escape_) {
    std::int64_t left = ns - t.nsecsElapsed();
    if (left <= 0) break;
    if (left > 2000000) QThread::msleep(1);
    else QThread::usleep(std::max<unsigned long>(1, (unsigned long)(left / 1000)));
    pump(false);
  }
}

void qtplatform::timer_start(timerid id, int ms) {
  int i = int(id);
  if (i < 1 || i > 5) return;
  timers_[i].start(std::max(1, ms));
}

void qtplatform::timer_stop(timerid id) {
  int i = int(id);
  if (i < 1 || i > 5) return;
  timers_[i].stop();
  pending_[i] = false;
}

bool qtplatform::timer_running(timerid id) {
  int i = int(id);
  return i >= 1 && i <= 5 && timers_[i].isActive();
}

int qtplatform::timer_interval(timerid id) const {
  int i = int(id);
  return i >= 1 && i <= 5 && timers_[i].isActive() ? timers_[i].interval() : 0;
}

void qtplatform::tick(timerid id) {
  int i = int(id);
  if (i < 1 || i > 5) return;
  // The GETKEY time-out fires once.
  if (id == timerid::getkey) timers_[i].stop();
  if (depth_ > 0) {
    pending_[i] = true;
    return;
  }
  if (id == timerid::refresh) {
    // The refresh tick redraws only when another instance changed a store.
    operation([id] {
      db::beginop();
      firetimer(id);
      db::commitop();
    });
    return;
  }
  operation([id] {
    firetimer(id);
    db::beginop();
    current_host().redraw();
    db::commitop();
  });
}

void qtplatform::operation(const std::function<void()>& fn) {
  if (depth_ == 0) escape_ = false;
  ++depth_;
  fn();
  --depth_;
  if (depth_ > 0) return;
  escape_ = false;
  // Ticks that waited for the action, in timer order. A tick may itself
  // leave another pending (a program it resumed), so go round until none.
  for (int round = 0; round < 8; ++round) {
    bool any = false;
    for (int i = 1; i <= 5; ++i) {
      if (!pending_[i]) continue;
      pending_[i] = false;
      any = true;
      tick(timerid(i));
    }
    if (!any) break;
  }
  if (onidle) onidle();
}

bool qtplatform::escape_pressed() {
  pump(false);
  return escape_;
}

void qtplatform::run_progress() {
  if (onredraw) onredraw();
  pump(false);
}

void qtplatform::redraw() {
  calcrefresh();
  if (onredraw) onredraw();
}

void qtplatform::window(sidewindow w, windowaction what) { callwindow(w, what); }

void qtplatform::toggle_front_buttons() { runcommand(windowcommand::switchfront); }

void qtplatform::message(const std::string& text) {
  messages.push_back(text);
  if (!modalmessages) return;
  ++modal_;
  QMessageBox::information(QApplication::activeWindow(), QStringLiteral("Zelvan"),
                           QString::fromLatin1(text.data(), qsizetype(text.size())));
  --modal_;
}

void qtplatform::sound(const std::string& wavfile, int times) {
  if (times < 1 || wavfile.empty()) return;
  QString path = QString::fromStdString(wavfile);
  // A missing file, or a machine without a sound output, plays nothing and
  // says nothing: the calculator goes on as it would with the sound off.
  if (!QFileInfo(path).isFile()) return;
  played.push_back(wavfile + " x" + std::to_string(times));
#ifdef ZELVAN_HAVE_MULTIMEDIA
  if (!hassound()) return;
  auto& fx = sounds_[wavfile];
  if (!fx) {
    fx = std::make_unique<QSoundEffect>();
    fx->setSource(QUrl::fromLocalFile(path));
  }
  // The plays follow one another, as one effect looped.
  fx->stop();
  fx->setLoopCount(times);
  fx->play();
#endif
}

#ifdef ZELVAN_HAVE_MULTIMEDIA
namespace {
// The sound system's complaints while it looks for a device it cannot
// find; the calculator stays silent instead.
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}
}  // namespace
#endif

bool qtplatform::hassound() {
#ifdef ZELVAN_HAVE_MULTIMEDIA
  if (soundprobed_) return soundok_;
  soundprobed_ = true;
  QtMessageHandler before = qInstallMessageHandler(quiet);
  soundok_ = !QMediaDevices::audioOutputs().isEmpty();
  qInstallMessageHandler(before);
  return soundok_;
#else
  return false;
#endif
}

void qtplatform::printer_line(const std::string& line) {
  if (onprinterline) onprinterline(line);
}

void qtplatform::printer_dots(const std::string& line, const std::vector<printpiece>& pieces) {
  if (onprinterdots)
    onprinterdots(line, pieces);
  else
    printer_line(line);
}

void qtplatform::plot(const plot_command& command) {
  if (onplot) onplot(command);
}

bool qtplatform::start_program(const std::string& name, const std::vector<std::string>& args) {
  QString dir = programdir.empty() ? QCoreApplication::applicationDirPath() : QString::fromStdString(programdir);
  QString exe = dir + QLatin1Char('/') + QString::fromStdString(name);
  std::string req = name;
  for (auto& a : args) req += " " + a;
  programs.push_back(req);
  if (!QFileInfo(exe).isExecutable()) return false;
  // Tests that keep the browser shut keep other programs shut too.
  if (!startprograms || !opendocuments) return true;
  QStringList list;
  for (auto& a : args) list << QString::fromStdString(a);
  return QProcess::startDetached(exe, list);
}

void qtplatform::open_document(const std::string& path) {
  documents.push_back(path);
  if (!opendocuments) return;
  if (!QFileInfo(QString::fromStdString(path)).isFile()) {
    message(utf8_to_latin1(path) + ": not found");
    return;
  }
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path))))
    message("No browser could be started for " + utf8_to_latin1(path));
}

namespace {

// Whether the desktop has a browser for a local page. xdg-open is started
// detached and "succeeds" even when it then finds no browser, so ask what
// it would use first.
bool hasbrowser() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
  if (!qEnvironmentVariableIsEmpty("BROWSER")) return true;
  if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty()) return false;
  const QString mime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
  if (mime.isEmpty()) return true;
  QProcess q;
  q.start(mime, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/html")});
  if (!q.waitForFinished(3000)) {
    q.kill();
    q.waitForFinished(1000);
    return false;
  }
  return !q.readAllStandardOutput().trimmed().isEmpty();
#else
  return true;
#endif
}

}  // namespace

bool qtplatform::startdocument(const std::string& path) {
  documents.push_back(path);
  if (!opendocuments) return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

bool qtplatform::startbrowser(const std::string& path) {
  documents.push_back(path);
  if (!opendocuments) return false;
  if (!hasbrowser()) return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

namespace {

// Whether the input is for a dialog that waits for the user (a colour,
// font, file or message dialog) or one of its popups: such a dialog answers
// whatever operation opened it.
bool fordialog(QObject* watched) {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal) return false;
  QWidget* w = qobject_cast<QWidget*>(watched);
  if (!w) {
    auto* win = qobject_cast<QWindow*>(watched);
    if (!win) return false;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->windowHandle() == win) {
        w = top;
        break;
      }
    if (!w) return false;
  }
  for (; w; w = w->parentWidget())
    if (w == modal) return true;
  return false;
}

}  // namespace

bool qtplatform::eventFilter(QObject* watched, QEvent* event) {
  if (depth_ == 0 || modal_ > 0 || !isinput(event->type()) || fordialog(watched))
    return QObject::eventFilter(watched, event);
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
    escape_ = true;
  else if (stopsrun && stopsrun(watched, event))
    escape_ = true;
  return true;
}

}  // namespace zelvan

/*
 * Brings programs in from files, drops and the clipboard, and writes them out to files. Imports
 * and exports go through run(), which puts the change, its commit and the redraw into one platform
 * operation and shows the message afterwards. Pasting follows the same order by itself, since it
 * stays silent on success. The menu entries and the drop filter test platform.busy() before they
 * start; the functions they call do not, so another caller has to do so.
 */
#include "ui/interchangewin.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include "state/calcstate.h"
#include "base/host.h"
#include "store/stores.h"
#include "interchange/listing.h"
#include "interchange/rawfile.h"
#include "program/progfiles.h"
#include "state/programmemory.h"
#include "view/display.h"
#include <optional>
#include "program/editing.h"
#include "input/numentry.h"
#include "ui/dialogs.h"
#include "ui/qtplatform.h"

namespace zelvan {

namespace {

const QString kfilter = QStringLiteral(
    "HP-41 programs (*.raw *.txt);;Listings (*.txt);;Raw programs (*.raw);;All files (*)");

// Goes by the last suffix and ignores case: "A.RAW" passes, "a.raw.bak" does not.
bool programfileext(const QString& path) {
  QString e = QFileInfo(path).suffix().toLower();
  return e == QLatin1String("raw") || e == QLatin1String("txt");
}

// One action: the change, its commit, the redraw; the outcome in a message.
void run(QWidget* parent, qtplatform& platform, const std::function<bool(std::string&)>& fn) {
  std::string msg;
  platform.operation([&] {
    db::beginop();
    // The returned bool is not looked at and the commit follows in either case, so fn has to tell
    // of a failure through msg.
    fn(msg);
    // Replaces whatever fn wrote, since a report of success would be untrue after a failed commit.
    if (!db::commitop()) msg = "The change could not be saved: " + db::lasterror();
    current_host().redraw();
  });
  // Shown after the operation has ended, so that an open dialog does not hold it up.
  dialogs::message(parent, QString::fromStdString(msg));
}

// Files dropped on the calculator: the first .raw or .txt among them.
class dropfilter : public QObject {
 public:
  // The window is the filter's parent and deletes it, so w_ stays valid as long as the filter
  // lives. The platform is only referred to and has to outlive the window.
  dropfilter(QWidget* w, qtplatform& platform) : QObject(w), w_(w), platform_(platform) {}

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o != w_) return false;
    if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove) {
      // The enter and move events both derive from QDropEvent, so one cast serves for either.
      auto* d = static_cast<QDropEvent*>(e);
      // Always a copy: a Move would let the file manager delete the
      // source once the drop is taken.
      if (!droppedfile(d->mimeData()).isEmpty() && !platform_.busy() && (d->possibleActions() & Qt::CopyAction)) {
        d->setDropAction(Qt::CopyAction);
        d->accept();
        return true;
      }
      // Returning false leaves the event to the window's own handling.
      return false;
    }
    if (e->type() == QEvent::Drop) {
      auto* d = static_cast<QDropEvent*>(e);
      QString f = droppedfile(d->mimeData());
      // The tests are made again at the drop, because the platform may have become busy since the
      // last move.
      if (f.isEmpty() || platform_.busy() || !(d->possibleActions() & Qt::CopyAction)) return false;
      d->setDropAction(Qt::CopyAction);
      d->accept();
      importprogramfile(w_, platform_, f.toStdString());
      return true;
    }
    return false;
  }

 private:
  static QString droppedfile(const QMimeData* m) {
    if (!m || !m->hasUrls()) return {};
    for (const QUrl& u : m->urls())
      if (u.isLocalFile() && programfileext(u.toLocalFile())) return u.toLocalFile();
    return {};
  }

  QWidget* w_;
  qtplatform& platform_;
};

}  // namespace

void addinterchangemenu(QMenu* menu, QWidget* window, qtplatform& platform) {
  QAction* in = menu->addAction(QString::fromUtf8("Import program\xE2\x80\xA6"));
  QAction* out = menu->addAction(QString::fromUtf8("Export program\xE2\x80\xA6"));
  QObject::connect(in, &QAction::triggered, window, [window, &platform] {
    // Tested when the entry is chosen, not when the menu is built, as the state may change in
    // between.
    if (!platform.busy()) importprogramdialog(window, platform);
  });
  QObject::connect(out, &QAction::triggered, window, [window, &platform] {
    if (!platform.busy()) exportprogramdialog(window, platform);
  });
}

void acceptprogramdrops(QWidget* window, qtplatform& platform) {
  // Without this Qt sends the window no drag events, and the filter would have nothing to see.
  window->setAcceptDrops(true);
  window->installEventFilter(new dropfilter(window, platform));
}

void importprogramdialog(QWidget* parent, qtplatform& platform) {
  QString f = dialogs::openfile(parent, QStringLiteral("Import program"), QString(), kfilter);
  if (f.isEmpty()) return;
  importprogramfile(parent, platform, f.toStdString());
}

namespace {

QString stepsword(size_t n) { return QString::number(n) + (n == 1 ? QStringLiteral(" step") : QStringLiteral(" steps")); }

// The steps of a program file, or nothing when it cannot be read (the
// import itself then tells why).
std::optional<std::vector<std::string>> filesteps(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QByteArray bytes = file.readAll();
  // Built with an explicit length, because a raw program may hold zero bytes that would otherwise
  // cut it short.
  std::string data(bytes.constData(), size_t(bytes.size()));
  std::vector<std::string> steps;
  std::string err;
  rawframe frame;
  bool ok = formatof(path, data) == fileformat::raw ? readrawfile(data, steps, frame, err) : readlisting(data, steps, err);
  // A file that reads well but holds no steps counts as unreadable here, so no question is asked
  // about it.
  if (!ok || steps.empty()) return std::nullopt;
  return steps;
}

// The file's program after the last one in memory, which keeps its steps.
bool appendprogram(const std::string& path, const std::vector<std::string>& added, std::string& msg) {
  // The whole new memory is put together in a copy first; loadsteps() then takes it in one go or
  // refuses it.
  std::vector<std::string> steps = programsteps();
  // Without an END between them, the last program in memory and the first one added would run
  // together.
  if (!steps.empty() && !isendstep(steps.back())) steps.push_back("END");
  // Counted after the END was put in, so that it is not reported as added. Ten steps without an
  // END and five from the file make 16, and the message says 5.
  const size_t before = steps.size();
  steps.insert(steps.end(), added.begin(), added.end());
  std::string err;
  if (loadsteps(steps, true, err) != loadresult::loaded) {
    msg = "Program memory cannot be extended (" + err + "); nothing loaded";
    return false;
  }
  // Reached only after a successful load; a refused one leaves the return stack alone.
  clear_return_stack();
  showdisplay();
  msg = std::to_string(steps.size() - before) + (steps.size() - before == 1 ? " step" : " steps") +
        " added at the end from " + QFileInfo(QString::fromStdString(path)).fileName().toStdString();
  return true;
}

}  // namespace

void importprogramfile(QWidget* parent, qtplatform& platform, const std::string& path) {
  // Nothing to lose with memory empty, and nothing to offer for a file that
  // cannot be read: the import alone answers then.
  const int held = stepcount();
  std::optional<std::vector<std::string>> incoming = held > 0 ? filesteps(path) : std::nullopt;
  if (!incoming) {
    run(parent, platform, [&](std::string& msg) { return importprogram(path, msg); });
    return;
  }
  const QString name = QFileInfo(QString::fromStdString(path)).fileName();
  const QString text = QStringLiteral("Program memory holds %1; %2 holds %3.")
                           .arg(stepsword(size_t(held)), name, stepsword(incoming->size()));
  // The answer is the index of the button: 0 replaces, 1 appends. With another value neither line
  // below applies, and memory stays as it is.
  const int choice = dialogs::ask(parent, text,
                                  {QStringLiteral("Replace program memory"), QStringLiteral("Add at the end"),
                                   QStringLiteral("Cancel")});
  // Replacing starts again from the path, while appending uses the steps already read for the
  // question.
  if (choice == 0) run(parent, platform, [&](std::string& msg) { return importprogram(path, msg); });
  if (choice == 1) run(parent, platform, [&](std::string& msg) { return appendprogram(path, *incoming, msg); });
}

void exportprogramdialog(QWidget* parent, qtplatform& platform) {
  // "ABC" is offered as "ABC.txt", and an unnamed program as "program.txt".
  QString suggested = QString::fromStdString(cs.program_file_name.empty() ? "program" : cs.program_file_name) +
                      QStringLiteral(".txt");
  QString f = dialogs::savefile(parent, QStringLiteral("Export program"), suggested, kfilter);
  if (f.isEmpty()) return;
  std::string path = f.toStdString();
  run(parent, platform, [&](std::string& msg) { return exportprogram(path, msg); });
}

bool pasteprogram(QWidget* parent, qtplatform& platform) {
  // Not into the middle of a parameter or name being keyed.
  if (cs.entering_parameter) return false;
  QString text = QApplication::clipboard()->text();
  if (text.isEmpty()) return false;
  std::string utf8 = text.toStdString();
  std::string msg;
  bool ok = false;
  platform.operation([&] {
    // Opened before the entry is recorded, so that the keyed entry and the pasted steps go into
    // the same commit.
    db::beginop();
    // A number or text being keyed becomes its step first, as a key would.
    record_entry_as_step();
    ok = pastelisting(utf8, msg);
    if (!db::commitop()) {
      ok = false;
      msg = "The change could not be saved: " + db::lasterror();
    }
    current_host().redraw();
  });
  if (!ok) dialogs::message(parent, QString::fromStdString(msg));
  // True even when the listing was refused: it means that the paste was dealt with here, and a
  // failure has already been shown.
  return true;
}

}  // namespace zelvan

#include "ui/interchangewin.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include "state/calcstate.h"
#include "base/host.h"
#include "store/stores.h"
#include "interchange/listing.h"
#include "program/editing.h"
#include "input/numentry.h"
#include "ui/dialogs.h"
#include "ui/qtplatform.h"

namespace zelvan {

namespace {

const QString kfilter = QStringLiteral(
    "HP-41 programs (*.raw *.txt);;Listings (*.txt);;Raw programs (*.raw);;All files (*)");

bool programfileext(const QString& path) {
  QString e = QFileInfo(path).suffix().toLower();
  return e == QLatin1String("raw") || e == QLatin1String("txt");
}

// One action: the change, its commit, the redraw; the outcome in a message.
void run(QWidget* parent, qtplatform& platform, const std::function<bool(std::string&)>& fn) {
  std::string msg;
  platform.operation([&] {
    db::beginop();
    fn(msg);
    if (!db::commitop()) msg = "The change could not be saved: " + db::lasterror();
    current_host().redraw();
  });
  dialogs::message(parent, QString::fromStdString(msg));
}

// Files dropped on the calculator: the first .raw or .txt among them.
class dropfilter : public QObject {
 public:
  dropfilter(QWidget* w, qtplatform& platform) : QObject(w), w_(w), platform_(platform) {}

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o != w_) return false;
    if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove) {
      auto* d = static_cast<QDropEvent*>(e);
      // Always a copy: a Move would let the file manager delete the
      // source once the drop is taken.
      if (!droppedfile(d->mimeData()).isEmpty() && !platform_.busy() && (d->possibleActions() & Qt::CopyAction)) {
        d->setDropAction(Qt::CopyAction);
        d->accept();
        return true;
      }
      return false;
    }
    if (e->type() == QEvent::Drop) {
      auto* d = static_cast<QDropEvent*>(e);
      QString f = droppedfile(d->mimeData());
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
    if (!platform.busy()) importprogramdialog(window, platform);
  });
  QObject::connect(out, &QAction::triggered, window, [window, &platform] {
    if (!platform.busy()) exportprogramdialog(window, platform);
  });
}

void acceptprogramdrops(QWidget* window, qtplatform& platform) {
  window->setAcceptDrops(true);
  window->installEventFilter(new dropfilter(window, platform));
}

void importprogramdialog(QWidget* parent, qtplatform& platform) {
  QString f = dialogs::openfile(parent, QStringLiteral("Import program"), QString(), kfilter);
  if (f.isEmpty()) return;
  importprogramfile(parent, platform, f.toStdString());
}

void importprogramfile(QWidget* parent, qtplatform& platform, const std::string& path) {
  run(parent, platform, [&](std::string& msg) { return importprogram(path, msg); });
}

void exportprogramdialog(QWidget* parent, qtplatform& platform) {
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
  return true;
}

}  // namespace zelvan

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
void run(QWidget* parent, qtplatform& qp, const std::function<bool(std::string&)>& fn) {
  std::string msg;
  qp.operation([&] {
    db::beginop();
    fn(msg);
    if (!db::commitop()) msg = "The change could not be saved: " + db::lasterror();
    plat().redraw();
  });
  dialogs::message(parent, QString::fromStdString(msg));
}

// Files dropped on the calculator: the first .raw or .txt among them.
class dropfilter : public QObject {
 public:
  dropfilter(QWidget* w, qtplatform& qp) : QObject(w), w_(w), qp_(qp) {}

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o != w_) return false;
    if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove) {
      auto* d = static_cast<QDropEvent*>(e);
      if (!droppedfile(d->mimeData()).isEmpty() && !qp_.busy()) {
        d->acceptProposedAction();
        return true;
      }
      return false;
    }
    if (e->type() == QEvent::Drop) {
      auto* d = static_cast<QDropEvent*>(e);
      QString f = droppedfile(d->mimeData());
      if (f.isEmpty() || qp_.busy()) return false;
      d->acceptProposedAction();
      importprogramfile(w_, qp_, f.toStdString());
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
  qtplatform& qp_;
};

}  // namespace

void addinterchangemenu(QMenu* menu, QWidget* window, qtplatform& qp) {
  QAction* in = menu->addAction(QString::fromUtf8("Import program\xE2\x80\xA6"));
  QAction* out = menu->addAction(QString::fromUtf8("Export program\xE2\x80\xA6"));
  QObject::connect(in, &QAction::triggered, window, [window, &qp] {
    if (!qp.busy()) importprogramdialog(window, qp);
  });
  QObject::connect(out, &QAction::triggered, window, [window, &qp] {
    if (!qp.busy()) exportprogramdialog(window, qp);
  });
}

void acceptprogramdrops(QWidget* window, qtplatform& qp) {
  window->setAcceptDrops(true);
  window->installEventFilter(new dropfilter(window, qp));
}

void importprogramdialog(QWidget* parent, qtplatform& qp) {
  QString f = dialogs::openfile(parent, QStringLiteral("Import program"), QString(), kfilter);
  if (f.isEmpty()) return;
  importprogramfile(parent, qp, f.toStdString());
}

void importprogramfile(QWidget* parent, qtplatform& qp, const std::string& path) {
  run(parent, qp, [&](std::string& msg) { return importprogram(path, msg); });
}

void exportprogramdialog(QWidget* parent, qtplatform& qp) {
  QString suggested = QString::fromStdString(cs.program_file_name.empty() ? "program" : cs.program_file_name) +
                      QStringLiteral(".txt");
  QString f = dialogs::savefile(parent, QStringLiteral("Export program"), suggested, kfilter);
  if (f.isEmpty()) return;
  std::string path = f.toStdString();
  run(parent, qp, [&](std::string& msg) { return exportprogram(path, msg); });
}

bool pasteprogram(QWidget* parent, qtplatform& qp) {
  // Not into the middle of a parameter or name being keyed.
  if (cs.entering_parameter) return false;
  QString text = QApplication::clipboard()->text();
  if (text.isEmpty()) return false;
  std::string utf8 = text.toStdString();
  std::string msg;
  bool ok = false;
  qp.operation([&] {
    db::beginop();
    // A number or text being keyed becomes its step first, as a key would.
    record_entry_as_step();
    ok = pastelisting(utf8, msg);
    if (!db::commitop()) {
      ok = false;
      msg = "The change could not be saved: " + db::lasterror();
    }
    plat().redraw();
  });
  if (!ok) dialogs::message(parent, QString::fromStdString(msg));
  return true;
}

}  // namespace zelvan

/*
 * Gives side windows their buttons, Latin-1 text conversion, background pictures and file dialogs.
 * An edit of the calculator state goes through kitoperation, which brackets it between db::beginop
 * and db::commitop. kitload runs its loader that way, while kitsave calls its writer directly.
 */
#include "ui/windowkit.h"

#include <QCloseEvent>
#include <QPalette>
#include <QPixmap>

#include "base/host.h"
#include "session/startup.h"
#include "store/stores.h"
#include "ui/dialogs.h"

namespace zelvan {

QPushButton* kitbutton(const char* text, QWidget* parent, const std::function<void()>& fn, const char* name) {
  auto* b = new QPushButton(QString::fromUtf8(text), parent);
  b->setObjectName(QString::fromUtf8(name ? name : text));
  // The parent is the connection's context object: the callback stops firing once the parent is
  // destroyed, so it may capture the parent window. A null parent would leave the button
  // unconnected.
  QObject::connect(b, &QPushButton::clicked, parent, fn);
  return b;
}

QString kitlatin(const std::string& s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); }
std::string kitlatin(const QString& s) { return s.toLatin1().toStdString(); }

QString kitcaption(sidewindow w) { return QString::fromLatin1(caption(w)); }

void kitoperation(const std::function<void()>& fn) {
  db::beginop();
  fn();
  current_host().redraw();
  if (!db::commitop()) current_host().message(db::lasterror());
}

void flaggedwin::closeEvent(QCloseEvent* e) {
  // Closing a widget may only hide it, so the flag drops here without waiting for the destructor.
  open_ = false;
  e->accept();
}

void setbackpicture(QWidget* w, const std::string& file) {
  std::string f = trim(file);
  if (f.empty() || f.find('/') != std::string::npos || f.find('\\') != std::string::npos) return;
  QPixmap p(kitlatin(working_path("bmps/" + f)));
  if (p.isNull()) return;
  QPalette pal = w->palette();
  pal.setBrush(QPalette::Window, QBrush(p));
  w->setPalette(pal);
  // A child widget does not paint its Window brush by itself; without this the picture would show
  // only on top-level windows.
  w->setAutoFillBackground(true);
}

void kitsave(QWidget* parent, const QString& caption, const std::string& suggested, const QString& filter,
             const QString& prefix, bool lower, const filefn& writer) {
  QString path = dialogs::savefile(parent, caption, kitlatin(working_path(suggested)), filter);
  if (path.isEmpty()) return;
  if (lower) path = path.toLower();
  std::string err;
  if (!writer(kitlatin(path), err)) {
    dialogs::message(parent, kitlatin(err));
    return;
  }
  dialogs::message(parent, prefix + path.toLower() + QStringLiteral(" saved"));
}

bool kitload(QWidget* parent, const QString& caption, const QString& filter, const filefn& loader) {
  if (instances() > 1) {
    dialogs::message(parent, QStringLiteral("Option is not available with\n instances > 1"));
    return false;
  }
  QString path = dialogs::openfile(parent, caption, kitlatin(workfolder()), filter);
  if (path.isEmpty()) return false;
  // Both results live outside the lambda because kitoperation returns nothing. The loader's error
  // is shown after the commit, and a false result with an empty error stays silent.
  std::string err;
  bool ok = false;
  kitoperation([&] { ok = loader(kitlatin(path), err); });
  if (!ok && !err.empty()) dialogs::message(parent, kitlatin(err));
  return ok;
}

}  // namespace zelvan

/*
 * Helpers shared by the side windows, for building buttons, converting text and wrapping edits in
 * a store operation.
 */
#include "windows/windowkit.h"

#include "core/platform.h"
#include "core/stores.h"

namespace zelvan {

QPushButton* kitbutton(const char* text, QWidget* parent, const std::function<void()>& fn, const char* name) {
  auto* b = new QPushButton(QString::fromUtf8(text), parent);
  b->setObjectName(QString::fromUtf8(name ? name : text));
  // With the parent as context, Qt drops the connection when the parent is destroyed.
  QObject::connect(b, &QPushButton::clicked, parent, fn);
  return b;
}

QString kitlatin(const std::string& s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); }
std::string kitlatin(const QString& s) { return s.toLatin1().toStdString(); }

void kitoperation(const std::function<void()>& fn) {
  db::beginop();
  fn();
  // Redraws before the commit, so the drawing still belongs to the open operation.
  plat().redraw();
  if (!db::commitop()) plat().message(db::lasterror());
}

}  // namespace zelvan

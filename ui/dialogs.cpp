/*
 * Routes each request either to a modal Qt dialog or, while the shared script is switched on, to
 * that script's queues. A scripted call records what it was asked or told and, where an answer is
 * due, pops the oldest one; an empty queue counts as a cancel. Both routes return values of the
 * same form, so callers need no special case. The queues are shared by all callers and have no
 * lock.
 */
#include "ui/dialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QPushButton>
#include <QMessageBox>
#include <vector>

namespace zelvan::dialogs {

script& testing() {
  static script s;
  return s;
}

namespace {

// Open and save draw on the same queue, so paths must be queued in the order the dialogs will come
// up, whichever kind they are.
QString nextfile(const QString& caption) {
  auto& t = testing();
  t.asked.push_back(caption);
  if (t.files.empty()) return {};
  QString f = t.files.front();
  t.files.pop_front();
  return f;
}

}  // namespace

QString openfile(QWidget* parent, const QString& caption, const QString& suggested,
                 const QString& filter) {
  if (testing().scripted) return nextfile(caption);
  return QFileDialog::getOpenFileName(parent, caption, suggested, filter);
}

QString savefile(QWidget* parent, const QString& caption, const QString& suggested,
                 const QString& filter) {
  if (testing().scripted) return nextfile(caption);
  return QFileDialog::getSaveFileName(parent, caption, suggested, filter);
}

int color(QWidget* parent, int initial) {
  auto& t = testing();
  if (t.scripted) {
    t.asked.push_back(QStringLiteral("color"));
    if (t.colors.empty()) return -1;
    int c = t.colors.front();
    t.colors.pop_front();
    return c;
  }
  // A negative start colour opens the chooser on black. Red sits in the lowest byte: 33023 is 255
  // + 256 × 128, so it unpacks to red 255, green 128, blue 0.
  int v = initial < 0 ? 0 : initial;
  QColor c = QColorDialog::getColor(QColor(v & 255, (v >> 8) & 255, (v >> 16) & 255), parent);
  if (!c.isValid()) return -1;
  return c.red() + 256 * c.green() + 65536 * c.blue();
}

std::optional<fontchoice> font(QWidget* parent, const fontchoice& initial) {
  auto& t = testing();
  if (t.scripted) {
    t.asked.push_back(QStringLiteral("font"));
    if (t.fonts.empty()) return std::nullopt;
    auto f = t.fonts.front();
    t.fonts.pop_front();
    return f;
  }
  QFont start(QString::fromStdString(initial.name), initial.size > 0 ? initial.size : 10);
  start.setBold(initial.style.find('B') != std::string::npos);
  start.setItalic(initial.style.find('I') != std::string::npos);
  bool ok = false;
  QFont f = QFontDialog::getFont(&ok, start, parent);
  if (!ok) return std::nullopt;
  fontchoice r;
  r.name = f.family().toStdString();
  // pointSize() is -1 for a font sized in pixels, hence the fallback.
  r.size = f.pointSize() > 0 ? f.pointSize() : 10;
  r.style = std::string(f.bold() ? "B" : "") + (f.italic() ? "I" : "");
  if (r.style.empty()) r.style = "N";
  return r;
}

void message(QWidget* parent, const QString& text) {
  auto& t = testing();
  if (t.scripted) {
    t.shown.push_back(text);
    return;
  }
  QMessageBox::information(parent, QStringLiteral("Zelvan"), text);
}

int ask(QWidget* parent, const QString& text, const QStringList& buttons) {
  auto& t = testing();
  if (t.scripted && !t.real_questions) {
    t.asked.push_back(text);
    if (t.answers.empty()) return -1;
    int a = t.answers.front();
    t.answers.pop_front();
    // The last button means cancel, so with three buttons only 0 and 1 pass; 2 or anything out of
    // range becomes -1.
    return a >= 0 && a + 1 < buttons.size() ? a : -1;
  }
  QMessageBox box(QMessageBox::Question, QStringLiteral("Zelvan"), text, QMessageBox::NoButton, parent);
  std::vector<QAbstractButton*> made;
  for (int i = 0; i < buttons.size(); ++i) {
    const bool last = i + 1 == buttons.size();
    made.push_back(box.addButton(buttons[i], last ? QMessageBox::RejectRole : QMessageBox::AcceptRole));
  }
  if (!made.empty()) box.setEscapeButton(made.back());
  box.exec();
  // Stops before the last button, which Escape also triggers, so both fall through to -1.
  for (size_t i = 0; i + 1 < made.size(); ++i)
    if (box.clickedButton() == made[i]) return int(i);
  return -1;
}

}  // namespace zelvan::dialogs

#include "ui/printerwin.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QFileInfo>
#include <QPointer>

#include "state/calcstate.h"
#include "store/stores.h"
#include "operations/printer.h"
#include "ui/helpwin.h"
#include "ui/openers.h"
#include "ui/windowkit.h"
#include "ui/qtplatform.h"
#include "ui/storegrid.h"

namespace zelvan {

namespace {

// Paper is kept to what a user could scroll back through on a real roll.
constexpr int kmaxlines = 5000;

QPointer<printerwin> g_win;
QPointer<helpwin> g_lastprint;

// The print file of the last printing, in the system's editor or, where
// none starts, in Zelvan's own viewer (as Help is).
void showlastprint(qtplatform& platform) {
  if (cs.open[sidewindow::printer]) return;
  const std::string path = print_file_path();
  if (!QFileInfo(QString::fromStdString(path)).isFile()) {
    platform.message(path + ": not found");
    return;
  }
  if (platform.startdocument(path)) return;
  if (!g_lastprint) {
    g_lastprint = new helpwin(QString::fromStdString(path));
    g_lastprint->setAttribute(Qt::WA_DeleteOnClose);
    g_lastprint->setObjectName(QStringLiteral("lastprint"));
  }
  g_lastprint->setWindowTitle(QStringLiteral("Last Print Session"));
  g_lastprint->show();
  g_lastprint->raise();
}

}  // namespace

printerwin::printerwin(qtplatform& platform, QWidget* parent)
    : QWidget(parent, Qt::Window), platform_(platform), fore_(Qt::black), back_(255, 255, 250) {
  setObjectName(QStringLiteral("printerwin"));
  setWindowTitle(kitcaption(sidewindow::printer));
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Never takes the keyboard from the calculator when it comes forward.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  font_ = QFont(QStringLiteral("DejaVu Sans Mono"), 10);
  font_.setStyleHint(QFont::TypeWriter);
  resize(300, 420);
  platform_.onprinterline = [this](const std::string& l) { addline(l); };
}

printerwin::~printerwin() {
  platform_.onprinterline = nullptr;
  if (cs.open[sidewindow::printer]) close_printer();
}

void printerwin::addline(const std::string& line) {
  lines_.push_back(QString::fromLatin1(line.data(), qsizetype(line.size())));
  if (lines_.size() > kmaxlines) lines_.remove(0, lines_.size() - kmaxlines);
  // A running program's lines show as they come: the run lets the window
  // paint between steps.
  update();
}

void printerwin::setforecolor(int c) {
  fore_ = colorof(c);
  update();
}
void printerwin::setbackcolor(int c) {
  back_ = colorof(c);
  update();
}
int printerwin::forecolor() const { return rgbof(fore_); }
int printerwin::backcolor() const { return rgbof(back_); }

void printerwin::setpaperfont(const dialogs::fontchoice& f) {
  QFont nf(QString::fromStdString(f.name), f.size > 0 ? f.size : 10);
  nf.setBold(f.style.find('B') != std::string::npos);
  nf.setItalic(f.style.find('I') != std::string::npos);
  font_ = nf;
  update();
}

void printerwin::choosefore() {
  int c = dialogs::color(this, forecolor());
  if (c >= 0) setforecolor(c);
}

void printerwin::chooseback() {
  int c = dialogs::color(this, backcolor());
  if (c >= 0) setbackcolor(c);
}

void printerwin::choosefont() {
  dialogs::fontchoice now;
  now.name = font_.family().toStdString();
  now.size = font_.pointSize();
  if (font_.bold()) now.style += 'B';
  if (font_.italic()) now.style += 'I';
  if (now.style.empty()) now.style = "N";
  if (auto f = dialogs::font(this, now)) setpaperfont(*f);
}

void printerwin::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), back_);
  p.setFont(font_);
  p.setPen(fore_);
  QFontMetrics fm(font_);
  const int lh = fm.lineSpacing();
  // The newest line at the bottom; older ones above it, as far as they fit.
  int y = height() - 6 - fm.descent();
  for (qsizetype i = lines_.size() - 1; i >= 0 && y > -lh; --i, y -= lh) p.drawText(8, y, lines_[i]);
}

void printerwin::closeEvent(QCloseEvent* e) {
  close_printer();
  e->accept();
}

printerwin* printerwindow() { return g_win; }

void installprinterwin(qtplatform& platform) {
  registerwindow(
      sidewindow::printer,
      [&platform](windowaction what) {
        if (what == windowaction::open) {
          if (!g_win) {
            if (!cs.open[sidewindow::printer]) open_printer();
            g_win = new printerwin(platform);
            g_win->show();
          }
          g_win->raise();
        } else if (what == windowaction::front) {
          if (g_win) g_win->raise();
        } else if (what == windowaction::close) {
          if (g_win) g_win->close();
        }
      },
      [] { return g_win.data(); });
  registercommand(windowcommand::lastprint, [&platform] { showlastprint(platform); });
  registercommand(windowcommand::printerforecolor, [] {
    if (g_win) g_win->choosefore();
  });
  registercommand(windowcommand::printerbackcolor, [] {
    if (g_win) g_win->chooseback();
  });
  registercommand(windowcommand::printerfont, [] {
    if (g_win) g_win->choosefont();
  });
  registercommand(windowcommand::preview3, [] { preview_three_columns(); });
  // The right-click of the front button M: the print preview of program
  // memory, the same three-column listing.
  registercommand(windowcommand::report, [] { preview_three_columns(); });
}

void removeprinterwin() {
  unregisterwindow(sidewindow::printer);
  for (windowcommand c : {windowcommand::lastprint, windowcommand::printerforecolor, windowcommand::printerbackcolor,
                          windowcommand::printerfont, windowcommand::preview3, windowcommand::report})
    unregistercommand(c);
  if (g_win) {
    g_win->close();
    delete g_win;
  }
  delete g_lastprint;
}

}  // namespace zelvan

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
  platform_.onprinterdots = [this](const std::string& l, const std::vector<printpiece>& p) { adddots(l, p); };
}

printerwin::~printerwin() {
  platform_.onprinterline = nullptr;
  platform_.onprinterdots = nullptr;
  if (cs.open[sidewindow::printer]) close_printer();
}

void printerwin::addline(const std::string& line) { adddots(line, {}); }

void printerwin::adddots(const std::string& line, const std::vector<printpiece>& pieces) {
  lines_.push_back(QString::fromLatin1(line.data(), qsizetype(line.size())));
  dots_.push_back(pieces);
  if (lines_.size() > kmaxlines) {
    const qsizetype extra = lines_.size() - kmaxlines;
    lines_.remove(0, extra);
    dots_.erase(dots_.begin(), dots_.begin() + extra);
  }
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
  // A character cell is 7 dot columns wide, as on the paper; a line of dots
  // is 8 dot rows high, so that the plots' lines join up.
  const double column = fm.horizontalAdvance(QLatin1Char('M')) / 7.0;
  const double row = double(lh) / 8.0;
  // The newest line at the bottom; older ones above it, as far as they fit.
  int y = height() - 6 - fm.descent();
  for (qsizetype i = lines_.size() - 1; i >= 0 && y > -lh; --i, y -= lh) {
    if (dots_[size_t(i)].empty()) {
      p.drawText(8, y, lines_[i]);
      continue;
    }
    const double top = y + fm.descent() - lh;
    for (const printpiece& piece : dots_[size_t(i)]) {
      const double x = 8 + piece.column * column;
      if (piece.character) {
        const QString c = QString(QChar(ushort(piece.code)));
        if (!piece.wide) {
          p.drawText(QPointF(x, y), c);
          continue;
        }
        p.save();
        p.translate(x, y);
        p.scale(2.0, 1.0);
        p.drawText(QPointF(0, 0), c);
        p.restore();
        continue;
      }
      for (int bit = 0; bit < 7; ++bit)
        if (piece.code & (1 << bit)) p.fillRect(QRectF(x, top + bit * row, column, row), fore_);
    }
  }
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

/*
 * Paints the draw grid as a square window of fixed size and hands the window kit two callbacks,
 * one that opens, refreshes and closes the window and one that returns it. The grid is opened
 * before the window is built, and closing the window closes the grid. Cell states are read anew at
 * each paint, so a refresh needs only update().
 */
#include "ui/drawwin.h"

#include <QCloseEvent>
#include <QPainter>
#include <QPointer>

#include "state/calcstate.h"
#include "operations/plotter.h"
#include "ui/openers.h"
#include "ui/windowkit.h"

namespace zelvan {

namespace {
// Turns null by itself once WA_DeleteOnClose has destroyed the window, so the next open builds a
// new one.
QPointer<drawwin> g_win;
constexpr int kperrow = 10;
}  // namespace

drawwin::drawwin(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("drawwin"));
  setWindowTitle(kitcaption(sidewindow::draw));
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_ShowWithoutActivating);
  const int side = 2 * kmargin + kperrow * kcell + (kperrow - 1) * kgap;
  setFixedSize(side, side);
}

drawwin::~drawwin() {
  if (cs.open[sidewindow::draw]) close_draw_grid();
}

// Cell 1 at the top left, row by row.
QRect drawwin::cellrect(int n) const {
  const int i = n - 1;
  return QRect(kmargin + (i % kperrow) * (kcell + kgap), kmargin + (i / kperrow) * (kcell + kgap), kcell, kcell);
}

void drawwin::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().window());
  for (int n = 1; n <= kdraw_cells; ++n) p.fillRect(cellrect(n), draw_cell_is_on(n) ? oncolour() : offcolour());
}

void drawwin::closeEvent(QCloseEvent* e) {
  close_draw_grid();
  e->accept();
}

drawwin* drawwindow() { return g_win; }

void installdrawwin() {
  registerwindow(
      sidewindow::draw,
      [](windowaction what) {
        if (what == windowaction::open) {
          if (!g_win) {
            open_draw_grid();
            g_win = new drawwin;
            g_win->show();
          }
          g_win->raise();
        } else if (what == windowaction::refresh) {
          if (g_win) g_win->update();
        } else if (what == windowaction::close) {
          if (g_win) g_win->close();
        }
      },
      [] { return g_win.data(); });
}

void removedrawwin() {
  unregisterwindow(sidewindow::draw);
  if (g_win) {
    // close() only schedules the deletion; the delete below ends the window at once.
    g_win->close();
    delete g_win;
  }
}

}  // namespace zelvan

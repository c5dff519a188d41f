/*
 * Draws plot commands into a picture in memory and shows it in a single window. While the window
 * exists, the platform's onplot callback passes each command to the surface, which either changes
 * its drawing state or paints on the image with it. Repainting only copies the image, so the
 * drawing survives being covered and can be saved as it stands. The registered opener and the
 * close handling keep open_plotter and close_plotter paired with the window's life.
 */
#include "ui/plotterwin.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QSaveFile>
#include <QVBoxLayout>

#include "state/calcstate.h"
#include "operations/plotter.h"
#include "ui/dialogs.h"
#include "ui/openers.h"
#include "ui/windowkit.h"
#include "ui/qtplatform.h"
#include "ui/storegrid.h"

namespace zelvan {

namespace {

QPointer<plotterwin> g_win;

// The fraction is dropped before the lookup, so 255.9 counts as 255.
QColor color_of_argument(double v) { return colorof(int(long(v))); }

// A missing argument reads as 0, so a LINE with only two values runs from that point to (0, 0).
double at(const plot_command& c, size_t i) { return i < c.args.size() ? c.args[i] : 0; }

}  // namespace

plotsurface::plotsurface(QWidget* parent)
    : QWidget(parent), image_(kwidth, kheight, QImage::Format_RGB32), pen_(Qt::black), back_(Qt::white) {
  setObjectName(QStringLiteral("plotsurface"));
  setFixedSize(kwidth, kheight);
  // The image covers the whole fixed-size widget, so Qt need not erase the background before each
  // paint.
  setAttribute(Qt::WA_OpaquePaintEvent);
  fontname_ = QGuiApplication::font().family();
  image_.fill(back_);
}

// Commands for pen, width and font only change what later drawing uses, and return early. The
// drawing commands share the painter set up below and end in update(); an unknown one returns
// without a repaint.
void plotsurface::apply(const plot_command& c) {
  const std::string& op = c.op;
  if (op == "PENCOLOR") {
    pen_ = color_of_argument(at(c, 0));
    return;
  }
  if (op == "BACKCOLOR" || op == "CLEAR") {
    // A new background starts a clean sheet in that colour.
    if (op == "BACKCOLOR") back_ = color_of_argument(at(c, 0));
    image_.fill(back_);
    update();
    return;
  }
  if (op == "WIDTH") {
    width_ = int(at(c, 0));
    return;
  }
  if (op == "FONTSIZE") {
    fontsize_ = int(at(c, 0));
    return;
  }
  if (op == "FONTNAME") {
    fontname_ = QString::fromLatin1(c.text.data(), qsizetype(c.text.size()));
    return;
  }
  QPainter p(&image_);
  // A width of 0 gives Qt's cosmetic pen, which draws one pixel wide.
  QPen pen(pen_, width_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  if (op == "DOT") {
    const double x = at(c, 0), y = at(c, 1);
    if (width_ <= 1) {
      // One pixel exactly in the pen colour.
      int ix = int(std::lround(x)), iy = int(std::lround(y));
      // Pixels can be set only inside the image: x = 639.6 rounds to 640, one past the last
      // column, and is skipped.
      if (image_.rect().contains(ix, iy)) image_.setPixelColor(ix, iy, pen_);
    } else {
      p.setRenderHint(QPainter::Antialiasing);
      // An outline would add to the diameter, so the disc is only filled. Width 5 gives a radius
      // of 2.5.
      p.setPen(Qt::NoPen);
      p.setBrush(pen_);
      p.drawEllipse(QPointF(x, y), width_ / 2.0, width_ / 2.0);
    }
  } else if (op == "LINE") {
    p.setRenderHint(QPainter::Antialiasing);
    p.drawLine(QPointF(at(c, 0), at(c, 1)), QPointF(at(c, 2), at(c, 3)));
  } else if (op == "BOX") {
    // The corners may come in any order: (50, 40) and (10, 20) give a box at (10, 20), 40 wide and
    // 20 high.
    p.drawRect(QRectF(QPointF(at(c, 0), at(c, 1)), QPointF(at(c, 2), at(c, 3))).normalized());
  } else if (op == "CIRCLE") {
    p.setRenderHint(QPainter::Antialiasing);
    p.drawEllipse(QPointF(at(c, 0), at(c, 1)), at(c, 2), at(c, 2));
  } else if (op == "ELLIPSE") {
    // The radius is the longer half-axis: across when the ellipse is wider
    // than tall (aspect below 1), upright when it is taller.
    const double r = at(c, 2), a = at(c, 3);
    // With r = 60, an aspect of 0.5 gives rx 60 and ry 30, while an aspect of 2 gives rx 30 and ry
    // 60.
    double rx = r, ry = r * a;
    if (a > 1) {
      ry = r;
      rx = r / a;
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.drawEllipse(QPointF(at(c, 0), at(c, 1)), rx, ry);
  } else if (op == "TEXT") {
    QFont f(fontname_);
    // Qt does not accept a point size of zero or less, so the smallest used is 1.
    f.setPointSizeF(std::max(1, fontsize_));
    p.setFont(f);
    p.setRenderHint(QPainter::TextAntialiasing);
    // (x, y) is the top left corner of the text.
    QFontMetricsF fm(f);
    // drawText expects the baseline, so the ascent is added to the top edge.
    p.drawText(QPointF(at(c, 0), at(c, 1) + fm.ascent()),
               QString::fromLatin1(c.text.data(), qsizetype(c.text.size())));
  } else {
    return;
  }
  p.end();
  update();
}

void plotsurface::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, image_);
}

plotterwin::plotterwin(qtplatform& platform, QWidget* parent) : QWidget(parent, Qt::Window), platform_(platform) {
  setObjectName(QStringLiteral("plotterwin"));
  setWindowTitle(kitcaption(sidewindow::plotter));
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_ShowWithoutActivating);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSizeConstraint(QLayout::SetFixedSize);
  auto* bar = new QMenuBar(this);
  QAction* save = bar->addAction(QStringLiteral("Save picture…"));
  save->setObjectName(QStringLiteral("savepicture"));
  connect(save, &QAction::triggered, this, &plotterwin::savepicture);
  v->setMenuBar(bar);
  surface_ = new plotsurface(this);
  v->addWidget(surface_);
  platform_.onplot = [this](const plot_command& c) { surface_->apply(c); };
}

plotterwin::~plotterwin() {
  // The callback holds this window's pointer, so it must be dropped before the surface goes.
  platform_.onplot = nullptr;
  // The window can be deleted without a close event; the flag tells whether close_plotter is still
  // due.
  if (cs.open[sidewindow::plotter]) close_plotter();
}

// QSaveFile writes to a temporary file and replaces the target only on commit(), so a failure
// leaves an earlier picture intact.
bool plotterwin::savepng(const QString& path) {
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  if (!surface_->picture().save(&f, "PNG")) {
    f.cancelWriting();
    return false;
  }
  return f.commit();
}

void plotterwin::savepicture() {
  QString path = dialogs::savefile(this, QStringLiteral("Save picture"), QStringLiteral("plot.png"),
                                   QStringLiteral("PNG pictures (*.png)"));
  if (path.isEmpty()) return;
  // "graph" becomes "graph.png", while "graph.v2" already has a suffix and stays as typed.
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".png");
  if (!savepng(path)) dialogs::message(this, QStringLiteral("The picture could not be saved to %1").arg(path));
}

void plotterwin::closeEvent(QCloseEvent* e) {
  close_plotter();
  e->accept();
}

plotterwin* plotterwindow() { return g_win; }

void installplotterwin(qtplatform& platform) {
  registerwindow(
      sidewindow::plotter,
      [&platform](windowaction what) {
        if (what == windowaction::open) {
          // A window already open is only raised, so its drawing is kept.
          if (!g_win) {
            open_plotter();
            g_win = new plotterwin(platform);
            g_win->show();
          }
          g_win->raise();
        } else if (what == windowaction::close) {
          if (g_win) g_win->close();
        }
      },
      [] { return g_win.data(); });
}

void removeplotterwin() {
  unregisterwindow(sidewindow::plotter);
  if (g_win) {
    g_win->close();
    // With WA_DeleteOnClose, close() only schedules the deletion for the event loop. Deleting here
    // means the window and its callback are gone on return.
    delete g_win;
  }
}

}  // namespace zelvan

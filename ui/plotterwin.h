// The plotter window: a drawing surface that keeps what programs draw on it
// (DOT, LINE, BOX, CIRCLE, ELLIPSE, TEXT) with the pen, background, width
// and font they set, until CLEAR or until the window closes. "Save
// picture…" keeps it as a PNG file.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include "base/host.h"

namespace zelvan {

class qtplatform;

class plotsurface : public QWidget {
  Q_OBJECT
 public:
  explicit plotsurface(QWidget* parent = nullptr);
  // One command of the plotter functions.
  void apply(const plot_command& c);
  const QImage& picture() const { return image_; }
  QColor pen() const { return pen_; }
  QColor back() const { return back_; }
  int penwidth() const { return width_; }
  QString fontname() const { return fontname_; }
  int fontsize() const { return fontsize_; }

  static constexpr int kwidth = 640, kheight = 480;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QImage image_;
  QColor pen_, back_;
  int width_ = 1;
  QString fontname_;
  int fontsize_ = 10;
};

class plotterwin : public QWidget {
  Q_OBJECT
 public:
  explicit plotterwin(qtplatform& platform, QWidget* parent = nullptr);
  ~plotterwin() override;
  plotsurface* surface() const { return surface_; }
  // "Save picture…": asks for a file name and writes the surface as PNG.
  void savepicture();
  // Writes the surface as PNG; false, with nothing written, when it cannot.
  bool savepng(const QString& path);

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  qtplatform& platform_;
  plotsurface* surface_;
};

void installplotterwin(qtplatform& platform);
void removeplotterwin();
plotterwin* plotterwindow();

}  // namespace zelvan

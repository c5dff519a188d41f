// The "Draw" window: the draw grid's 100 cells in ten rows of ten, blue
// when on and grey when off, set by DRAW from programs.
#pragma once

#include <QColor>
#include <QWidget>

namespace zelvan {

class drawwin : public QWidget {
  Q_OBJECT
 public:
  explicit drawwin(QWidget* parent = nullptr);
  ~drawwin() override;
  // Where cell n (1 to 100) is drawn.
  QRect cellrect(int n) const;

  static constexpr int kcell = 18, kgap = 3, kmargin = 8;
  static QColor oncolour() { return QColor(0, 0, 255); }
  static QColor offcolour() { return QColor(212, 208, 200); }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
};

void installdrawwin();
void removedrawwin();
drawwin* drawwindow();

}  // namespace zelvan

// A grid over a store (a table view of a storemodel) with the size buttons
// the side windows share, and the choosers they offer for its look.
#pragma once

#include <QColor>
#include <QWidget>
#include <string>

class QTableView;

namespace zelvan {

class storemodel;

// red + 256 × green + 256² × blue as a colour, and back.
QColor colorof(int rgb);
int rgbof(const QColor& c);

class storegrid : public QWidget {
  Q_OBJECT
 public:
  // buttons: which of "v", "^", "<", ">" to show, in that order.
  storegrid(storemodel* model, QWidget* parent, const std::string& buttons = "v^<>");
  QTableView* view() const { return view_; }
  storemodel* model() const { return model_; }
  // "v" taller, "^" shorter (at least 30), "<" narrower (at least 30), ">" wider.
  void grow(int dw, int dh);
  QSize gridsize() const { return size_; }
  void setgridsize(QSize s);

  // The font chooser, applied to the grid; false when cancelled. The
  // choice also goes to display_font_name, display_font_size and display_font_style.
  bool choosefont();
  // The colour chooser for the grid lines, for one column's text or
  // background; false when cancelled.
  bool choosegridlines();
  bool choosecolumn(int column, bool fore);
  QColor gridlinecolor() const { return lines_; }

 private:
  void restyle();
  QTableView* view_;
  storemodel* model_;
  QSize size_{420, 300};
  QColor lines_;
};

}  // namespace zelvan

// The program listing window ("Program") and its colour table window
// ("Dynamic program background color").
#pragma once

#include <QPointer>
#include <QWidget>

#include "ui/windowkit.h"
#include <string>

#include "ui/storegrid.h"

class QCheckBox;
class QLineEdit;

namespace zelvan {

class calcwin;

class progwin : public flaggedwin {
  Q_OBJECT
 public:
  explicit progwin(calcwin& calc);
  storegrid* grid() const { return grid_; }
  QLineEdit* gobox() const { return gobox_; }
  QLineEdit* searchbox() const { return search_; }
  QCheckBox* colorsbox() const { return colors_; }
  void refresh();
  // Puts the grid on the program pointer and gives it the focus.
  void focuspointer();
  // Selecting row `row` (0-based) as a click does.
  void selectrow(int row);
  void insertlast();
  void insertstep();
  void delete_step();
  void newprogram();
  void load();
  void save();
  void go();
  void search();
  void next();
  void changecase(bool upper);
  void basicview();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void finduntil(int from);
  calcwin& calc_;
  storegrid* grid_;
  QLineEdit* gobox_;
  QLineEdit* search_;
  QCheckBox* colors_;
  bool moving_ = false;
};

class programcolorswin : public flaggedwin {
  Q_OBJECT
 public:
  explicit programcolorswin(calcwin& calc);
  storegrid* grid() const { return grid_; }
  void refresh();
  void insertlast();
  void deletelast();
  void go();
  QLineEdit* gobox() const { return gobox_; }

 private:
  calcwin& calc_;
  storegrid* grid_;
  QLineEdit* gobox_;
};

// The background of a step's "Line" cell when dynamic colours are on: the
// first colour record whose key begins the step (a blank key begins every
// step), white when none does.
QColor stepcolor(const std::string& steptext);

void installprogramwindows(calcwin& calc);
void removeprogramwindows();
progwin* programwindow();
programcolorswin* programcolorswindow();

}  // namespace zelvan

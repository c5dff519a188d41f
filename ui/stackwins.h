// The three stack windows: the stack with LAST X, alpha and the scratch
// registers; every level of the extended stack; and the two-dimensional
// stack with its column moves. Every box is bound to a field of the stack
// store, and while a number is being keyed the X box gives way to the
// display and exponent texts.
#pragma once

#include <QPointer>
#include <QWidget>

#include "ui/windowkit.h"
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace zelvan {

class calcwin;

class stackwin : public flaggedwin {
  Q_OBJECT
 public:
  explicit stackwin(calcwin& calc);
  void refresh();
  QLineEdit* box(const char* field) const;  // "x" ... "p", "alpha", "displayx", "disp_expo", "levels"
  QCheckBox* format(const char* which) const;  // "Fix", "Sci", "Eng"
  QString formatname() const;
  void rolldown();
  void rollup();
  void clear();
  void fontstep(int direction);
  int fontsize() const { return fontsize_; }

 protected:
  void changeEvent(QEvent* e) override;

 private:
  void entryboxes();
  calcwin& calc_;
  std::vector<std::pair<std::string, QLineEdit*>> boxes_;
  std::vector<std::pair<std::string, QCheckBox*>> formats_;
  QLabel* formatname_;
  int fontsize_ = 9;
  bool showing_ = false;
};

class xstackwin : public flaggedwin {
  Q_OBJECT
 public:
  explicit xstackwin(calcwin& calc);
  void refresh();
  // The box of level n (0 = X), nullptr when the level does not exist.
  QLineEdit* level(int n) const;
  int levels() const { return levels_; }
  QLineEdit* displaybox() const { return display_box_; }

 protected:
  void changeEvent(QEvent* e) override;

 private:
  void entryboxes();
  calcwin& calc_;
  std::vector<QLineEdit*> levels_boxes_;
  int levels_ = 4;
  QLineEdit* display_box_;
  QLineEdit* exponent_box_;
  bool showing_ = false;
};

class stack2dwin : public flaggedwin {
  Q_OBJECT
 public:
  explicit stack2dwin(calcwin& calc);
  void refresh();
  QLineEdit* cell(int row, int column) const;  // row 0 = X
  QCheckBox* allbox() const { return all_; }
  // "enter>", "swap>", "roll>", "<roll", "row to column".
  void move(const std::string& which);

 private:
  calcwin& calc_;
  void entryboxes();
  QLineEdit* cells_[4][4] = {};
  QLineEdit* display_box_;
  QLineEdit* exponent_box_;
  QCheckBox* all_;
  bool showing_ = false;
};


void installstackwindows(calcwin& calc);
void removestackwindows();

stackwin* stackwindow();
xstackwin* xstackwindow();
stack2dwin* stack2dwindow();

}  // namespace zelvan

// The side windows that watch and edit the calculator state: flags and the
// calculator's background, data registers, the three stack windows and the
// return stack. Each is bound live to its store and redrawn with the
// calculator window.
#pragma once

#include <QPointer>
#include <QWidget>

#include "ui/windowkit.h"
#include <string>
#include <vector>

#include "ui/storegrid.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace zelvan {

class calcwin;

class flagswin : public flaggedwin {
  Q_OBJECT
 public:
  explicit flagswin(calcwin& calc);
  storegrid* grid() const { return grid_; }
  QCheckBox* colorbox() const { return color_; }
  void refresh();
  void save();
  void load();

 private:
  calcwin& calc_;
  storegrid* grid_;
  QCheckBox* color_;
};

// "Back picture/color": the calculator window's background colour and picture.
class backgroundwin : public flaggedwin {
  Q_OBJECT
 public:
  explicit backgroundwin(calcwin& calc);
  QLineEdit* field(const char* name) const;  // "red", "green", "blue", "picture"
  void apply();
  void defaults();
  void leavepicture();

 private:
  calcwin& calc_;
  QLineEdit* red_;
  QLineEdit* green_;
  QLineEdit* blue_;
  QLineEdit* picture_;
};

class memorywin : public flaggedwin {
  Q_OBJECT
 public:
  explicit memorywin(calcwin& calc);
  storegrid* grid() const { return grid_; }
  void refresh();
  void save();
  void load();
  void go();
  void clear();  // "Clear"
  void clear_registers();   // "CLRG"
  void numbers(bool letters);  // "1..." and "A..."
  void setwidth(int w);
  QLineEdit* gobox() const { return gobox_; }
  // ">" and ">>" (positive), "<" and "<<" (negative).
  void widen(int by);

 private:
  calcwin& calc_;
  storegrid* grid_;
  QLineEdit* gobox_;
  QLineEdit* width_;
};

// "Subroutines": the six return addresses, editable.
class subroutineswin : public flaggedwin {
  Q_OBJECT
 public:
  explicit subroutineswin(calcwin& calc);
  void refresh();
  QLineEdit* level(int k) const { return boxes_[size_t(k - 1)]; }  // 1 to 6

 private:
  calcwin& calc_;
  std::vector<QLineEdit*> boxes_;
  bool showing_ = false;
};

void installstatewindows(calcwin& calc);
void removestatewindows();

flagswin* flagswindow();
backgroundwin* backgroundwindow();
memorywin* memorywindow();
subroutineswin* subroutineswindow();

}  // namespace zelvan

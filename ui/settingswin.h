// The settings and internals windows: configuration, display settings,
// background pictures, the live entry state, the command window, the
// function dictionary and the character table.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "ui/storegrid.h"
#include "ui/windowkit.h"

class QTableView;
class QLineEdit;
class QCheckBox;
class QRadioButton;
class QLabel;
class QComboBox;
class QPushButton;

namespace zelvan {

class calcwin;

class configwin : public flaggedwin {
  Q_OBJECT
 public:
  explicit configwin(calcwin& calc);
  storegrid* grid() const { return grid_; }
  void go();
  void choosefont();
  void save();
  void load();
  void refresh();
  QLineEdit* gobox() const { return gobox_; }

 private:
  calcwin& calc_;
  storegrid* grid_;
  QLineEdit* gobox_;
};

class displaywin : public flaggedwin {
  Q_OBJECT
 public:
  explicit displaywin(calcwin& calc);
  // Shows the variables again (the fields follow the calculator state).
  void showvalues();
  void setdigits(int n);  // the "2" / "3" choice
  void defaults();        // "Default"
  QLineEdit* field(const char* name) const;
  QCheckBox* check(const char* name) const;
  QRadioButton* digits(int n) const { return n == 3 ? three_ : two_; }
  bool threelabelsshown() const;
  // "Choose" of a colour field, by the variable's name.
  void choosecolor(const char* name);
  void choosefont();

 private:
  void apply();
  calcwin& calc_;
  std::vector<std::pair<const char*, QLineEdit*>> fields_;
  std::vector<std::pair<const char*, QCheckBox*>> checks_;
  QRadioButton* two_ = nullptr;
  QRadioButton* three_ = nullptr;
  std::vector<QLabel*> threelabels_;
  QLineEdit* fontname_ = nullptr;
  QLineEdit* fontsize_ = nullptr;
  QLineEdit* fontstyle_ = nullptr;
};

class backpicturewin : public flaggedwin {
  Q_OBJECT
 public:
  explicit backpicturewin(calcwin& calc);
  QComboBox* target() const { return target_; }
  // A click on picture button k (1 to 21).
  void pick(int k);
  void editnames();  // "Button picture"

 private:
  calcwin& calc_;
  QComboBox* target_;
  std::vector<QPushButton*> buttons_;
};

class internalswin : public flaggedwin {
  Q_OBJECT
 public:
  explicit internalswin(calcwin& calc);
  void showvalues();
  QLineEdit* field(const char* name) const;
  QCheckBox* check(const char* name) const;

 private:
  calcwin& calc_;
  std::vector<std::pair<const char*, QLineEdit*>> fields_;
  std::vector<std::pair<const char*, QCheckBox*>> checks_;
  bool showing_ = false;
};

class commandlinewin : public flaggedwin {
  Q_OBJECT
 public:
  explicit commandlinewin(calcwin& calc);
  QLineEdit* box(int i) const { return boxes_[size_t(i)]; }
  // Runs box i's text as the user leaving it would.
  void run(int i);
  QLabel* status() const { return status_; }

 private:
  calcwin& calc_;
  std::vector<QLineEdit*> boxes_;
  QLabel* status_;
};

// A read-only grid of the function dictionary.
class dictionarywin : public flaggedwin {
  Q_OBJECT
 public:
  dictionarywin();
  storegrid* grid() const { return grid_; }

 private:
  storegrid* grid_;
};

// The character table with "Font", "<", ">", "V".
class charactertablewin : public flaggedwin {
  Q_OBJECT
 public:
  charactertablewin();
  storegrid* grid() const { return grid_; }
  void choosefont();

 private:
  storegrid* grid_;
};

// Registers these windows (configuration, display, background pictures,
// internals, command, dictionary, character table) on the calculator
// window.
void installsettingswindows(calcwin& calc);
void removesettingswindows();
// Shows the calculator state again in the open windows of this family (the
// internals view is live; the configuration grid shows other instances'
// writes).
void refreshsettingswindows();

// The open windows of this family (nullptr when closed), for tests.
configwin* configwindow();
displaywin* displaywindow();
backpicturewin* backpicturewindow();
internalswin* internalswindow();
commandlinewin* commandlinewindow();
dictionarywin* dictionarywindow();
charactertablewin* charactertablewindow();


}  // namespace zelvan

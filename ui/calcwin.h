// The calculator window: the picture of the calculator with its key
// pictures, the display and exponent boxes, the annunciators, the front
// buttons, the popup menu and the program speed window.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

#include "base/sidewindows.h"
#include "ui/calcassets.h"
#include "ui/openers.h"
#include "ui/turbowin.h"

class QMenu;
class QKeyEvent;
class QAction;

namespace zelvan {

class qtplatform;

// One key picture. Pressing it shows the key going down (the top keys slide
// sideways as pairs); a click runs the key.
class keypicture : public QWidget {
  Q_OBJECT
 public:
  keypicture(int code, calcpicture pic, QWidget* parent);
  int code() const { return code_; }
  // The place the picture rests at, in body pixels at 100 %, and the zoom it
  // is shown at.
  void setbase(const QRect& r);
  QRect base() const { return base_; }
  void setzoom(int percent);
  // The place it rests at as shown.
  QPoint home() const { return home_; }
  // A slide switch: the picture of its on position, and whether it is on.
  void setonpicture(calcpicture pic) { on_ = std::move(pic); }
  void setlit(bool on);
  bool islit() const { return lit_; }
  // A top key moves together with its partner, left (-1) or right (+1).
  void setpartner(keypicture* partner, int direction);

 signals:
  void clicked(int code);
  void rightclicked(int code);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void pressedlook(bool down);

  int code_;
  calcpicture pic_, on_;
  bool lit_ = false;
  QRect base_;
  int zoom_ = 100;
  QPoint home_;
  keypicture* partner_ = nullptr;
  int direction_ = 0;
  bool down_ = false;
};

// A front button: a click and a right-click of its own.
class frontbutton : public QPushButton {
  Q_OBJECT
 public:
  using QPushButton::QPushButton;
 signals:
  void rightclicked();

 protected:
  void mousePressEvent(QMouseEvent* e) override;
};

class calcwin : public QWidget {
  Q_OBJECT
 public:
  explicit calcwin(qtplatform& platform, QWidget* parent = nullptr);
  ~calcwin() override;

  // Shows the calculator state: display, exponent box, annunciators, hint
  // labels, turbo indicator.
  void refresh();
  // Places the display, the exponent box and the annunciators from the
  // display geometry of the calculator state.
  void applygeometry();

  // What the elements do, as the user reaches them.
  void clickkey(int code);
  void pckey(int code, int modifiers);
  void switchfront();
  void setspeed(int choice);
  void keyturbo();
  void showmenu(const QPoint& global);
  void showabout();
  void showhelp();
  void choosefont();
  // The display settings window's choices.
  void setexponentfontsize(int points);
  void setdisplayfont(const QString& family, int points, const std::string& style);
  // A picture of bmps/ as the body's background; false when it cannot be read.
  bool setbodypicture(const std::string& file);
  // The colour shown where no picture covers the body.
  void setbodycolor(const QColor& c);
  QColor bodycolor() const { return bodycolor_; }

  // Zoom of the whole window, in percent (one of zoomsteps()); remembered in
  // the configuration unless `remember` is false.
  void setzoom(int percent, bool remember = true);
  int zoom() const { return zoom_; }
  // The clipboard: X out, a number or text in.
  void copyx();
  void paste();
  void pastetext(const QString& text);
  // Zelvan's own help window (when no browser starts).
  void openhelpwindow(const QString& path);
  QWidget* helpwindow() const { return help_; }
  keypicture* key(int code) const;
  QMenu* menu() const { return menu_; }
  turbowin* speedwindow() const { return turbo_; }
  QWidget* aboutwindow() const { return about_; }
  QLabel* displaybox() const { return display_; }
  QLabel* exponentbox() const { return exponent_box_; }
  // The display line as the calculator has it, blanks as blanks (the box
  // draws them with the segment font's blank).
  QString shown() const { return shown_; }
  QAction* refreshaction() const { return refresh_action_; }

 signals:
  // The window has closed: the calculator ends.
  void closed();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool focusNextPrevChild(bool next) override;
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void buildkeys();
  void buildlabels();
  void buildfront();
  void buildmenu();
  void open(sidewindow w);
  void run(windowcommand c);
  void act(const std::function<void()>& fn);
  void applydisplayfont();
  void fitdisplay();
  // Puts a child at a place in body pixels at 100 %; zoom changes keep it
  // there. `font` (when given) is its font at 100 %.
  void place(QWidget* w, const QRect& base);
  void basefont(QWidget* w, const QFont& f);
  QFont zoomed(const QFont& f) const;
  bool chord(QKeyEvent* e);
  void syncrefresh();

  qtplatform& platform_;
  calcpicture body_;
  std::map<int, keypicture*> keys_;
  QLabel* display_ = nullptr;
  QLabel* exponent_box_ = nullptr;
  QFont display_font_, exponent_font_;
  std::vector<QLabel*> annunciators_;  // shift, user, prgm, alpha, angle, flag0 .. flag4
  std::vector<QLabel*> hints_;
  QWidget* turbo_indicator_ = nullptr;
  std::vector<frontbutton*> front_;
  QWidget* frontstrip_ = nullptr;
  QMenu* menu_ = nullptr;
  QAction* skinback_ = nullptr;
  QPointer<turbowin> turbo_;
  QPointer<QWidget> about_;
  QPointer<QWidget> help_;
  QString shown_;
  bool closepending_ = false;
  QColor bodycolor_{0x1d, 0x18, 0x15};
  QPixmap backdrop_;  // a texture laid over the body (record 12), or none
  int zoom_ = 100;
  std::map<QWidget*, QRect> placed_;
  std::map<QWidget*, QFont> fonts_;
  QFont annunciator_font_;
  QAction* refresh_action_ = nullptr;
  std::map<int, QAction*> zoomactions_;
};

}  // namespace zelvan

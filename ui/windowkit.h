// Small pieces every side window uses: buttons, Latin-1 texts, and an edit
// of the calculator state as one operation.
#pragma once

#include <QPointer>
#include <QPushButton>
#include <QString>
#include <functional>
#include <string>

#include "base/sidewindows.h"
#include "base/textutil.h"

namespace zelvan {

// A side window with an open flag of the calculator state: set while the
// window exists (unless `setnow` is false: the flag's opener leaves it
// alone), cleared as it closes.
class flaggedwin : public QWidget {
 public:
  explicit flaggedwin(bool& open, bool setnow = true) : QWidget(nullptr, Qt::Window), open_(open) {
    if (setnow) open_ = true;
  }
  ~flaggedwin() override { open_ = false; }

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  bool& open_;
};

// A push button whose object name is its caption (or `name`).
QPushButton* kitbutton(const char* text, QWidget* parent, const std::function<void()>& fn,
                       const char* name = nullptr);

// The calculator's texts are Latin-1 inside.
QString kitlatin(const std::string& s);
std::string kitlatin(const QString& s);

// One operation, as a key press is: the edit, the calculator and the open
// windows redrawn, one commit; a failed commit is shown.
void kitoperation(const std::function<void()>& fn);

// Gives a window the background picture of bmps/<file> (nothing for an empty
// name, a name with a path, or a picture that cannot be read).
void setbackpicture(QWidget* w, const std::string& file);

// "Save": the save dialog proposing `suggested`; unless cancelled, the path
// (lower-cased when `lower`) goes to `writer`, then the message `prefix`,
// the path in lower case and " saved", or the writer's error.
using filefn = std::function<bool(const std::string& path, std::string& err)>;
void kitsave(QWidget* parent, const QString& caption, const std::string& suggested, const QString& filter,
             const QString& prefix, bool lower, const filefn& writer);
// "Load": refused with the instances message while several instances run;
// otherwise the open dialog and, unless cancelled, `loader` as one
// operation. True when it loaded; its error, if any, is shown.
bool kitload(QWidget* parent, const QString& caption, const QString& filter, const filefn& loader);

// A side window's title, from the side-window list.
QString kitcaption(sidewindow w);

// What every side window answers: close; refresh (when the window has
// refresh()); front (raised when it is open); open makes the window when it
// is closed and otherwise brings it to the front (or leaves it alone, with
// `raise` false). Other requests are left to the window.
template <class W>
void kitopener(QPointer<W>& p, windowaction what, const std::function<W*()>& make, bool raise = true) {
  switch (what) {
    case windowaction::close:
      if (p) p->close();
      break;
    case windowaction::refresh:
      if constexpr (requires(W & w) { w.refresh(); }) {
        if (p) p->refresh();
      }
      break;
    case windowaction::front:
      if (p) p->raise();
      break;
    case windowaction::open:
      if (!p) {
        p = make();
        p->show();
      } else if (raise) {
        p->show();
        p->raise();
        p->activateWindow();
      }
      break;
    case windowaction::focus:
      break;
  }
}

}  // namespace zelvan

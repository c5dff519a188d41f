// What the window tests share: a calculator window on a fresh working
// folder, and ways to work it as a user would.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <array>
#include <string>
#include <vector>

#include "state/calcstate.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "input/keys.h"
#include "program/progfiles.h"
#include "tests/support.h"
#include "ui/calcwin.h"
#include "ui/dialogs.h"
#include "ui/openers.h"
#include "ui/qtplatform.h"
#include "ui/shell.h"

namespace zelvan::testing {

// A window on a fresh folder; closed and shut down at the end.
struct calcfixture {
  tempfolder folder;
  calcsession session;

  // No dialog outlives its test.
  ~calcfixture() { dialogs::testing() = {}; }
  // The standard dialogs answer from the test's queues from now on.
  void scriptdialogs() {
    dialogs::testing() = {};
    dialogs::testing().scripted = true;
  }

  bool open() {
    std::string err;
    if (!session.open(folder.str(), err)) {
      qWarning("start-up failed: %s", err.c_str());
      return false;
    }
    session.platform().modalmessages = false;
    session.platform().opendocuments = false;
    session.platform().startprograms = false;
    clearopenercalls();
    return true;
  }
  calcwin& win() { return *session.window(); }
  qtplatform& platform() { return session.platform(); }

  // A click on a key picture: press and release where it rests.
  void click(int code) {
    keypicture* k = win().key(code);
    QTest::mouseClick(k, Qt::LeftButton, {}, QPoint(k->width() / 2, k->height() / 2));
  }
  void clicks(std::initializer_list<int> codes) {
    for (int c : codes) click(c);
  }
  void pc(Qt::Key key, const QString& text = QString(), Qt::KeyboardModifiers mods = {}) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(win().displaybox(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(win().displaybox(), &release);
  }
  // A printable character typed on the PC keyboard.
  void pctext(const QString& s) {
    for (QChar c : s) {
      Qt::Key k = c.isLetter() ? Qt::Key(Qt::Key_A + (c.toUpper().unicode() - 'A'))
                  : c.isDigit() ? Qt::Key(Qt::Key_0 + (c.unicode() - '0'))
                                : Qt::Key(c.unicode());
      pc(k, QString(c), c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
    }
  }
  // A name typed in alpha mode on the key pictures: ALPHA, the letters
  // (shifted where the key table says so), ALPHA.
  void typealpha(const char* name) {
    click(4);
    for (const char* p = name; *p; ++p) {
      int code = 0;
      bool shifted = false;
      QVERIFY(alphakey(*p, code, shifted));
      if (shifted) click(31);
      click(code);
    }
    click(4);
  }
  // Program memory replaced by these steps, as loading a file does.
  void loadprogram(const std::vector<std::string>& steps) {
    db::beginop();
    std::string err;
    QVERIFY(loadsteps(steps, false, err) == loadresult::loaded);
    db::commitop();
  }
  QString display() { return win().shown(); }
  std::string x() {
    db::stack.go_first();
    return trim(db::stack.raw("x"));
  }
};

// A side window is on screen.
inline bool windowup(sidewindow w) {
  QWidget* x = shownwindow(w);
  return x && x->isVisible();
}

// A state variable by its script-runner name, for the few values no widget
// shows and no key reaches: the pause after GTO that the speed choices set
// (seen only as time), and what a stand-in key handler reads and writes as
// the routine it replaces would.
inline std::string stateof(const std::string& name) {
  std::string v;
  // A misspelt name fails the test, so that a negated check cannot pass on it.
  if (!QTest::qVerify(calcstate_get(name, v), qPrintable(QString::fromStdString("get " + name)), "",
                      __FILE__, __LINE__))
    return "<no state " + name + ">";
  return v;
}
inline bool stateflag(const std::string& name) { return stateof(name) == "true"; }
inline qlonglong statenumber(const std::string& name) {
  const std::string v = stateof(name);
  return v.empty() || v[0] == '<' ? -1 : std::stoll(v);
}

// Sets a state variable by its script-runner name; a name or value the
// engine refuses fails the test.
inline bool setstate(const std::string& name, const std::string& v) {
  return QTest::qVerify(calcstate_set(name, v), qPrintable(QString::fromStdString("set " + name)),
                        "", __FILE__, __LINE__);
}
inline bool setstate(const std::string& name, const char* v) { return setstate(name, std::string(v)); }
inline bool setstate(const std::string& name, bool v) { return setstate(name, std::string(v ? "true" : "false")); }

// Types into a box and leaves it, as the user does.
inline void leave(QLineEdit* e, const QString& text) {
  e->setText(text);
  emit e->editingFinished();
}

// Replaces every key handler with one that counts its presses, and puts the
// real ones back at the end.
struct keyspy {
  static constexpr int kcodes[39] = {1,  2,  3,  4,  11, 12, 13, 14, 15, 21, 22, 23, 24,
                                     25, 31, 32, 33, 34, 35, 41, 42, 43, 44, 51, 52, 53,
                                     54, 61, 62, 63, 64, 71, 72, 73, 74, 81, 82, 83, 84};
  static inline std::array<int, 85> presses{};
  static inline std::array<bool, 85> expoatpress{};
  static inline int last_sqlite_code = 0;
  std::array<keyhandler, 85> saved{};

  keyspy() {
    presses.fill(0);
    last_sqlite_code = 0;
    for (int c : kcodes) {
      saved[c] = getkeyhandler(c);
      setkeyhandler(c, handlerfor(c));
    }
  }
  ~keyspy() {
    for (int c : kcodes) setkeyhandler(c, saved[c]);
  }
  int total() const {
    int n = 0;
    for (int p : presses) n += p;
    return n;
  }

  template <int C>
  static void hit() {
    ++presses[C];
    expoatpress[C] = stateflag("exponent_box_visible");
    last_sqlite_code = C;
    setstate("display_text", "HIT " + std::to_string(C));
  }
  static keyhandler handlerfor(int c) {
    static const std::array<keyhandler, 85> table = [] {
      std::array<keyhandler, 85> t{};
      [&]<int... I>(std::integer_sequence<int, I...>) { ((t[I] = &hit<I>), ...); }
      (std::make_integer_sequence<int, 85>{});
      return t;
    }();
    return table[c];
  }
};

}  // namespace zelvan::testing

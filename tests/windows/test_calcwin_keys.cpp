// The calculator window's keys: key pictures, the PC keyboard, Tab and F9.
#include <QPushButton>
#include <QTest>

#include "tests/windows/winsupport.h"
#include "ui/keyevents.h"

using namespace zelvan;
using namespace zelvan::testing;

// Drives the calculator window as a user would, with mouse clicks on the key pictures and with PC
// keyboard events, and checks what the window shows. Qt Test calls init and cleanup around each
// test and each data row, so they all start from a newly opened calcfixture. Tests without a
// keyspy run the real calculator. Where a keyspy is alive, it stands in for the key handlers,
// counts presses by key code and writes "HIT" with the code to the display, so the route from
// event to key can be checked apart from the arithmetic.
class TestCalcwinKeys : public QObject {
  Q_OBJECT

  calcfixture* f = nullptr;

 private slots:
  void init() {
    f = new calcfixture;
    // When this fails Qt Test skips the test function, so the tests may use f->win() without
    // checking it.
    QVERIFY(f->open());
  }
  void cleanup() {
    // Runs also after a failed QVERIFY or QCOMPARE, which return from the test at once; the tests
    // therefore need not release the fixture themselves.
    delete f;
    f = nullptr;
  }

  void opensWithItsCaptionAndEverythingHiddenButTheKeys() {
    calcwin& w = f->win();
    QCOMPARE(w.windowTitle(), QStringLiteral("rizorod"));
    QVERIFY(w.isVisible());
    for (int c : keyspy::kcodes) {
      keypicture* k = w.key(c);
      QVERIFY2(k && k->isVisible(), qPrintable(QStringLiteral("key %1").arg(c)));
      // A child widget can count as visible while lying outside its parent's area, hence the
      // separate check that the whole picture is within the window.
      QVERIFY(w.rect().contains(QRect(k->pos(), k->size())));
    }
    for (const char* n : {"shift", "user", "prgm", "alpha", "angle", "flag0", "flag1", "flag2",
                          "flag3", "flag4", "lowera", "dot", "turbo"})
      QVERIFY2(!w.findChild<QWidget*>(QString::fromLatin1(n))->isVisible(), n);
    for (const char* n : {"ks", "km", "kf", "kp", "kpr", "klp", "kt", "kc", "ka", "KTR", "ksr", "kfont"})
      QVERIFY2(!w.findChild<QPushButton*>(QString::fromLatin1(n))->isVisible(), n);
    // The display box from configuration records 74 to 77, the exponent
    // box from 79 and 80 (two pixels lower with the border).
    QCOMPARE(w.displaybox()->geometry(), QRect(36, 30, 246, 40));
    QCOMPARE(w.exponentbox()->geometry().left(), 286);
    QCOMPARE(w.exponentbox()->geometry().width(), 58);
    QCOMPARE(w.exponentbox()->geometry().top(), 32);
    QCOMPARE(w.findChild<QLabel*>("user")->geometry().top(), 78);
  }

  void displayGeometryComesFromTheConfiguration() {
    delete f;
    f = new calcfixture;
    // A first start to make the folder, new geometry, a second start.
    QVERIFY(f->open());
    // The window takes its geometry when it opens, so the session is closed, the records are
    // changed through a separate store, and the same folder is opened again.
    f->session.close();
    {
      std::string err;
      store c("config");
      QVERIFY(c.open(f->folder.file("dat/config.41c"), false, err));
      const char* v[] = {"20", "40", "44", "200", "70", "250", "60"};
      // Fills records 74 to 80 in turn: top 20, left 40, height 44 and width 200 of the display
      // box, top 70 of the indicator labels, then left 250 and width 60 of the exponent box. QRect
      // below takes left, top, width, height, so the first four appear in another order.
      for (int i = 0; i < 7; ++i) {
        c.go(74 + i);
        c.set("value", v[i]);
      }
      // The values must be written out before the second start reads them.
      QVERIFY(c.flush(err));
      c.close();
    }
    QVERIFY(f->open());
    QCOMPARE(f->win().displaybox()->geometry(), QRect(40, 20, 200, 44));
    QCOMPARE(f->win().exponentbox()->geometry().left(), 250);
    QCOMPARE(f->win().exponentbox()->geometry().width(), 60);
    QCOMPARE(f->win().findChild<QLabel*>("user")->geometry().top(), 70);
  }

  void clickingOneEnterTwoPlusShowsThree() {
    // Keys 72, 41, 73 and 61 are 1, ENTER, 2 and +. There is no keyspy here, so the real handlers
    // do the sum.
    f->clicks({72, 41, 73, 61});
    QCOMPARE(f->display(), QStringLiteral("3.0000"));
    QCOMPARE(plainvalue(f->x()), std::string("3"));
  }

  void typingOneEnterTwoPlusOnThePcKeyboardShowsThree() {
    f->pctext("1");
    // Return stands for the ENTER key and separates the two numbers; without it the digits would
    // run together as 12.
    f->pc(Qt::Key_Return, "\r");
    f->pctext("2+");
    QCOMPARE(f->display(), QStringLiteral("3.0000"));
  }

  void everyClickRunsItsKeyOnceAndRedraws() {
    keyspy spy;
    for (int c : keyspy::kcodes) {
      // Compares with the count just before the click, so a key that ran twice would fail as
      // surely as one that did not run.
      int before = keyspy::presses[c];
      f->click(c);
      QCOMPARE(keyspy::presses[c], before + 1);
      // The handler wrote the display; the window shows it at once.
      QCOMPARE(f->display(), QStringLiteral("HIT %1").arg(c));
    }
    // One press for each of the 39 keys. A click that also worked some other key would raise this
    // total.
    QCOMPARE(spy.total(), 39);
  }

  // The four top keys are switches that slide sideways in pairs, so the partner moves by the same
  // amount. The other keys move up two pixels, as y grows downwards in Qt, and have no partner.
  void pressingAKeyMovesItsPicture_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QPoint>("move");     // of the key itself while pressed
    QTest::addColumn<int>("partner");     // 0: none
    QTest::newRow("ON slides left with USER") << 1 << QPoint(-2, 0) << 2;
    QTest::newRow("USER slides right with ON") << 2 << QPoint(2, 0) << 1;
    QTest::newRow("PRGM slides left with ALPHA") << 3 << QPoint(-2, 0) << 4;
    QTest::newRow("ALPHA slides right with PRGM") << 4 << QPoint(2, 0) << 3;
    QTest::newRow("row 1") << 11 << QPoint(0, -2) << 0;
    QTest::newRow("shift") << 31 << QPoint(0, -2) << 0;
    QTest::newRow("ENTER") << 41 << QPoint(0, -2) << 0;
    QTest::newRow("row 8 R/S") << 84 << QPoint(0, -2) << 0;
  }
  void pressingAKeyMovesItsPicture() {
    QFETCH(int, code);
    QFETCH(QPoint, move);
    QFETCH(int, partner);
    keyspy spy;
    keypicture* k = f->win().key(code);
    keypicture* p = partner ? f->win().key(partner) : nullptr;
    // The resting places are noted before the press, since pos() changes while the button is held.
    QPoint home = k->pos(), phome = p ? p->pos() : QPoint();
    QPoint mid(k->width() / 2, k->height() / 2);
    QTest::mousePress(k, Qt::LeftButton, {}, mid);
    QCOMPARE(k->pos(), home + move);
    if (p) QCOMPARE(p->pos(), phome + move);
    QCOMPARE(keyspy::presses[code], 0);  // the key works on release
    // Mouse positions are relative to the widget, which has moved. Subtracting the move keeps the
    // pointer at the same place in the window: for a key moved by (0, -2) the release is two
    // pixels lower within the picture.
    QTest::mouseRelease(k, Qt::LeftButton, {}, mid - move);
    QCOMPARE(k->pos(), home);
    if (p) QCOMPARE(p->pos(), phome);
    QCOMPARE(keyspy::presses[code], 1);
  }

  void releasingAwayFromTheKeyDoesNotRunIt() {
    keyspy spy;
    keypicture* k = f->win().key(23);
    QTest::mousePress(k, Qt::LeftButton, {}, QPoint(5, 5));
    // The point is 30 pixels beyond the lower right corner. The release still goes to the key that
    // took the press, which must return to its place without working.
    QTest::mouseRelease(k, Qt::LeftButton, {}, QPoint(k->width() + 30, k->height() + 30));
    QCOMPARE(keyspy::presses[23], 0);
    QCOMPARE(k->pos(), k->home());
  }

  // ON, PRGM and ALPHA decide the exponent box before their handler runs,
  // clicked or pressed on the PC keyboard.
  void topKeysSetTheExponentBoxFirst_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("poweron");
    QTest::addColumn<bool>("prgm");
    QTest::addColumn<bool>("alpha");
    QTest::addColumn<bool>("before");  // visibility before the click
    QTest::addColumn<bool>("seen");    // what the handler finds
    QTest::newRow("ON while on hides") << 1 << true << false << false << true << false;
    QTest::newRow("ON while off shows") << 1 << false << false << false << false << true;
    // Switching on shows the box just when neither program nor alpha mode is active; these two
    // rows set one mode each.
    QTest::newRow("ON while off in program mode stays hidden") << 1 << false << true << false << false << false;
    QTest::newRow("ON while off in alpha mode stays hidden") << 1 << false << false << true << false << false;
    QTest::newRow("PRGM going on hides") << 3 << true << false << false << true << false;
    QTest::newRow("PRGM going off shows") << 3 << true << true << false << false << true;
    // Leaving program mode brings the box back while the calculator is on; here it is off, so the
    // box stays hidden.
    QTest::newRow("PRGM going off while off leaves it") << 3 << false << true << false << false << false;
    QTest::newRow("ALPHA going on hides") << 4 << true << false << false << true << false;
    QTest::newRow("ALPHA going off shows") << 4 << true << false << true << false << true;
    // Leaving alpha mode is not enough while program mode still holds the box hidden.
    QTest::newRow("ALPHA going off in program mode leaves it") << 4 << true << true << true << false << false;
    QTest::newRow("USER leaves it") << 2 << true << false << false << false << false;
  }
  void topKeysSetTheExponentBoxFirst() {
    QFETCH(int, code);
    QFETCH(bool, poweron);
    QFETCH(bool, prgm);
    QFETCH(bool, alpha);
    QFETCH(bool, before);
    QFETCH(bool, seen);
    // A click, then the function key that stands for the same key.
    const Qt::Key fkey[] = {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5};
    // The whole state is set up again for each way, because the first press may have changed it.
    for (int way = 0; way < 2; ++way) {
      // The power as the user switches it, with the real ON key.
      f->win().refresh();
      // The lit ON switch tells the power state. The click toggles it, so it is made just when the
      // state differs from the wanted one, and before the keyspy exists, so that the real handler
      // runs.
      if (f->win().key(1)->islit() != poweron) f->click(1);
      f->win().refresh();
      QCOMPARE(f->win().key(1)->islit(), poweron);
      set_program_mode(prgm);
      set_alpha_mode(alpha);
      // Set after the power click, which may itself have changed the box.
      setstate("exponent_box_visible", before);
      // Lives for one round: its counts start at zero, and the real handlers are back when the
      // next round switches the power.
      keyspy spy;
      // The top key codes 1 to 4 index F2 to F5, so code 3 presses F4.
      if (way == 0) f->click(code);
      else f->pc(fkey[code - 1]);
      QCOMPARE(keyspy::presses[code], 1);
      // The spy noted the box's visibility at the moment the handler was called. A window that
      // changed the box after the handler would be caught here.
      QCOMPARE(keyspy::expoatpress[code], seen);
    }
    // Leaves the calculator switched on and out of both modes before the fixture closes.
    set_program_mode(false);
    set_alpha_mode(false);
    f->win().refresh();
    if (!f->win().key(1)->islit()) f->click(1);
  }

  // The codes of the key events, as the PC keyboard gives them.
  void pcCodesOfKeyEvents_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mods");
    QTest::addColumn<int>("code");  // 1000: no code
    // Real codes may be negative or small, so "no code" is marked by 1000, a value outside those
    // in the table.
    const int none = 1000, ctrl = int(Qt::ControlModifier), alt = int(Qt::AltModifier),
              shift = int(Qt::ShiftModifier);
    QTest::newRow("F1") << int(Qt::Key_F1) << QString() << 0 << 28;
    const int fk[] = {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6, Qt::Key_F7, Qt::Key_F8, Qt::Key_F9};
    // F2 to F9 give -1 to -8: F4 is i = 2 and gives -3, the same as with Shift in the next row.
    for (int i = 0; i < 8; ++i)
      QTest::newRow(qPrintable(QStringLiteral("F%1").arg(i + 2))) << fk[i] << QString() << 0 << -(i + 1);
    QTest::newRow("Shift+F4") << int(Qt::Key_F4) << QString() << shift << -3;
    QTest::newRow("Tab") << int(Qt::Key_Tab) << "\t" << 0 << 9;
    QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << QString() << shift << 9;
    QTest::newRow("Return") << int(Qt::Key_Return) << "\r" << 0 << 13;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << "\r" << 0 << 13;
    QTest::newRow("End") << int(Qt::Key_End) << QString() << 0 << 6;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << "\b" << 0 << 127;
    QTest::newRow("space") << int(Qt::Key_Space) << " " << 0 << 32;
    QTest::newRow("a") << int(Qt::Key_A) << "a" << 0 << 97;
    QTest::newRow("A") << int(Qt::Key_A) << "A" << shift << 65;
    QTest::newRow("asterisk") << int(Qt::Key_Asterisk) << "*" << 0 << 42;
    QTest::newRow("question") << int(Qt::Key_Question) << "?" << shift << 63;
    QTest::newRow("digit 7") << int(Qt::Key_7) << "7" << 0 << 55;
    // With Ctrl the event's text is a control character, so the letter has to come from the key
    // itself and is a capital, 65 and not 97.
    QTest::newRow("Ctrl+A acts as A") << int(Qt::Key_A) << "\x01" << ctrl << 65;
    QTest::newRow("Alt+7 acts as 7") << int(Qt::Key_7) << QString() << alt << 55;
    // Ctrl+F carries character 6, which is the code of End. It is taken as End and not turned into
    // the letter F.
    QTest::newRow("code 6 acts as End") << int(Qt::Key_F) << "\x06" << ctrl << 6;
    // Delete carries character 127, the very code that Backspace gives, yet must give none; the
    // text alone cannot decide this case.
    QTest::newRow("Delete") << int(Qt::Key_Delete) << "\x7f" << 0 << none;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << "\x1b" << 0 << none;
    QTest::newRow("Left") << int(Qt::Key_Left) << QString() << 0 << none;
    QTest::newRow("F10") << int(Qt::Key_F10) << QString() << 0 << none;
    QTest::newRow("F12") << int(Qt::Key_F12) << QString() << 0 << none;
    QTest::newRow("e acute") << int(Qt::Key_Eacute) << QString::fromUtf8("\xC3\xA9") << 0 << none;
    QTest::newRow("Shift alone") << int(Qt::Key_Shift) << QString() << shift << none;
  }
  void pcCodesOfKeyEvents() {
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, mods);
    QFETCH(int, code);
    // The event is built by hand and passed straight to the function, so no window or focus takes
    // part.
    QKeyEvent e(QEvent::KeyPress, key, Qt::KeyboardModifiers(mods), text);
    std::optional<int> got = pc_key_code(e);
    if (code == 1000) {
      QVERIFY2(!got, qPrintable(QStringLiteral("gave %1").arg(got.value_or(0))));
    } else {
      // The check returns from the test when there is no code, so the value is not read from an
      // empty optional below.
      QVERIFY(got.has_value());
      QCOMPARE(*got, code);
    }
  }

  // Each PC key works one calculator key: the letters of the alpha keyboard,
  // the digits and operators of the numeric keys, the top keys on F2 to F5.
  void pcKeysWorkTheirCalculatorKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("calckey");
    struct row {
      int key;
      const char* text;
      int calc;
    };
    // Several PC keys may share one calculator key: End and Return both work 41, and "=" works 73
    // just as "2" does. The mapping does not depend on the mode.
    const row rows[] = {
        {Qt::Key_F1, "", 31},       {Qt::Key_F2, "", 1},       {Qt::Key_F3, "", 2},
        {Qt::Key_F4, "", 3},        {Qt::Key_F5, "", 4},       {Qt::Key_F6, "", 35},
        {Qt::Key_F7, "", 84},       {Qt::Key_F8, "", 82},      {Qt::Key_End, "", 41},
        {Qt::Key_Return, "\r", 41}, {Qt::Key_Backspace, "\b", 44}, {Qt::Key_Space, " ", 82},
        {Qt::Key_Asterisk, "*", 71}, {Qt::Key_Plus, "+", 61},   {Qt::Key_Minus, "-", 51},
        {Qt::Key_Slash, "/", 81},   {Qt::Key_Colon, ":", 81},  {Qt::Key_Comma, ",", 83},
        {Qt::Key_Period, ".", 83},  {Qt::Key_Equal, "=", 73},  {Qt::Key_Question, "?", 74},
        {Qt::Key_0, "0", 82},       {Qt::Key_1, "1", 72},      {Qt::Key_2, "2", 73},
        {Qt::Key_3, "3", 74},       {Qt::Key_4, "4", 62},      {Qt::Key_5, "5", 63},
        {Qt::Key_6, "6", 64},       {Qt::Key_7, "7", 52},      {Qt::Key_8, "8", 53},
        {Qt::Key_9, "9", 54},
    };
    // The row is named by its character if that is printable. Control characters, the blank and
    // empty text would make no readable name, so these rows take the name of the key, such as
    // "Space".
    for (auto& r : rows)
      QTest::newRow(r.text[0] && r.text[0] > 32 ? r.text : qPrintable(QKeySequence(r.key).toString()))
          << r.key << QString::fromLatin1(r.text) << r.calc;
    // The alphabet follows the key rows but skips 31, 35 and 44, which hold no letter: J is 25 and
    // K is 32, P is 43 and Q is 51.
    const int letters[26] = {11, 12, 13, 14, 15, 21, 22, 23, 24, 25, 32, 33, 34,
                             41, 42, 43, 51, 52, 53, 54, 61, 62, 63, 64, 71, 72};
    // Capital and small letter must reach the same key, so each letter makes two rows.
    for (int i = 0; i < 26; ++i) {
      QString up(QChar('A' + i)), low(QChar('a' + i));
      QTest::newRow(qPrintable(up)) << int(Qt::Key_A + i) << up << letters[i];
      QTest::newRow(qPrintable(low)) << int(Qt::Key_A + i) << low << letters[i];
    }
  }
  void pcKeysWorkTheirCalculatorKeys() {
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, calckey);
    keyspy spy;
    f->pc(Qt::Key(key), text);
    // One press in all: the event must not work a second key besides the expected one.
    QCOMPARE(spy.total(), 1);
    QCOMPARE(keyspy::last_sqlite_code, calckey);
    // Through the same key press as a click: the display is redrawn.
    QCOMPARE(f->display(), QStringLiteral("HIT %1").arg(calckey));
  }

  void keysWithoutACodeDoNothing() {
    keyspy spy;
    for (Qt::Key k : {Qt::Key_Left, Qt::Key_Up, Qt::Key_F10, Qt::Key_F11, Qt::Key_Escape,
                      Qt::Key_Delete, Qt::Key_Home, Qt::Key_Insert, Qt::Key_PageUp})
      f->pc(k);
    // Printable characters too are ignored when no calculator key stands for them.
    f->pc(Qt::Key_Exclam, "!");
    f->pc(Qt::Key_BracketLeft, "[");
    QCOMPARE(spy.total(), 0);
  }

  void tabTogglesTurboWithTheCaption() {
    // Turbo mode must give this delay back: after the second Tab it has to equal the value noted
    // here.
    qlonglong delay = statenumber("gto_pause");
    QWidget* ind = f->win().findChild<QWidget*>("turbo");
    f->pc(Qt::Key_Tab, "\t");
    QCOMPARE(f->win().windowTitle(), QStringLiteral("zelvan (Turbo mode)"));
    QVERIFY(ind->isVisible());
    f->pc(Qt::Key_Tab, "\t");
    // Not the caption the window opened with.
    QCOMPARE(f->win().windowTitle(), QStringLiteral("zelvan"));
    QVERIFY(!ind->isVisible());
    QCOMPARE(statenumber("gto_pause"), delay);
    // Tab never moves the focus away from the calculator.
    QCOMPARE(QApplication::focusWidget() == nullptr || QApplication::focusWidget() == f->win().displaybox(), true);
  }

  void f9ShowsAndHidesTheFrontButtons() {
    struct b {
      const char* name;
      const char* caption;
      const char* tooltip;
    };
    // Widget name, caption and tooltip of the buttons; the name must match the one findChild looks
    // up.
    const b buttons[] = {{"ks", "S", "Stack"},          {"km", "M", "Memory"},
                         {"kf", "FL", "Flags"},         {"kp", "P", "Program"},
                         {"kpr", "Pr", "Virtual Printer"}, {"klp", "Lp", "Last Print Session"},
                         {"kt", "T", "Tones"},          {"kc", "C", "Configuration"},
                         {"ka", "A", "Assigned keys"},  {"KTR", "Tr", "Trace"},
                         {"ksr", "Sb", "Subroutines"},  {"kfont", "Ft", "Display Font"}};
    keyspy spy;
    f->pc(Qt::Key_F9);
    for (auto& x : buttons) {
      auto* p = f->win().findChild<QPushButton*>(x.name);
      QVERIFY2(p && p->isVisible(), x.name);
      QCOMPARE(p->text(), QString::fromLatin1(x.caption));
      QCOMPARE(p->toolTip(), QString::fromLatin1(x.tooltip));
      QVERIFY(f->win().rect().contains(p->geometry()));
    }
    // F9 is a toggle, so the second press has to hide the whole row again.
    f->pc(Qt::Key_F9);
    for (auto& x : buttons) QVERIFY(!f->win().findChild<QPushButton*>(x.name)->isVisible());
    // F9 has a key code of its own, -8, but is handled by the window and must work no calculator
    // key.
    QCOMPARE(spy.total(), 0);
  }
};

// Supplies main: it creates the application object that widgets need and runs the private slots as
// tests. The moc file included after it is required because the Q_OBJECT class is defined in a
// source file.
QTEST_MAIN(TestCalcwinKeys)
#include "test_calcwin_keys.moc"

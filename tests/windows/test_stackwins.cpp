// The stack windows: boxes bound to the stack store, the display format
// boxes, the level change, and the column moves of the two-dimensional
// stack.
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include "tests/windows/winsupport.h"
#include "ui/stackwins.h"

using namespace zelvan;
using namespace zelvan::testing;

// Drives the two stack windows and the two-dimensional one as a user would, then reads the stack
// store and the calculator display to see that both followed. A test opens its window with
// callwindow, types through leave or calls the window's own moves, and compares the result with
// field or block, which read record 1 directly. Tests share nothing but the fixture pointer, which
// init and cleanup renew around each of them, so every test starts on a fresh folder with the
// default stack and format.
class TestStackwins : public QObject {
  Q_OBJECT

  calcfixture* f = nullptr;

  std::string field(const std::string& n) { return trim(db::stack.raw_in(1, db::stack.fieldindex(n))); }
  // The 4 by 4 block as text, row by row.
  std::string block() {
    // The first column has no suffix, so the X row is x, x1, x2, x3. Each value is followed by a
    // space, the last one too, which is why the expected strings end in a space.
    std::string s;
    for (const char* r : {"x", "y", "z", "t"})
      for (const char* c : {"", "1", "2", "3"}) s += field(std::string(r) + c) + " ";
    return s;
  }

 private slots:
  void init() {
    f = new calcfixture;
    QVERIFY(f->open());
  }
  void cleanup() {
    delete f;
    f = nullptr;
  }

  void typedXShowsInTheDisplay() {
    callwindow(sidewindow::stack);
    stackwin* w = stackwindow();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("stack"));
    QVERIFY(windowup(sidewindow::stack));
    // Setting the text alone would store nothing here: leave also emits editingFinished, on which
    // the box writes its value. The store then holds the plain 5, while the display shows it
    // formatted as 5.0000.
    leave(w->box("x"), QStringLiteral("5"));
    QCOMPARE(f->x(), std::string("5"));
    QCOMPARE(f->display(), QStringLiteral("5.0000"));
    // Keyed elsewhere, values show up; while a number is keyed the X box
    // gives way to the display text.
    f->clicks({72, 41, 73});  // 1 ENTER 2
    w->refresh();
    QVERIFY(!w->box("x")->isVisibleTo(w));
    QVERIFY(w->box("displayx")->isVisibleTo(w));
    QCOMPARE(w->box("displayx")->text(), QStringLiteral("2_"));
    QCOMPARE(w->box("y")->text(), QStringLiteral("1"));
    // ENTER ends the number entry, so the X box takes its place again.
    f->click(41);
    w->refresh();
    QVERIFY(w->box("x")->isVisibleTo(w));
  }

  void displayFormatBoxes() {
    callwindow(sidewindow::stack);
    stackwin* w = stackwindow();
    QVERIFY(w->format("Fix")->isChecked());
    w->format("Eng")->click();
    QVERIFY(display_format() == number_format::eng);
    QVERIFY((display_format() != number_format::fix) && (display_format() != number_format::sci));
    QVERIFY(!w->format("Fix")->isChecked());
    QCOMPARE(w->formatname(), QStringLiteral("ENG"));
    w->format("Sci")->click();
    QVERIFY((display_format() == number_format::sci) && (display_format() != number_format::eng));
    // Unticking SCI makes FIX the format.
    w->format("Sci")->click();
    QVERIFY((display_format() == number_format::fix) && (display_format() != number_format::sci) && (display_format() != number_format::eng));
    // Unticking FIX makes SCI the format.
    w->format("Fix")->click();
    QVERIFY((display_format() == number_format::sci) && (display_format() != number_format::fix));
  }

  void rollsAndClear() {
    callwindow(sidewindow::stack);
    stackwin* w = stackwindow();
    // The 3 is still being keyed when the roll comes. X, Y, Z are 3, 2, 1, so rolling down brings
    // 2 to X and rolling up must bring the keyed 3 back.
    f->clicks({72, 41, 73, 41, 74});  // 1 ENTER 2 ENTER 3
    w->rolldown();
    QCOMPARE(f->x(), std::string("2"));
    w->rollup();
    QCOMPARE(f->x(), std::string("3"));
    w->clear();
    // The levels are compared as numbers, so that any spelling of zero passes; alpha must be empty
    // text instead.
    for (const char* r : {"x", "y", "z", "t", "l"}) QCOMPARE(std::stod(field(r)), 0.0);
    QCOMPARE(field("alpha"), std::string(""));
    // No number is being keyed any more: a digit starts a new one.
    f->click(72);
    QCOMPARE(f->display(), QStringLiteral("1_"));
    f->click(41);
    QCOMPARE(f->x(), std::string("1"));
    w->fontstep(1);
    QCOMPARE(w->fontsize(), 12);
    w->fontstep(1);
    w->fontstep(1);
    QCOMPARE(w->fontsize(), 14);
  }

  void levelsBoxReopensTheExtendedStack() {
    callwindow(sidewindow::stack);
    callwindow(sidewindow::stackext);
    QVERIFY(xstackwindow());
    QCOMPARE(xstackwindow()->levels(), 4);
    leave(stackwindow()->box("levels"), QStringLiteral("8"));
    // Levels count from 0, so eight of them end at st07.
    QVERIFY(db::stack.hasfield("st07"));
    QVERIFY(!db::stack.hasfield("st08"));
    QTRY_VERIFY(xstackwindow());
    // The level change reopens the window, so the pointer is fetched anew instead of being kept
    // from before.
    xstackwin* x = xstackwindow();
    QCOMPARE(x->windowTitle(), QStringLiteral("Extended stack"));
    QCOMPARE(x->levels(), 8);
    QVERIFY(x->level(7));
    QVERIFY(!x->level(8));
    leave(x->level(7), QStringLiteral("77"));
    QCOMPARE(field("st07"), std::string("77"));
    // Held within 4 to 100.
    leave(stackwindow()->box("levels"), QStringLiteral("500"));
    QTRY_VERIFY(xstackwindow());
    QCOMPARE(xstackwindow()->levels(), 100);
  }

  void twoDimensionalMoves() {
    callwindow(sidewindow::stack2d);
    stack2dwin* w = stack2dwindow();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Stack-2d"));
    QVERIFY(windowup(sidewindow::stack2d));
    // Cell (r, c) gets 10r + c + 1, so (2, 3) holds 24 and every value tells where it came from.
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) leave(w->cell(r, c), QString::number(10 * r + c + 1));
    const std::string start = block();
    QCOMPARE(start, std::string("1 2 3 4 11 12 13 14 21 22 23 24 31 32 33 34 "));
    QVERIFY(w->allbox()->isChecked());
    // This swaps rows and columns: the 11 of y goes to x1 and the 2 of x1 to y. Done twice, it
    // restores the block.
    w->move("row to column");
    QCOMPARE(block(), std::string("1 11 21 31 2 12 22 32 3 13 23 33 4 14 24 34 "));
    w->move("row to column");
    QCOMPARE(block(), start);
    // Each row turns one column to the right, 1 2 3 4 becoming 4 1 2 3. With four columns, this
    // roll and the three below come back to the start.
    w->move("roll>");
    QCOMPARE(field("x"), std::string("4"));
    QCOMPARE(field("x1"), std::string("1"));
    for (int i = 0; i < 3; ++i) w->move("roll>");
    QCOMPARE(block(), start);
    w->move("<roll");
    QCOMPARE(field("x"), std::string("2"));
    w->move("roll>");
    // The first column is doubled and the last one drops out: 1 2 3 4 becomes 1 1 2 3.
    w->move("enter>");
    QCOMPARE(block(), std::string("1 1 2 3 11 11 12 13 21 21 22 23 31 31 32 33 "));
    // With "all" off only the X row moves.
    w->allbox()->click();
    QVERIFY(!w->allbox()->isChecked());
    w->move("swap>");
    QCOMPARE(block(), std::string("1 1 2 3 11 11 12 13 21 21 22 23 31 31 32 33 "));
    // The first two columns were equal, so the swap above left no trace. With 9 in x1 the next one
    // shows: x becomes 9 and x1 becomes 1.
    leave(w->cell(0, 1), QStringLiteral("9"));
    w->move("swap>");
    QCOMPARE(field("x"), std::string("9"));
    QCOMPARE(field("x1"), std::string("1"));
    QCOMPARE(field("y1"), std::string("11"));
    QCOMPARE(f->display(), QStringLiteral("9.0000"));
  }
};

QTEST_MAIN(TestStackwins)
#include "test_stackwins.moc"

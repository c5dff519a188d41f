// The program listing window and its colour table.
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTest>

#include "session/startup.h"
#include "state/programmemory.h"
#include "program/progfiles.h"
#include "tests/windows/winsupport.h"
#include "ui/dialogs.h"
#include "ui/progwin.h"
#include "ui/storemodel.h"

using namespace zelvan;
using namespace zelvan::testing;

// Drives the program listing window and its colour table through their own methods and grid
// models, then checks the stores, the step pointer and the messages the scripted dialogs recorded.
// Each test gets a new calculator fixture holding the same nine-step program, so no test depends
// on another's edits. Grid rows count from 0 while steps and store records count from 1, so row 6
// is step 7. Tests that move or change a store directly do so between beginop and commitop before
// calling the window again.
class TestProgwin : public QObject {
  Q_OBJECT

  calcfixture* f = nullptr;

  // Asks the model rather than the painted view, and looks the window up afresh each time, so the
  // program window must be open.
  QString cell(int row, int column) {
    storemodel* m = programwindow()->grid()->model();
    return m->data(m->index(row, column), Qt::DisplayRole).toString();
  }

 private slots:
  void init() {
    f = new calcfixture;
    QVERIFY(f->open());
    f->scriptdialogs();
    // The step numbers in the tests rest on this order: RCL stands at 2, 5 and 8, the lone 7 at
    // step 7 and RTN at 9.
    f->loadprogram({"LBL \"SQ\"", "RCL 01", "X^2", "STO 05", "RCL 02", "+", "7", "RCL 03", "RTN"});
  }
  void cleanup() {
    delete f;
    f = nullptr;
  }

  void clickingARowMovesThePointer() {
    f->click(3);  // PRGM
    callwindow(sidewindow::program);
    progwin* w = programwindow();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Program"));
    QVERIFY(windowup(sidewindow::program));
    QCOMPARE(cell(6, 0), QStringLiteral("7"));
    QCOMPARE(cell(6, 1), QStringLiteral("7"));
    w->selectrow(6);
    QCOMPARE(pointerstep(), 7);
    QCOMPARE(f->display(), QStringLiteral("07 7"));
    // R/S in run mode then starts there: 7, RCL 03 (0) and RTN.
    f->click(3);
    f->click(84);
    QCOMPARE(f->x(), std::string("0"));
    // RCL 03 lifts the 7 from X into Y. The raw field is text, so it is trimmed and compared as a
    // number, whatever its format.
    QCOMPARE(std::stod(trim(db::stack.raw_in(1, db::stack.fieldindex("y")))), 7.0);
  }

  void searchAndNext() {
    callwindow(sidewindow::program);
    progwin* w = programwindow();
    w->next();
    // Before any search there is nothing to repeat, so next only shows a message.
    QCOMPARE(dialogs::testing().shown.back(), QStringLiteral("Use search button first"));
    // The blanks around the word must not spoil the match: the steps begin with RCL, with no blank
    // before it.
    w->searchbox()->setText(QStringLiteral(" RCL "));
    w->search();
    QCOMPARE(pointerstep(), 2);
    w->next();
    QCOMPARE(pointerstep(), 5);
    w->next();
    QCOMPARE(pointerstep(), 8);
    const size_t before = dialogs::testing().shown.size();
    w->next();
    QCOMPARE(pointerstep(), 9);
    // After the match at step 8 there is none left: the pointer goes to the last step, 9, and
    // exactly one message is added.
    QCOMPARE(dialogs::testing().shown.size(), before + 1);
    QCOMPARE(dialogs::testing().shown.back(), QStringLiteral("Next object does not found"));
    // Nothing matches: the last step.
    w->searchbox()->setText(QStringLiteral("SIN"));
    w->search();
    QCOMPARE(pointerstep(), 9);
  }

  void dynamicColoursOfLabelRows() {
    db::beginop();
    store& c = db::program_colors;
    c.go_first();
    c.set("keycolor", "LBL");
    c.set("red", "192");
    c.set("green", "192");
    c.set("blue", "192");
    db::commitop();
    callwindow(sidewindow::program);
    progwin* w = programwindow();
    storemodel* m = w->grid()->model();
    // Colouring is off until the box is checked, even with a matching record in the table.
    QVERIFY(!m->data(m->index(0, 1), Qt::BackgroundRole).isValid());
    w->colorsbox()->setChecked(true);
    QCOMPARE(m->data(m->index(0, 1), Qt::BackgroundRole).value<QBrush>().color(), QColor(192, 192, 192));
    // Row 3 is STO 05. Whether it has another colour or none, it must not take the grey of LBL.
    QVERIFY(m->data(m->index(3, 1), Qt::BackgroundRole).value<QBrush>().color() != QColor(192, 192, 192));
    // The key is LBL in capitals, so this lower case step shows that case is ignored in the match.
    QCOMPARE(stepcolor("lbl 01"), QColor(192, 192, 192));
  }

  void caseButtonsAndEditing() {
    callwindow(sidewindow::program);
    progwin* w = programwindow();
    db::beginop();
    // Moving the program store's record sets the step pointer, and with it the step the window's
    // buttons work on.
    db::program.go(4);
    db::commitop();
    w->changecase(false);
    QCOMPARE(steplinetext(4), std::string("sto 05"));
    QCOMPARE(pointerstep(), 4);
    w->changecase(true);
    QCOMPARE(steplinetext(4), std::string("STO 05"));
    // An edit in the grid is the step at once.
    storemodel* m = w->grid()->model();
    QVERIFY(m->setData(m->index(6, 1), QStringLiteral("8"), Qt::EditRole));
    QCOMPARE(steplinetext(7), std::string("8"));
    // Column 0 holds the step number and stays read-only; column 1 holds the step's text.
    QVERIFY(!(m->flags(m->index(6, 0)) & Qt::ItemIsEditable));
  }

  // A step typed into the grid goes through the import's reader: a listing
  // form is taken as the calculator's step, what it cannot read is refused
  // with its message and the step stays as it was.
  void typedStepsAreReadAsImportReadsThem() {
    callwindow(sidewindow::program);
    progwin* w = programwindow();
    QTableView* view = w->grid()->view();
    struct row {
      const char* typed;
      // Null means the text step 7 had before the loop. The rows build on each other: STO 777 is
      // refused, so the STO 07 of the row before remains.
      const char* step;    // the step 7 afterwards
      bool refused;
    } rows[] = {
        {"FOOBAR", nullptr, true},
        {"x<>y", "X<>Y", false},
        {"STO 07", "STO 07", false},
        {"STO 777", "STO 07", true},
    };
    const std::string before = steplinetext(7);
    for (const row& r : rows) {
      // Cleared for each row, so the count below is that row's own: one message if refused,
      // otherwise none.
      dialogs::testing().shown.clear();
      w->activateWindow();
      view->setFocus();
      view->setCurrentIndex(w->grid()->model()->index(6, 1));
      QTest::keyClick(view, Qt::Key_F2);
      // The view deletes its editor once the edit is committed: watched
      // through a guarded pointer.
      QPointer<QLineEdit> editor;
      // An editor from an earlier row may still await deletion, so only a visible one is taken.
      for (QLineEdit* e : view->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible()) editor = e;
      QVERIFY(editor);
      // Selects the old text so that the typing replaces it instead of adding to it.
      QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(editor, QString::fromLatin1(r.typed));
      QTest::keyClick(editor, Qt::Key_Return);
      // The view commits the editor's text once control returns to the loop.
      QTRY_VERIFY(!editor || !editor->isVisible());
      QCOMPARE(steplinetext(7), std::string(r.step ? r.step : before.c_str()));
      QVERIFY2(dialogs::testing().shown.size() == size_t(r.refused ? 1 : 0), r.typed);
    }
  }

  void insertingAndDeleting() {
    callwindow(sidewindow::program);
    progwin* w = programwindow();
    w->insertlast();
    QCOMPARE(stepcount(), 10);
    QCOMPARE(steplinetext(10), std::string(""));
    // insertlast also moves the pointer to the new step 10, which is why delete_step then removes
    // that one and leaves nine.
    QCOMPARE(pointerstep(), 10);
    w->delete_step();
    QCOMPARE(stepcount(), 9);
    db::beginop();
    db::program.go(3);
    db::commitop();
    // The empty step comes before the current one.
    w->insertstep();
    QCOMPARE(steplinetext(3), std::string(""));
    QCOMPARE(steplinetext(4), std::string("X^2"));
    db::beginop();
    db::program.go(1);
    db::commitop();
    w->insertstep();
    // Step 1 is the exception: the empty step goes after it, so the label stays first.
    QCOMPARE(steplinetext(1), std::string("LBL \"SQ\""));
    QCOMPARE(steplinetext(2), std::string(""));
    // Nine steps plus the two inserted ones; the open grid follows without being reopened.
    QCOMPARE(w->grid()->model()->rowCount(), 11);
  }

  void saveLoadAndNew() {
    callwindow(sidewindow::program);
    progwin* w = programwindow();
    QString file = QString::fromStdString(f->folder.file("Square.PRG"));
    dialogs::testing().files.push_back(file);
    w->save();
    // The name is put in lower case before writing, so Square.PRG is saved as square.prg.
    QCOMPARE(dialogs::testing().shown.back(), "Program " + file.toLower() + " saved");
    QVERIFY(QFile::exists(file.toLower()));

    db::beginop();
    // Gives sub1 a value other than zero, so that its reset by New can be seen.
    db::stack.set_in(1, db::stack.fieldindex("sub1"), "4");
    db::commitop();
    // New asks first; cancelled, memory keeps its program.
    w->newprogram();
    // No answer was queued, and the scripted dialog then counts as cancelled; the 0 queued below
    // confirms.
    QCOMPARE(dialogs::testing().asked.back(), QStringLiteral("Clear program memory? It holds 9 steps."));
    QCOMPARE(stepcount(), 9);
    dialogs::testing().answers.push_back(0);
    w->newprogram();
    QCOMPARE(stepcount(), 0);
    QCOMPARE(int(db::stack.number_in(1, db::stack.fieldindex("sub1"))), 0);
    // The window closes and comes back, listing the new memory, when the
    // calculator window is active again.
    // (A new window may take the old one's address: watch the old one.)
    QPointer<progwin> old = w;
    QTRY_VERIFY(!old);
    f->win().activateWindow();
    QTRY_VERIFY(programwindow());
    QCOMPARE(programwindow()->grid()->model()->rowCount(), 0);

    w = programwindow();
    // An unusual position, to show at the end that the reopened window returns to where the old
    // one stood.
    w->move(40, 60);
    // The lower case name is the one on disk, which matters where file names are case-sensitive.
    dialogs::testing().files.push_back(file.toLower());
    w->load();
    // Still only the message from the save: a successful load shows none.
    QCOMPARE(dialogs::testing().shown.size(), size_t(1));
    QCOMPARE(stepcount(), 9);
    QCOMPARE(steplinetext(9), std::string("RTN"));
    QCOMPARE(pointerstep(), 1);
    old = w;
    QTRY_VERIFY(!old);
    f->win().activateWindow();
    QTRY_VERIFY(programwindow());
    QCOMPARE(programwindow()->grid()->model()->rowCount(), 9);
    QCOMPARE(programwindow()->pos(), QPoint(40, 60));
  }

  void newAndLoadRefusedWithSeveralInstances() {
    callwindow(sidewindow::program);
    // Another instance runs on the folder: its lock is held.
    instancelock other(workfolder());
    QVERIFY(other.held());
    programwindow()->newprogram();
    programwindow()->load();
    QCOMPARE(stepcount(), 9);
    QCOMPARE(dialogs::testing().shown.size(), size_t(2));
    QCOMPARE(dialogs::testing().shown[0], QStringLiteral("Option is not available with\n instances > 1"));
    // The refusal comes before the question, so nothing was asked and both calls left the nine
    // steps alone.
    QVERIFY(dialogs::testing().asked.empty());
  }

  void colourTable() {
    callwindow(sidewindow::program);
    callwindow(sidewindow::program_colors);
    programcolorswin* c = programcolorswindow();
    QVERIFY(c);
    QCOMPARE(c->windowTitle(), QStringLiteral("Dynamic program background color"));
    QVERIFY(windowup(sidewindow::program_colors));
    const int before = db::program_colors.count();
    c->insertlast();
    QCOMPARE(db::program_colors.count(), before + 1);
    storemodel* m = c->grid()->model();
    int last = m->rowCount() - 1;
    QCOMPARE(m->data(m->index(last, 1), Qt::DisplayRole).toString(), QStringLiteral("255"));
    QVERIFY(m->setData(m->index(last, 1), QStringLiteral("300"), Qt::EditRole));
    // A number above the range is accepted but held to 255, so setData returned true for 300. Text
    // that is no number is refused outright, as the next check shows.
    QCOMPARE(m->data(m->index(last, 1), Qt::DisplayRole).toString(), QStringLiteral("255"));
    QVERIFY(!m->setData(m->index(last, 2), QStringLiteral("red"), Qt::EditRole));
    c->deletelast();
    QCOMPARE(db::program_colors.count(), before);
  }
};

// Supplies main with an application object, which widgets need, and runs the private slots as
// tests.
QTEST_MAIN(TestProgwin)
#include "test_progwin.moc"

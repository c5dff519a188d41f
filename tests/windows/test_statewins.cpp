// The flags, background, register and return-stack windows, bound live to
// their stores.
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include "session/startup.h"
#include "operations/flags.h"
#include "tests/windows/winsupport.h"
#include "ui/dialogs.h"
#include "ui/statewins.h"
#include "ui/storemodel.h"

using namespace zelvan;
using namespace zelvan::testing;

// Checks that the flags, background, memory and subroutines windows stay in step with their stores
// in both directions. An edit made through a window's model or boxes must reach the store and the
// calculator, and a change made elsewhere must show in the window after a redraw. File dialogs are
// scripted by init: a test queues a file name before it calls save or load, and reads the
// resulting messages from the shown list. A successful load closes its window, so tests wait for
// it to go and do not use the old pointer again.
class TestStatewins : public QObject {
  Q_OBJECT

  calcfixture* f = nullptr;

  std::string config(int n) { return trim(db::config.raw_in(n, db::config.fieldindex("value"))); }
  // Records count from 1 and registers from 0, so register n lies in record n + 1. The default
  // field is the register's main value; names such as mem5 reach its further columns.
  std::string reg(int n, const char* field = "mem") {
    return trim(db::registers.raw_in(n + 1, db::registers.fieldindex(field)));
  }
  // Cuts the registers down to 0, 1 and 2 by removing from the end, so the ones kept hold their
  // numbers. A store that already has three or fewer loses nothing.
  void size3() {
    db::beginop();
    store& m = db::registers;
    while (m.count() > 3) {
      m.go_last();
      m.remove();
    }
    m.compact();
    db::commitop();
  }

 private slots:
  void init() {
    f = new calcfixture;
    QVERIFY(f->open());
    f->scriptdialogs();
  }
  void cleanup() {
    delete f;
    f = nullptr;
  }

  void flagStatusEditShowsTheAnnunciator() {
    callwindow(sidewindow::flags);
    flagswin* w = flagswindow();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Flags"));
    QVERIFY(windowup(sidewindow::flags));
    storemodel* m = w->grid()->model();
    QCOMPARE(m->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Flagnumber"));
    // Column 0 holds the flag number and is read-only; column 1 holds the status. Row and flag
    // number agree, so row 2 is flag 2.
    QVERIFY(!(m->flags(m->index(2, 0)) & Qt::ItemIsEditable));
    QLabel* flag2 = f->win().findChild<QLabel*>("flag2");
    QVERIFY(!flag2->isVisible());
    // The edit goes through the model as the grid's editor would send it, and the annunciator must
    // light without a key being pressed.
    QVERIFY(m->setData(m->index(2, 1), QStringLiteral("1"), Qt::EditRole));
    QVERIFY(flagset(2));
    QVERIFY(flag2->isVisible());
    // Only 0 and 1 are statuses.
    QVERIFY(!m->setData(m->index(3, 1), QStringLiteral("7"), Qt::EditRole));
    QVERIFY(!flagset(3));
    // A flag set elsewhere shows in the grid at the next redraw.
    f->clicks({31, 52, 72, 73});  // SF 12
    QCOMPARE(m->data(m->index(12, 1), Qt::DisplayRole).toString(), QStringLiteral("1"));
    // Colouring marks set flags only.
    w->colorbox()->setChecked(true);
    QVERIFY(m->data(m->index(2, 1), Qt::BackgroundRole).isValid());
    // Flag 4 is clear, so its cell stays white although colouring is on.
    QCOMPARE(m->data(m->index(4, 1), Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::white));
  }

  void flagSetSavedAndLoadedBack() {
    callwindow(sidewindow::flags);
    flagswin* w = flagswindow();
    db::beginop();
    setflag(5);
    setflag(44);
    db::commitop();
    QString file = QString::fromStdString(f->folder.file("MyFlags.flg"));
    dialogs::testing().files.push_back(file);
    w->save();
    QCOMPARE(dialogs::testing().shown.back(), "Flag set " + file.toLower() + " saved");
    db::beginop();
    // All three flags are changed after the save, so the load must both set flags (5 and 44) and
    // clear one (7) to pass.
    clearflag(5);
    clearflag(44);
    setflag(7);
    db::commitop();
    // The file was saved under the lower-case form of the chosen name, so that is the name to
    // load.
    dialogs::testing().files.push_back(file.toLower());
    w->load();
    QVERIFY(flagset(5));
    QVERIFY(flagset(44));
    QVERIFY(!flagset(7));
    QTRY_VERIFY(!flagswindow());
    QVERIFY(!windowup(sidewindow::flags));
  }

  void backgroundColourAndPicture() {
    callwindow(sidewindow::background);
    backgroundwin* w = backgroundwindow();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Back picture/color"));
    // Colour parts are held within 0 to 255 on leaving the box: 300 becomes 255 and -4 becomes 0.
    leave(w->field("red"), QStringLiteral("300"));
    QCOMPARE(w->field("red")->text(), QStringLiteral("255"));
    leave(w->field("green"), QStringLiteral("-4"));
    QCOMPARE(w->field("green")->text(), QStringLiteral("0"));
    w->apply();
    // Blue is not typed by this test, so its value is taken from the box to build the expected
    // text.
    const int blue = w->field("blue")->text().toInt();
    QCOMPARE(config(13), "255,0," + std::to_string(blue));
    QCOMPARE(f->win().bodycolor(), QColor(255, 0, blue));
    // The picture name is stored trimmed as soon as the box is left, without apply.
    leave(w->field("picture"), QStringLiteral("  back41.bmp "));
    QCOMPARE(config(12), std::string("back41.bmp"));
    // Opened again, the window shows the name as taken.
    w->close();
    QTRY_VERIFY(!backgroundwindow());
    callwindow(sidewindow::background);
    w = backgroundwindow();
    QVERIFY(w);
    QCOMPARE(w->field("picture")->text(), QStringLiteral("back41.bmp"));
    w->defaults();
    QCOMPARE(config(13), std::string("236,233,216"));
    QCOMPARE(config(12), std::string(""));
    QCOMPARE(w->field("picture")->text(), QString());
    QCOMPARE(f->win().bodycolor(), QColor(236, 233, 216));
    w->close();
    QTRY_VERIFY(!backgroundwindow());
    // Opened once more, the window must show the empty name that defaults stored and not the
    // earlier picture.
    callwindow(sidewindow::background);
    QCOMPARE(backgroundwindow()->field("picture")->text(), QString());
  }

  void registerFileRoundTripAndClearing() {
    size3();
    db::beginop();
    db::registers.set_in(1, db::registers.fieldindex("mem"), "1");
    db::registers.set_in(2, db::registers.fieldindex("mem"), "2");
    // An empty value is saved on purpose: it must come back empty and not as 0.
    db::registers.set_in(3, db::registers.fieldindex("mem"), "");
    db::commitop();
    callwindow(sidewindow::memory);
    memorywin* w = memorywindow();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Memory"));
    storemodel* m = w->grid()->model();
    QCOMPARE(m->rowCount(), 3);
    // One column for the register number and 26 for values.
    QCOMPARE(m->columnCount(), 27);
    QCOMPARE(m->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Value"));
    QString file = QString::fromStdString(f->folder.file("Three.mem"));
    dialogs::testing().files.push_back(file);
    w->save();
    QCOMPARE(dialogs::testing().shown.back(), "Memory set " + file.toLower() + " saved");
    QFile saved(file.toLower());
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll().count('\n'), 4);

    // "Clear" empties every value; "CLRG" then puts 0 in the registers only.
    w->clear();
    QCOMPARE(reg(0), std::string(""));
    QCOMPARE(reg(1, "mem5"), std::string(""));
    // Only the main column gets 0; mem5 stays empty as clear left it.
    w->clear_registers();
    QCOMPARE(reg(1), std::string("0"));
    QCOMPARE(reg(1, "mem5"), std::string(""));

    dialogs::testing().files.push_back(file.toLower());
    w->load();
    QCOMPARE(db::registers.count(), 3);
    QCOMPARE(reg(0), std::string("1"));
    QCOMPARE(reg(1), std::string("2"));
    QCOMPARE(reg(2), std::string(""));
    // Clear had emptied this column, so the 0 comes from the load, which replaces the further
    // columns as well as the main one.
    QCOMPARE(reg(1, "mem5"), std::string("0"));
    QTRY_VERIFY(!memorywindow());
  }

  void registerEditsAndLabels() {
    callwindow(sidewindow::memory);
    memorywin* w = memorywindow();
    storemodel* m = w->grid()->model();
    QVERIFY(m->setData(m->index(5, 1), QStringLiteral("42"), Qt::EditRole));
    QCOMPARE(reg(5), std::string("42"));
    QVERIFY(!(m->flags(m->index(5, 0)) & Qt::ItemIsEditable));
    // RCL 05 sees the edit.
    f->clicks({34, 82, 63});
    QCOMPARE(f->x(), std::string("42"));
    w->numbers(true);
    // With letters on, the 26 value columns are headed A to Z and the number column has no
    // heading. With them off, the last one is headed 25.
    QCOMPARE(m->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("A"));
    QCOMPARE(m->headerData(26, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Z"));
    QCOMPARE(m->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QString());
    w->numbers(false);
    QCOMPARE(m->headerData(26, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("25"));
    w->gobox()->setText(QStringLiteral("50"));
    w->go();
    QCOMPARE(w->grid()->view()->currentIndex().row(), 50);
    // A number past the end goes to the last row instead of being refused.
    w->gobox()->setText(QStringLiteral("5000"));
    w->go();
    QCOMPARE(w->grid()->view()->currentIndex().row(), m->rowCount() - 1);
  }

  void loadsAreRefusedWithSeveralInstances() {
    // Another instance runs on the folder: its lock is held.
    instancelock other(workfolder());
    // The refusals below depend on this lock being held while both loads run.
    QVERIFY(other.held());
    callwindow(sidewindow::memory);
    callwindow(sidewindow::flags);
    memorywindow()->load();
    flagswindow()->load();
    QCOMPARE(dialogs::testing().shown.size(), size_t(2));
    for (const QString& s : dialogs::testing().shown)
      QCOMPARE(s, QStringLiteral("Option is not available with\n instances > 1"));
    // The refusal comes before any question is put to the user.
    QVERIFY(dialogs::testing().asked.empty());
  }

  void returnStackEditable() {
    callwindow(sidewindow::subroutines);
    subroutineswin* w = subroutineswindow();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Subroutines"));
    QCOMPARE(w->level(1)->text(), QStringLiteral("0"));
    leave(w->level(2), QStringLiteral("17"));
    QCOMPARE(int(db::stack.number_in(1, db::stack.fieldindex("sub2"))), 17);
    db::beginop();
    // Writing to the store does not by itself update the box; the redraw after the key click does.
    db::stack.set_in(1, db::stack.fieldindex("sub1"), "9");
    db::commitop();
    f->click(44);  // any key redraws
    QCOMPARE(w->level(1)->text(), QStringLiteral("9"));
  }
};

QTEST_MAIN(TestStatewins)
#include "test_statewins.moc"

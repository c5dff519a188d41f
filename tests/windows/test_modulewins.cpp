// The trace, extended-memory, user key map and commands windows.
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QTest>

#include "state/commands.h"
#include "session/startup.h"
#include "program/progfiles.h"
#include "tests/windows/winsupport.h"
#include "ui/dialogs.h"
#include "ui/modulewins.h"
#include "ui/storemodel.h"

using namespace zelvan;
using namespace zelvan::testing;

// Works four side windows against a running calculator. Qt Test calls init before and cleanup
// after each test slot, so every test starts on its own fixture with dialogs scripted. A test
// opens its window with callwindow, fetches it through its accessor, changes things by keys or by
// the window's own methods, then checks the grid's model, the db stores or the messages. A file
// name must be queued in dialogs::testing().files before the save or load that takes it.
class TestModulewins : public QObject {
  Q_OBJECT

  calcfixture* f = nullptr;


 private slots:
  void init() {
    f = new calcfixture;
    // A failed open returns from init here, and Qt Test then skips the test itself.
    QVERIFY(f->open());
    f->scriptdialogs();
  }
  // Runs also when a failed check has returned early from the test, so the fixture is freed here.
  void cleanup() {
    delete f;
    f = nullptr;
  }

  void traceRecordsAndFiles() {
    callwindow(sidewindow::trace);
    tracewin* w = tracewindow();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Trace"));
    QVERIFY(windowup(sidewindow::trace));
    f->loadprogram({"LBL \"T\"", "2", "3", "+", "RTN"});
    storemodel* m = w->grid()->model();
    // Not recording until the box is ticked: a run leaves no rows.
    QVERIFY(!w->activebox()->isChecked());
    f->click(32);  // XEQ "T"
    f->typealpha("T");
    // Absence can't be polled for, so pending events are run before the zero counts are checked.
    QCoreApplication::processEvents();
    QCOMPARE(m->rowCount(), 0);
    QCOMPARE(db::trace.count(), 0);
    w->activebox()->click();
    QVERIFY(w->activebox()->isChecked());
    f->click(32);  // XEQ "T"
    f->typealpha("T");
    // Rows may arrive late, so this polls; 4 is only a lower bound, and the exact count is kept
    // for comparison after the reload.
    QTRY_VERIFY(m->rowCount() >= 4);
    const int rows = m->rowCount();
    // The capitals matter: the message and the later load both use the lower-case path.
    QString file = QString::fromStdString(f->folder.file("Run.TRC"));
    dialogs::testing().files.push_back(file);
    w->save();
    QCOMPARE(dialogs::testing().shown.back(), file.toLower() + " saved");
    w->clear();
    QCOMPARE(db::trace.count(), 0);
    // Clearing also closes the window, so w must not be used from here on; load below closes it
    // too.
    QTRY_VERIFY(!tracewindow());
    callwindow(sidewindow::trace);
    dialogs::testing().files.push_back(file.toLower());
    tracewindow()->load();
    QCOMPARE(db::trace.count(), rows);
    QTRY_VERIFY(!tracewindow());
  }

  void extendedMemoryWindowShowsTheCurrentFile() {
    callwindow(sidewindow::xmem_file);
    QVERIFY(xmemwindow());
    QVERIFY(xmemwindow()->findChild<QLabel*>("nofile"));
    xmemwindow()->close();
    QTRY_VERIFY(!xmemwindow());
    // CRFLD "abc" with 3 registers, SAVEX 42 at record 1.
    f->clicks({74});  // 3
    f->typealpha("ABC");
    f->click(41);
    // Called directly rather than through XEQ, so the size and the name must already be in place.
    QVERIFY(callroutine(find_routine_id("crfld")));
    callwindow(sidewindow::xmem_file);
    xmemwin* w = xmemwindow();
    QVERIFY(w);
    // The file CRFLD made current.
    QCOMPARE(w->windowTitle(), QStringLiteral("Extended memory, file: abc.dat"));
    QVERIFY(windowup(sidewindow::xmem_file));
    storemodel* m = w->grid()->model();
    QVERIFY(m->rowCount() >= 4);  // the header and three records
  }

  // The window follows what keys change while it is open: ASN "T" to
  // Σ+ shows at once, and CLKEYS clears it.
  void userMapFollowsAsnAndClkeys() {
    callwindow(sidewindow::usermap);
    usermapwin* w = usermapwindow();
    storemodel* m = w->grid()->model();
    // Reads the model afresh at each call; a missing row gives a text that matches neither "NULL"
    // nor a name.
    auto assigned = [&](const QString& code) {
      for (int r = 0; r < m->rowCount(); ++r)
        if (m->data(m->index(r, 0), Qt::DisplayRole).toString() == code)
          return m->data(m->index(r, 1), Qt::DisplayRole).toString();
      return QStringLiteral("<no row>");
    };
    QCOMPARE(assigned("11"), QStringLiteral("NULL"));
    f->clicks({31, 32});  // ASN
    f->typealpha("T");
    f->click(11);         // to Σ+
    QCOMPARE(assigned("11"), QStringLiteral("T"));
    f->click(32);         // XEQ "CLKEYS"
    f->typealpha("CLKEYS");
    QCOMPARE(assigned("11"), QStringLiteral("NULL"));
  }

  void userMapEditsAndClears() {
    callwindow(sidewindow::usermap);
    usermapwin* w = usermapwindow();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("User map"));
    storemodel* m = w->grid()->model();
    QCOMPARE(m->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Keycod"));
    w->gobox()->setText(QStringLiteral("15"));
    w->go();
    int row = w->grid()->view()->currentIndex().row();
    QCOMPARE(m->data(m->index(row, 0), Qt::DisplayRole).toString(), QStringLiteral("15"));
    QVERIFY(m->setData(m->index(row, 1), QStringLiteral("SIN"), Qt::EditRole));
    // USER, 30, key 15: the sine of 30.
    f->clicks({2, 74, 82, 15});
    // Three characters are enough for the sine and leave the display format out of it.
    QCOMPARE(f->x().substr(0, 3), std::string("0.5"));
    f->click(2);
    QString file = QString::fromStdString(f->folder.file("keys.asn"));
    dialogs::testing().files.push_back(file);
    w->save();
    QCOMPARE(dialogs::testing().shown.back(), "User set " + file + " saved");
    w->clearcurrent();
    QCOMPARE(m->data(m->index(row, 1), Qt::DisplayRole).toString(), QStringLiteral("NULL"));
    // A second assignment, on another row, gives clearall something to clear besides the row just
    // emptied.
    QVERIFY(m->setData(m->index(0, 1), QStringLiteral("COS"), Qt::EditRole));
    w->clearall();
    for (int r = 0; r < m->rowCount(); ++r) QCOMPARE(m->data(m->index(r, 1), Qt::DisplayRole).toString(), QStringLiteral("NULL"));
    dialogs::testing().files.push_back(file);
    w->load();
    QTRY_VERIFY(!usermapwindow());
    // Model rows count from 0 and store records from 1, so row 0 is record 1. The store is read
    // because load has closed the window.
    db::user_keys.go(row + 1);
    QCOMPARE(db::user_keys.text("keyproc"), std::string("SIN"));
  }

  void everyCommandOfTheListRuns() {
    callwindow(sidewindow::commands);
    commandswin* w = commandswindow();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Commands"));
    QVERIFY(w->list()->count() > 20);
    for (int i = 0; i < w->list()->count(); ++i) {
      std::string called = w->list()->item(i)->data(Qt::UserRole).toString().toStdString();
      // Only resolves the name, as a routine or otherwise a known name; nothing is executed in
      // this loop.
      QVERIFY2(find_routine_id(called) != routine_id::none || hasname(called), called.c_str());
    }
    // "Stack" opens the stack window; "Clear X" clears X after a number.
    for (int i = 0; i < w->list()->count(); ++i)
      if (w->list()->item(i)->text() == QStringLiteral("Stack")) w->list()->setCurrentRow(i);
    w->execute();
    QVERIFY(windowup(sidewindow::stack));
    // Keys 12, so the zero checked below has to come from the command.
    f->clicks({72, 73});
    for (int i = 0; i < w->list()->count(); ++i)
      if (w->list()->item(i)->text().startsWith(QStringLiteral("Clear X"))) w->list()->setCurrentRow(i);
    w->execute();
    QCOMPARE(std::stod(f->x()), 0.0);
  }
};

QTEST_MAIN(TestModulewins)
#include "test_modulewins.moc"

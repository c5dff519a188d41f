// Every side window that shows calculator state follows what the keys
// change while it is open, without being reopened: the keys are clicked on
// the calculator picture, and the window must both show the new state and
// have been told to repaint (a table view reads its model only when told).
#include <QAbstractItemModel>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>

#include "program/progfiles.h"
#include "state/programmemory.h"
#include "tests/windows/winsupport.h"

using namespace zelvan;
using namespace zelvan::testing;

namespace {

// Every text the window shows: its title, its boxes and labels, and every
// cell of its tables.
QStringList showntexts(QWidget* w) {
  QStringList all{w->windowTitle()};
  for (auto* e : w->findChildren<QLineEdit*>())
    if (e->isVisible()) all << e->text().trimmed();
  for (auto* l : w->findChildren<QLabel*>())
    if (l->isVisible()) all << l->text().trimmed();
  for (auto* m : w->findChildren<QAbstractItemModel*>())
    for (int r = 0; r < m->rowCount(); ++r)
      for (int c = 0; c < m->columnCount(); ++c) all << m->data(m->index(r, c), Qt::DisplayRole).toString().trimmed();
  return all;
}

bool shows(QWidget* w, const QString& text) {
  for (const QString& t : showntexts(w))
    if (t.contains(text)) return true;
  return false;
}

}  // namespace

class TestWindowsFollow : public QObject {
  Q_OBJECT

  calcfixture* f = nullptr;

  void digits(const char* n) {
    static const int code[10] = {82, 72, 73, 74, 62, 63, 64, 52, 53, 54};
    for (const char* p = n; *p; ++p) f->click(*p == '.' ? 83 : code[*p - '0']);
  }
  void xeq(const char* name) {
    f->click(32);
    f->typealpha(name);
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

  void everyWindowFollowsTheKeys_data() {
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("which");
    const std::pair<sidewindow, const char*> rows[] = {
        {sidewindow::stack, "4271 ENTER: the stack window's X and Y"},
        {sidewindow::stackext, "4271 ENTER: the extended stack's levels"},
        {sidewindow::stack2d, "4271 ENTER>: the next column of the two-dimensional stack"},
        {sidewindow::memory, "4271 STO 07: the register"},
        {sidewindow::program, "a keyed step"},
        {sidewindow::flags, "SF 05: the flag's status"},
        {sidewindow::usermap, "ASN \"T\" to the top left key"},
        {sidewindow::subroutines, "a program stopped in a subroutine: its return address"},
        {sidewindow::trace, "a traced run: its step"},
        {sidewindow::xmem_file, "4271 SAVEX: the current file's register"},
    };
    int n = 0;
    for (auto& [w, what] : rows) QTest::newRow(what) << int(w) << n++;
  }
  void everyWindowFollowsTheKeys() {
    QFETCH(int, window);
    const sidewindow w = sidewindow(window);
    // Set-up that is not what the window must follow.
    if (w == sidewindow::subroutines)
      f->loadprogram({"LBL \"A\"", "XEQ \"B\"", "RTN", "LBL \"B\"", "STOP", "RTN"});
    if (w == sidewindow::trace) f->loadprogram({"LBL \"A\"", "4271", "RTN"});
    if (w == sidewindow::xmem_file) {
      f->typealpha("ABC");
      digits("3");
      xeq("CRFLD");
      QTRY_VERIFY(cs.current_xmem_file == "abc.dat");
    }
    callwindow(w);
    QWidget* x = shownwindow(w);
    QVERIFY(x && x->isVisible());
    if (w == sidewindow::trace) {
      auto* active = x->findChild<QCheckBox*>("active");
      QVERIFY(active);
      if (!active->isChecked()) QTest::mouseClick(active, Qt::LeftButton, {}, QPoint(8, active->height() / 2));
      QVERIFY(active->isChecked());
    }
    std::vector<std::unique_ptr<QSignalSpy>> told;
    for (auto* m : x->findChildren<QAbstractItemModel*>()) {
      told.push_back(std::make_unique<QSignalSpy>(m, &QAbstractItemModel::modelReset));
      told.push_back(std::make_unique<QSignalSpy>(m, &QAbstractItemModel::dataChanged));
    }

    // The user goes back to the calculator to key; a box of the side
    // window that still had the focus would rightly not be overwritten.
    QApplication::setActiveWindow(&f->win());
    QTRY_VERIFY(f->win().isActiveWindow());

    // What the keys change, and what the window must then show.
    std::function<bool()> follows;
    switch (w) {
      case sidewindow::stack:
      case sidewindow::stackext:
        digits("4271");
        f->click(41);
        follows = [&] { return showntexts(x).filter("4271").size() >= 2; };
        break;
      case sidewindow::stack2d:
        digits("4271");
        xeq("ENTER>");
        follows = [&] { return showntexts(x).filter("4271").size() >= 2; };
        break;
      case sidewindow::memory:
        digits("4271");
        f->clicks({33, 82, 52});
        follows = [&] { return shows(x, "4271"); };
        break;
      case sidewindow::program:
        f->click(3);
        digits("4271");
        f->click(3);
        follows = [&] { return shows(x, "4271"); };
        break;
      case sidewindow::flags:
        f->clicks({31, 52, 82, 63});  // SF 05
        follows = [&] {
          auto* m = x->findChild<QAbstractItemModel*>();
          for (int r = 0; m && r < m->rowCount(); ++r)
            if (m->data(m->index(r, 0)).toString().trimmed() == "5") return m->data(m->index(r, 1)).toString().trimmed() == "1";
          return false;
        };
        break;
      case sidewindow::usermap:
        f->clicks({31, 32});  // ASN
        f->typealpha("T");
        f->click(11);
        follows = [&] {
          auto* m = x->findChild<QAbstractItemModel*>();
          for (int r = 0; m && r < m->rowCount(); ++r)
            if (m->data(m->index(r, 0)).toString().trimmed() == "11") return m->data(m->index(r, 1)).toString().trimmed() == "T";
          return false;
        };
        break;
      case sidewindow::subroutines:
        xeq("A");  // stops in B, with the return to step 02 pending
        follows = [&] {
          auto* first = x->findChild<QLineEdit*>("sub1");
          return first && first->text() == "2";
        };
        break;
      case sidewindow::trace:
        xeq("A");
        follows = [&] { return shows(x, "4271"); };
        break;
      case sidewindow::xmem_file:
        digits("4271");
        xeq("SAVEX");
        follows = [&] { return shows(x, "4271"); };
        break;
      default:
        QFAIL("no row for this window");
    }
    QTRY_VERIFY2(follows(), qPrintable(showntexts(x).mid(0, 40).join(" | ")));
    if (!told.empty()) {
      qsizetype repaints = 0;
      for (auto& s : told) repaints += s->count();
      QVERIFY2(repaints > 0, "the table was never told to repaint");
    }
  }
};

QTEST_MAIN(TestWindowsFollow)
#include "test_windowsfollow.moc"

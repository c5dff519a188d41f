// Every side window of the list, reached as the engine, the menu and the
// Commands window reach it: by its value through the host, or by its
// opener's name.
#include <QApplication>
#include <QTest>

#include "base/host.h"
#include "tests/windows/winsupport.h"

using namespace zelvan;
using namespace zelvan::testing;

class TestSidewindows : public QObject {
  Q_OBJECT

  calcfixture* f = nullptr;

  // The open top-level windows whose title begins with `caption`.
  static int shownwith(const QString& caption) {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->windowTitle().startsWith(caption)) ++n;
    return n;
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

  void everyWindowOpensRefreshesAndClosesByItsValue() {
    for (const sidewindowinfo& i : sidewindowlist()) {
      const sidewindow w = i.window;
      const QString title = QString::fromLatin1(i.caption);
      QVERIFY2(haswindow(w), i.opener);
      QVERIFY2(!windowup(w), i.opener);
      // The engine asks through the host, as CLP or SIZE do.
      clearopenercalls();
      current_host().window(w, windowaction::open);
      QWidget* win = shownwindow(w);
      QVERIFY2(win && win->isVisible(), i.opener);
      QVERIFY2(win->windowTitle().startsWith(title), qPrintable(win->windowTitle()));
      QCOMPARE(openercalls(), std::vector<std::string>{i.opener});
      // Opened again: still one window.
      current_host().window(w, windowaction::open);
      QCOMPARE(shownwindow(w), win);
      QCOMPARE(shownwith(title), 1);
      current_host().window(w, windowaction::refresh);
      current_host().window(w, windowaction::front);
      QCOMPARE(shownwindow(w), win);
      current_host().window(w, windowaction::close);
      QTRY_VERIFY2(!windowup(w), i.opener);
      // Closed, it opens again: nothing still takes it for open.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      current_host().window(w, windowaction::open);
      QVERIFY2(windowup(w), i.opener);
      current_host().window(w, windowaction::close);
      QTRY_VERIFY2(!windowup(w), i.opener);
    }
  }

  void everyWindowOpensByItsOpenersName() {
    for (const sidewindowinfo& i : sidewindowlist()) {
      QVERIFY2(hasname(i.opener), i.opener);
      QVERIFY2(openbyname(i.opener), i.opener);
      QVERIFY2(shownwindow(i.window), i.opener);
      callwindow(i.window, windowaction::close);
      QTRY_VERIFY2(!shownwindow(i.window) || !shownwindow(i.window)->isVisible(), i.opener);
    }
    // Neither a window nor a command: nothing happens.
    QVERIFY(!hasname("keyupperlabels"));
    QVERIFY(!openbyname("keyupperlabels"));
    QVERIFY(!openbyname("KEYPRG"));
  }

  void theRedrawRefreshesTheWindowsThatFollowTheCalculator() {
    // A value stored behind the stack window's back shows there after the
    // next redraw, as the redraw handler refreshes it.
    callwindow(sidewindow::stack);
    QLineEdit* x = shownwindow(sidewindow::stack)->findChild<QLineEdit*>("x");
    QVERIFY(x);
    db::beginop();
    db::stack.go_first();
    db::stack.set("x", "42.5");
    db::commitop();
    QVERIFY(x->text().trimmed() != QStringLiteral("42.5"));
    db::beginop();
    current_host().redraw();
    db::commitop();
    QCOMPARE(x->text().trimmed(), QStringLiteral("42.5"));
  }
};

QTEST_MAIN(TestSidewindows)
#include "test_sidewindows.moc"

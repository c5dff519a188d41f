// The calculator window's timers, and the window while a program runs.
#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <sqlite3.h>

#include <functional>

#include "base/host.h"
#include "tests/windows/winsupport.h"

using namespace zelvan;
using namespace zelvan::testing;

namespace {

QAction* menuentry(calcwin& w, const QString& sub, const QString& name) {
  for (QAction* a : w.menu()->actions())
    if (a->text() == sub && a->menu())
      for (QAction* b : a->menu()->actions())
        if (b->text() == name) return b;
  return nullptr;
}

// Another instance on the same folder writes X into the shared stack store.
void otherinstancewritesx(const std::string& folder, const std::string& value) {
  store other("stack");
  std::string err;
  QVERIFY(other.open(folder + "/dat/stack.41c", false, err));
  other.go_first();
  other.set("x", value);
  QVERIFY(other.flush(err));
  other.close();
}

// Stands for a running program: runs until Escape, letting the window
// paint, as the program runner does between its steps.
int g_steps = 0;
bool g_stopped = false;
// What a program shows with AVIEW.
void aview(const char* text) {
  db::stack.go_first();
  db::stack.set("alpha", text);
  callroutine(routine_id::view_alpha);
  showdisplay();
}
void longrun() {
  g_steps = 0;
  g_stopped = false;
  aview("RUNNING");
  current_host().run_progress();
  while (g_steps < 20000) {
    ++g_steps;
    if (current_host().escape_pressed()) {
      g_stopped = true;
      break;
    }
    current_host().pause_ns(200000);
  }
}

}  // namespace

class TestCalcwinTimers : public QObject {
  Q_OBJECT

  calcfixture* f = nullptr;

 private slots:
  void init() {
    f = new calcfixture;
    QVERIFY(f->open());
  }
  void cleanup() {
    delete f;
    f = nullptr;
  }

  // The refresh from other instances runs in every instance, whatever the
  // order they started in; the other timers wait for their functions.
  void onlyTheRefreshRunsAtOpening() {
    QVERIFY(f->platform().timer_running(timerid::refresh));
    QCOMPARE(f->platform().timer_interval(timerid::refresh), 1000);
    for (timerid t : {timerid::clock, timerid::stopwatch, timerid::getkey})
      QVERIFY(!f->platform().timer_running(t));
  }

  // The instance that started first follows a second one: B keys 100
  // ENTER, A shows it and computes with what it shows. A tick with
  // nothing changed redraws nothing.
  void theFirstInstanceFollowsALaterOne() {
    f->clicks({63, 63, 63, 41});  // 555 ENTER in A
    int redraws = 0;
    auto redraw = f->platform().onredraw;
    f->platform().onredraw = [&] {
      ++redraws;
      redraw();
    };
    f->platform().tick(timerid::refresh);
    redraws = 0;
    f->platform().tick(timerid::refresh);
    f->platform().tick(timerid::refresh);
    QCOMPARE(redraws, 0);
    {
      driven b(std::string(ZELVAN_BUILD_DIR) + "/zelvan", f->folder.str());
      b.send("key 72\nkey 82\nkey 82\nkey 41\n");
      QCOMPARE(b.ask("display"), std::string("display: 100.0000"));
      QTRY_VERIFY_WITH_TIMEOUT(f->display().startsWith("100"), 3000);
      QVERIFY(redraws > 0);
      QCOMPARE(b.finish(), 0);
    }
    f->platform().onredraw = redraw;
    f->click(61);  // +: what A shows is what it adds
    QVERIFY2(f->display().startsWith("200"), qPrintable(f->display()));
  }

  void enableAndDisableRefresh() {
    QAction* on = menuentry(f->win(), "From other calculator instances", "Enable refresh");
    QAction* off = menuentry(f->win(), "From other calculator instances", "Disable refresh");
    QVERIFY(on && off);
    on->trigger();
    QVERIFY(f->platform().timer_running(timerid::refresh));
    QCOMPARE(f->platform().timer_interval(timerid::refresh), 1000);
    off->trigger();
    QVERIFY(!f->platform().timer_running(timerid::refresh));
  }

  void refreshShowsAValueWrittenByAnotherInstance() {
    menuentry(f->win(), "From other calculator instances", "Enable refresh")->trigger();
    QVERIFY(!f->display().startsWith("42"));
    otherinstancewritesx(f->folder.str(), "42");
    f->platform().tick(timerid::refresh);
    QVERIFY2(f->display().startsWith("42"), qPrintable(f->display()));
    QCOMPARE(f->x(), std::string("42"));
    // The real timer does the same within its second.
    otherinstancewritesx(f->folder.str(), "17");
    QTRY_VERIFY_WITH_TIMEOUT(f->display().startsWith("17"), 3000);
  }

  // An idle window with refresh on reads the stores once a second; it must
  // not write them (each commit would be a disk flush).
  void idleRefreshWritesNoStore() {
    menuentry(f->win(), "From other calculator instances", "Enable refresh")->trigger();
    f->click(72);  // 1 in X, in FIX with trailing zeros to trim
    f->click(41);
    f->platform().tick(timerid::refresh);
    std::vector<sqlite3*> dbs;
    auto versions = [&] {
      std::vector<long long> v;
      for (sqlite3* d : dbs) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(d, "PRAGMA data_version", -1, &st, nullptr);
        v.push_back(sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1);
        sqlite3_finalize(st);
      }
      return v;
    };
    for (const char* n : {"dat/stack.41c", "mem.41c", "template.41c", "dat/flags.41c", "dat/config.41c"}) {
      sqlite3* d = nullptr;
      QCOMPARE(sqlite3_open_v2(f->folder.file(n).c_str(), &d, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
      dbs.push_back(d);
    }
    auto before = versions();
    for (int i = 0; i < 3; ++i) f->platform().tick(timerid::refresh);
    auto after = versions();
    for (sqlite3* d : dbs) sqlite3_close(d);
    QVERIFY(before == after);
    // A write by another instance is still taken in.
    otherinstancewritesx(f->folder.str(), "42");
    f->platform().tick(timerid::refresh);
    QVERIFY2(f->display().startsWith("42"), qPrintable(f->display()));
  }

  void refreshLeavesANumberOrTextBeingTyped() {
    otherinstancewritesx(f->folder.str(), "42");
    f->clicks({72, 73});  // 1 2, still being keyed
    QCOMPARE(f->display(), QStringLiteral("12_"));
    f->platform().tick(timerid::refresh);
    QCOMPARE(f->display(), QStringLiteral("12_"));
    f->click(4);  // ALPHA, then a text being typed
    f->pctext(QStringLiteral("AB"));
    QCOMPARE(f->display(), QStringLiteral("AB_"));
    f->platform().tick(timerid::refresh);
    QCOMPARE(f->display(), QStringLiteral("AB_"));
    f->click(4);
  }

  // XEQ and ALPHA clicked, then a pause before the name is typed: the
  // refresh timer's tick (a real one, the stores having changed with the
  // ALPHA key) leaves the prompt on show, and the name typed after it goes
  // behind "XEQ " and runs. So does a PRGM-mode text step begun after a
  // tick, and ASN's prompt.
  void refreshLeavesAPromptOpenInAlphaMode() {
    QVERIFY(f->platform().timer_running(timerid::refresh));
    struct promptcase {
      const char* name;
      std::initializer_list<int> opening;
      QString before, typed;  // before: "" where the step number tells
    };
    for (const promptcase& c : {promptcase{"XEQ", {32, 4}, "XEQ _", "XEQ LONG_"},
                                promptcase{"ASN", {31, 32, 4}, "ASN _", "ASN LONG_"},
                                promptcase{"PRGM text step", {3, 4}, "", "01 LONG_"}}) {
      QTest::qWait(50);
      f->clicks(c.opening);
      // The prompt, or in program mode the program line.
      const QString before = f->display();
      if (!c.before.isEmpty()) QCOMPARE(before, c.before);
      // A second and a bit: the timer fires at least once.
      QTest::qWait(1300);
      QCOMPARE(f->display(), before);
      f->pctext(QStringLiteral("LONG"));
      QVERIFY2(f->display() == c.typed, c.name);
      f->click(4);
      if (std::string(c.name) == "ASN") f->click(11);
      if (std::string(c.name) == "PRGM text step") {
        QCOMPARE(f->display(), QStringLiteral("01 \"LONG\""));
        f->click(3);
      } else if (std::string(c.name) == "XEQ") {
        QCOMPARE(f->display(), QStringLiteral("NONEXISTENT"));
        f->click(44);
      }
    }
  }

  void refreshInAlphaModeShowsTheAlphaRegister() {
    store other("stack");
    std::string err;
    QVERIFY(other.open(f->folder.file("dat/stack.41c"), false, err));
    other.go_first();
    other.set("alpha", "HELLO");
    QVERIFY(other.flush(err));
    other.close();
    set_alpha_mode(true);
    db::select(db::registers);
    f->platform().tick(timerid::refresh);
    QCOMPARE(f->display(), QStringLiteral("HELLO"));
    set_alpha_mode(false);
  }

  void refreshLeavesTheCurrentStoreAsItWas() {
    db::select(db::registers);
    f->platform().tick(timerid::refresh);
    QCOMPARE(db::current(), &db::registers);
  }

  void clockAndStopwatchRunOnTheWindowTimers() {
    // Shifted ON: the clock display, once a second.
    f->click(31);
    f->click(1);
    QVERIFY(f->platform().timer_running(timerid::clock));
    QCOMPARE(f->platform().timer_interval(timerid::clock), 1000);
    f->platform().tick(timerid::clock);
    QVERIFY2(QRegularExpression("^( \\d|\\d\\d):\\d\\d:\\d\\d [AP]M$").match(f->display()).hasMatch(),
             qPrintable(f->display()));
    f->click(44);
    QVERIFY(!f->platform().timer_running(timerid::clock));
    // XEQ "SW", then R/S: the stopwatch ticks ten times a second.
    f->click(32);
    f->pc(Qt::Key_F5);
    f->pctext("SW");
    f->pc(Qt::Key_F5);
    QCOMPARE(f->display(), QStringLiteral("00:00:00.00"));
    f->click(84);
    QVERIFY(f->platform().timer_running(timerid::stopwatch));
    QCOMPARE(f->platform().timer_interval(timerid::stopwatch), 100);
    QTRY_VERIFY_WITH_TIMEOUT(f->display() != QStringLiteral("00:00:00.00"), 3000);
    QVERIFY2(QRegularExpression("^00:00:\\d\\d\\.\\d\\d$").match(f->display()).hasMatch(), qPrintable(f->display()));
    f->click(84);
    QVERIFY(!f->platform().timer_running(timerid::stopwatch));
    // Stopped, the stopwatch stays on show: the time held, and R/S starts
    // it again.
    const QString held = f->display();
    QVERIFY2(QRegularExpression("^00:00:\\d\\d\\.\\d\\d$").match(held).hasMatch(), qPrintable(held));
    QCoreApplication::processEvents();
    QCOMPARE(f->display(), held);
    f->click(84);
    QVERIFY(f->platform().timer_running(timerid::stopwatch));
    f->click(84);
    // Shifted ← leaves the stopwatch: R/S is R/S again.
    f->click(31);
    f->click(44);
    QVERIFY(!QRegularExpression("^00:00:").match(f->display()).hasMatch());
    f->click(84);
    QVERIFY(!f->platform().timer_running(timerid::stopwatch));
  }

  void getkeyFromTheKeyboardTimesOutToZero() {
    // 5 in X, then XEQ "GETKEY" typed in alpha mode.
    f->click(63);
    f->click(41);
    f->pctext("K");
    f->pc(Qt::Key_F5);
    f->pctext("GETKEY");
    f->pc(Qt::Key_F5);
    // Waiting for a key: a blank display and the wait timed; the timeout
    // ends the wait with 0 in X and the run-mode display back.
    QCOMPARE(f->display(), QString());
    QVERIFY(f->platform().timer_running(timerid::getkey));
    QCOMPARE(f->platform().timer_interval(timerid::getkey), 10000);
    f->platform().tick(timerid::getkey);
    QVERIFY(!f->platform().timer_running(timerid::getkey));
    QCOMPARE(f->x(), std::string("0"));
    db::stack.go_first();
    QCOMPARE(trim(db::stack.raw("y")).substr(0, 1), std::string("5"));
    QCOMPARE(f->display(), QStringLiteral("0.0000"));
  }

  void whileAProgramRunsOnlyEscapeIsServed() {
    keyspy spy;
    setkeyhandler(84, longrun);
    // While the run goes on: a click on a key, a typed digit, a Tab, a right
    // click for the menu, a timer tick; then Escape.
    QTimer::singleShot(30, [this] {
      QVERIFY(f->platform().busy());
      QCOMPARE(f->display(), QStringLiteral("RUNNING"));
      f->click(72);
      f->pctext("7");
      f->pc(Qt::Key_Tab, "\t");
      QTest::mousePress(&f->win(), Qt::RightButton, {}, QPoint(190, f->win().height() - 6));
      f->platform().tick(timerid::refresh);
      otherinstancewritesx(f->folder.str(), "99");
    });
    QTimer::singleShot(120, [this] {
      QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b");
      QApplication::sendEvent(f->win().displaybox(), &esc);
    });
    f->click(84);
    QVERIFY(g_stopped);
    QVERIFY(!f->platform().busy());
    QCOMPARE(spy.total(), 0);
    // The Tab was not served: turbo stays off.
    QVERIFY(!f->win().findChild<QWidget*>("turbo")->isVisible());
    QCOMPARE(f->win().windowTitle(), QStringLiteral("rizorod"));
    QVERIFY(!f->win().menu()->isVisible());
    // The tick waited for the run and came after it: the other instance's
    // X is read.
    QCOMPARE(f->x(), std::string("99"));
    // Escape outside a run does nothing at all.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b");
    QApplication::sendEvent(f->win().displaybox(), &esc);
    QCOMPARE(spy.total(), 0);
  }

  void aProgramLoopRunsUntilEscapeAndTheWindowKeepsPainting() {
    // LBL 11, GTO 11 keyed in program mode; RTN to its top; R/S.
    f->clicks({3, 31, 33, 72, 72, 31, 34, 72, 72, 3, 31, 43});
    bool running = false;
    QString during;
    QTimer::singleShot(150, [&] {
      running = f->platform().busy();
      during = f->display();
      // A digit clicked meanwhile is not served, now or later.
      f->click(63);
    });
    QTimer::singleShot(350, [this] {
      QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b");
      QApplication::sendEvent(f->win().displaybox(), &esc);
    });
    f->click(84);
    QVERIFY(running);
    // The running indicator, not the number.
    QVERIFY2(!during.isEmpty() && !during.startsWith("0.0000"), qPrintable(during));
    QVERIFY(!f->platform().busy());
    QCOMPARE(f->x(), std::string("0"));
    QCoreApplication::processEvents();
    QVERIFY2(!f->display().contains("5"), qPrintable(f->display()));
  }

  void rsAndOnStopARunningProgramAsEscapeDoes() {
    // LBL 11, GTO 11 keyed in program mode; RTN to its top.
    f->clicks({3, 31, 33, 72, 72, 31, 34, 72, 72, 3, 31, 43});
    struct stopper {
      const char* what;
      std::function<void(calcfixture&)> press;
    };
    const stopper stoppers[] = {
        {"R/S clicked", [](calcfixture& c) { c.click(84); }},
        {"ON clicked", [](calcfixture& c) { c.click(1); }},
        {"R/S from the PC keyboard (F7)", [](calcfixture& c) { c.pc(Qt::Key_F7); }},
        // As the window system delivers a click: to the calculator's
        // window first, through the application's event filter, before any
        // key picture sees it.
        {"R/S pressed through the window", [](calcfixture& c) {
           keypicture* k = c.win().key(84);
           QTest::mousePress(c.win().windowHandle(), Qt::LeftButton, {}, k->geometry().center());
           QTest::mouseRelease(c.win().windowHandle(), Qt::LeftButton, {}, k->geometry().center());
         }},
        {"ON pressed through the window", [](calcfixture& c) {
           keypicture* k = c.win().key(1);
           QTest::mousePress(c.win().windowHandle(), Qt::LeftButton, {}, k->geometry().center());
           QTest::mouseRelease(c.win().windowHandle(), Qt::LeftButton, {}, k->geometry().center());
         }},
    };
    for (const stopper& s : stoppers) {
      bool running = false;
      QTimer::singleShot(150, [&] {
        running = f->platform().busy();
        s.press(*f);
      });
      // Escape only after a second, so a stop before then is the key's.
      QTimer::singleShot(1500, [this] {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b");
        QApplication::sendEvent(f->win().displaybox(), &esc);
      });
      QElapsedTimer t;
      t.start();
      f->click(84);
      QVERIFY2(running, s.what);
      QVERIFY2(t.elapsed() < 1200, s.what);
      QVERIFY(!f->platform().busy());
      // The power stays on: ON during a run is a stop, not OFF.
      f->win().refresh();
      QVERIFY(f->win().key(1)->islit());
      QVERIFY2(!f->display().isEmpty(), s.what);
      QTest::qWait(1600);
    }
  }

  void closingDuringARunStopsItFirst() {
    keyspy spy;
    setkeyhandler(84, longrun);
    bool closed = false;
    QObject::connect(&f->win(), &calcwin::closed, [&] { closed = true; });
    QTimer::singleShot(40, [this, &closed] {
      f->win().close();
      // The run is still going: the window waits for it.
      QVERIFY(!closed);
      QVERIFY(f->win().isVisible());
    });
    f->click(84);
    QVERIFY(g_stopped);
    QVERIFY(g_steps < 20000);
    QVERIFY(closed);
    QVERIFY(!f->win().isVisible());
  }
};

QTEST_MAIN(TestCalcwinTimers)
#include "test_calcwin_timers.moc"

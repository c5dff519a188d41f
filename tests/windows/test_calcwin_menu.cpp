// The calculator window's popup menu, front buttons, speed window, About
// and Help, and where a second instance's window opens.
#include <memory>
#include <QAction>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "session/startup.h"
#include "tests/windows/winsupport.h"
#include "ui/turbowin.h"

using namespace zelvan;
using namespace zelvan::testing;

namespace {

// A menu as text: "-" for a separator, "Name>" for a submenu, "(Name)" for a
// disabled entry.
QStringList describe(QMenu* m) {
  // Entries are listed in menu order, with the text unchanged, including a tab and the shortcut
  // behind it. The ">" goes on before the parentheses, so a disabled submenu would read "(Name>)".
  QStringList out;
  for (QAction* a : m->actions()) {
    if (a->isSeparator()) { out << "-"; continue; }
    QString t = a->text();
    if (a->menu()) t += ">";
    if (!a->isEnabled()) t = "(" + t + ")";
    out << t;
  }
  return out;
}

// Walks one title per level and compares whole texts. For {"Configuration", "Printer", "Font"} it
// stops at "Configuration" and goes on inside it with {"Printer", "Font"}, so the "Printer" entry
// of the top level is not mistaken for it. The path must hold at least one title, since front() is
// read unchecked. The first entry with the right text decides: if it has no submenu while titles
// remain, the result is null.
QAction* find(QMenu* m, const QStringList& path) {
  for (QAction* a : m->actions()) {
    if (a->text() != path.front()) continue;
    if (path.size() == 1) return a;
    return a->menu() ? find(a->menu(), path.mid(1)) : nullptr;
  }
  return nullptr;
}

// Null means either that the path leads nowhere or that its entry has no submenu. describe() reads
// its argument unchecked, so a path passed on to it must name a real submenu.
QMenu* submenu(QMenu* m, const QStringList& path) {
  QAction* a = find(m, path);
  return a ? a->menu() : nullptr;
}

}  // namespace

// Each test, and each row of a data-driven one, gets a fixture and a started window of its own
// from init(). Several tests expect exactly one recorded opener call without clearing the record
// first, so it has to be empty when a test begins.
class TestCalcwinMenu : public QObject {
  Q_OBJECT

  calcfixture* f = nullptr;

  // Fires the entry's action directly, without showing the menu. QAction::trigger() does nothing
  // on a disabled action, so this works for enabled entries. A failed check here leaves this
  // helper, not the test that called it, which runs on to its own checks.
  void trigger(const QStringList& path) {
    QAction* a = find(f->win().menu(), path);
    QVERIFY2(a, qPrintable(path.join(" / ")));
    a->trigger();
  }

 private slots:
  void init() {
    // Assigned before the check, so that cleanup() has the fixture to delete even when the window
    // does not open.
    f = new calcfixture;
    QVERIFY(f->open());
  }
  void cleanup() {
    // Done here and not at the end of the tests, because a failed QVERIFY or QCOMPARE returns from
    // the test function at once.
    delete f;
    f = nullptr;
  }

  void rightClickOnTheBodyOpensTheMenuAtTheMouse() {
    QMenu* m = f->win().menu();
    QVERIFY(!m->isVisible());
    // The bare body below the keyboard.
    // High on the body, so the menu has room below the mouse.
    QPoint at(8, 20);
    // The menu has to open on the press, without waiting for a release. It must also open without
    // blocking: a menu run in its own event loop would hold up the test here until somebody chose
    // an entry.
    QTest::mousePress(&f->win(), Qt::RightButton, {}, at);
    QVERIFY(m->isVisible());
    QPoint global = f->win().mapToGlobal(at);
    // The distance is the sum of the horizontal and vertical offsets. A menu 10 right and 10 below
    // the mouse gives 20 and passes; 25 right and 20 below gives 45 and fails.
    QVERIFY2((m->pos() - global).manhattanLength() < 40,
             qPrintable(QStringLiteral("menu at %1,%2, mouse at %3,%4")
                            .arg(m->pos().x()).arg(m->pos().y()).arg(global.x()).arg(global.y())));
    m->hide();
  }

  void rightClickOnTheDisplayOrAKeyOpensNoMenu() {
    // Qt hands a mouse press that a widget ignores on to its parent, and a right press on the
    // window's body opens the menu. The test fails if the boxes or the key let theirs through.
    QTest::mousePress(f->win().displaybox(), Qt::RightButton, {}, QPoint(10, 10));
    QTest::mousePress(f->win().exponentbox(), Qt::RightButton, {}, QPoint(10, 10));
    QTest::mousePress(f->win().key(72), Qt::RightButton, {}, QPoint(10, 10));
    QVERIFY(!f->win().menu()->isVisible());
  }

  void theMenuHasEveryEntryAndTheSkinEntriesAreDisabled() {
    QMenu* m = f->win().menu();
    // The entries are brought up to date as the menu opens.
    QTest::mousePress(&f->win(), Qt::RightButton, {}, QPoint(190, f->win().height() - 6));
    // The whole list is compared in order, so an entry that is added, renamed, moved or disabled
    // has to be changed here too.
    QCOMPARE(describe(m), (QStringList{"Stack", "View extended stack", "Memory", "Program",
                                       QString::fromUtf8("Import program\xE2\x80\xA6"),
                                       QString::fromUtf8("Export program\xE2\x80\xA6"), "Flags",
                                       "Printer", "Plotter", "Last Print Session", "Assigned keys",
                                       "Trace", "Subroutines", "Extended memory", "-", "Configuration>",
                                       "Turbo", "From other calculator instances>", "Internals>", "-",
                                       "Experimental stack2d", "-", "Copy X\tCtrl+C", "Paste\tCtrl+V",
                                       "View>", "-", "Help", "About"}));
    QCOMPARE(describe(submenu(m, {"View"})),
             (QStringList{"Zoom in\tCtrl++", "Zoom out\tCtrl+-", "Actual size\tCtrl+0", "-", "50 %", "67 %",
                          "75 %", "90 %", "100 %", "110 %", "125 %", "150 %", "175 %", "200 %", "250 %",
                          "300 %"}));
    QCOMPARE(describe(submenu(m, {"Configuration"})),
             (QStringList{"Main", "Skin>", "Tones", "Display", "Printer>", "Program Colors", "-",
                          "Show/hide front buttons", "View/hide lowercase"}));
    // The parentheses mark the entry as disabled. Its parent stays enabled, which is why the list
    // above has "Skin>" without them.
    QCOMPARE(describe(submenu(m, {"Configuration", "Skin"})), (QStringList{"(Back picture or color)"}));
    QCOMPARE(describe(submenu(m, {"Configuration", "Printer"})),
             (QStringList{"Foreground Color", "Back Color", "Font", "Preview 3 columns"}));
    QCOMPARE(describe(submenu(m, {"From other calculator instances"})),
             (QStringList{"Enable refresh", "Disable refresh"}));
    QCOMPARE(describe(submenu(m, {"Internals"})), (QStringList{"Command", "Dictionary", "xtoa conversion"}));
    m->hide();
  }

  void menuEntriesOpenTheirWindowsByName_data() {
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QString>("opener");
    // Each row pairs a menu path with the name its opener is recorded under. Turbo, Help and About
    // are left out, as they have tests of their own below.
    const std::pair<QStringList, const char*> rows[] = {
        {{"Stack"}, "keystk"},
        {{"View extended stack"}, "keyest"},
        {{"Memory"}, "keymem"},
        {{"Program"}, "keyprg"},
        {{"Flags"}, "keyflg"},
        {{"Printer"}, "keypri"},
        {{"Plotter"}, "keyplot"},
        {{"Last Print Session"}, "keylpr"},
        {{"Assigned keys"}, "keyasi"},
        {{"Trace"}, "keytrace"},
        {{"Subroutines"}, "keysub"},
        {{"Extended memory"}, "keyextmem"},
        {{"Configuration", "Main"}, "keycfg"},
        {{"Configuration", "Tones"}, "keyton"},
        {{"Configuration", "Display"}, "keydisp"},
        {{"Configuration", "Program Colors"}, "keypco"},
        {{"Configuration", "Printer", "Foreground Color"}, "keypriforecolor"},
        {{"Configuration", "Printer", "Preview 3 columns"}, "keypreview3"},
        {{"Internals", "Command"}, "keycmd"},
        {{"Internals", "Dictionary"}, "showdictionary"},
        {{"Internals", "xtoa conversion"}, "keyxtoa"},
        {{"Experimental stack2d"}, "keystk2d"},
    };
    // The row is named after its path, as in "Configuration/Printer/Foreground Color", so a
    // failure tells which entry it was.
    for (auto& [p, o] : rows) QTest::newRow(qPrintable(p.join("/"))) << p << QString::fromLatin1(o);
  }
  void menuEntriesOpenTheirWindowsByName() {
    QFETCH(QStringList, path);
    QFETCH(QString, opener);
    trigger(path);
    // One call exactly: an entry that opened its window twice, or a second window with it, would
    // fail here.
    QCOMPARE(openercalls().size(), size_t(1));
    QCOMPARE(QString::fromStdString(openercalls().back()), opener);
  }

  void storesMadeCurrentForTheirWindows() {
    trigger({"Internals", "Dictionary"});
    // Addresses are compared, so it must be this very store and not one with equal contents. The
    // second entry starts with the dictionary current, so its check cannot pass on what the first
    // one left.
    QCOMPARE(db::current(), &db::function_dictionary);
    trigger({"Internals", "xtoa conversion"});
    QCOMPARE(db::current(), &db::character_table);
  }

  void windowsThatAreOpenAreNotOpenedAgain() {
    // Opened once from the menu, each is on screen; the entries again open
    // nothing more.
    trigger({"Extended memory"});
    trigger({"Experimental stack2d"});
    QVERIFY(windowup(sidewindow::xmem_file));
    QVERIFY(windowup(sidewindow::stack2d));
    QWidget* xmem = shownwindow(sidewindow::xmem_file);
    QWidget* stack2d = shownwindow(sidewindow::stack2d);
    // Forgets the two first openings, so that the empty record below speaks for the repeated
    // entries alone.
    clearopenercalls();
    trigger({"Extended memory"});
    trigger({"Experimental stack2d"});
    QVERIFY(openercalls().empty());
    // The same widgets as before: the windows were not closed and built anew either.
    QCOMPARE(shownwindow(sidewindow::xmem_file), xmem);
    QCOMPARE(shownwindow(sidewindow::stack2d), stack2d);
  }

  void anOpenerThatExistsIsCalled() {
    int opened = 0;
    // The handler counts open requests and lets other actions pass. It holds a reference to the
    // local counter, so it must not stay registered after this function returns.
    registerwindow(sidewindow::stack, [&](windowaction what) {
      if (what == windowaction::open) ++opened;
    });
    trigger({"Stack"});
    // The front buttons start hidden, so they are shown before one is clicked.
    f->win().switchfront();
    QTest::mouseClick(f->win().findChild<QPushButton*>("ks"), Qt::LeftButton);
    // Comes before the comparison, because a failing QCOMPARE returns at once and would leave the
    // handler registered with a reference to a dead variable. The two openings are the menu entry
    // and the front button.
    unregisterwindow(sidewindow::stack);
    QCOMPARE(opened, 2);
  }

  void frontButtonsAndTheXeqKeyOpenTheirWindows() {
    f->win().switchfront();
    const std::pair<const char*, const char*> clicks[] = {
        {"ks", "keystk"}, {"km", "keymem"}, {"kf", "keyflg"}, {"kp", "keyprg"},
        {"kpr", "keypri"}, {"klp", "keylpr"}, {"kt", "keyton"}, {"kc", "keycfg"},
        {"ka", "keyasi"}, {"KTR", "keytrace"}, {"ksr", "keysub"}};
    for (auto& [b, o] : clicks) {
      // Cleared for each button, so that the count of one belongs to this click.
      clearopenercalls();
      QTest::mouseClick(f->win().findChild<QPushButton*>(b), Qt::LeftButton);
      QCOMPARE(openercalls().size(), size_t(1));
      QCOMPARE(openercalls().back(), std::string(o));
    }
    const std::pair<const char*, const char*> right[] = {{"ks", "keyinternals"}, {"km", "keyreport"}, {"kf", "keydraw"}};
    for (auto& [b, o] : right) {
      clearopenercalls();
      // A press without a release is enough for the right button, unlike the full clicks above.
      QTest::mousePress(f->win().findChild<QPushButton*>(b), Qt::RightButton);
      QCOMPARE(openercalls().size(), size_t(1));
      QCOMPARE(openercalls().back(), std::string(o));
    }
    clearopenercalls();
    QTest::mousePress(f->win().findChild<QPushButton*>("kp"), Qt::RightButton);
    // This button has a window for the left button but none for the right.
    QVERIFY(openercalls().empty());
    QTest::mousePress(f->win().key(32), Qt::RightButton, {}, QPoint(5, 5));
    QCOMPARE(openercalls().size(), size_t(1));
    QCOMPARE(openercalls().back(), std::string("keycommands"));
  }

  void showHideFrontButtonsAndLowercaseHints() {
    // One entry does both: the first trigger shows the buttons, the second hides them again.
    trigger({"Configuration", "Show/hide front buttons"});
    QVERIFY(f->win().findChild<QPushButton*>("kc")->isVisible());
    QVERIFY(f->win().findChild<QPushButton*>("kfont")->isVisible());
    trigger({"Configuration", "Show/hide front buttons"});
    QVERIFY(!f->win().findChild<QPushButton*>("kc")->isVisible());

    // Each hint label with the code of the key it belongs to, against which its position is
    // measured.
    const std::pair<const char*, int> hints[] = {
        {"lowera", 11}, {"lowerb", 12}, {"lowerc", 13}, {"lowerd", 14}, {"lowere", 15}, {"fourcross", 23},
        {"minor", 24}, {"major", 25}, {"raise", 41}, {"currency", 43}, {"percentage", 22}, {"dot", 83}};
    trigger({"Configuration", "View/hide lowercase"});
    for (auto& [n, key] : hints) {
      QLabel* l = f->win().findChild<QLabel*>(n);
      QVERIFY2(l && l->isVisible(), n);
      // Beside its key, not over any other key.
      QRect k(f->win().key(key)->pos(), f->win().key(key)->size());
      // Measured from the key's bottom left corner to the middle of the hint. With the corner at
      // (50, 119) and the middle at (58, 128) the distance is 8 + 9 = 17, which passes.
      QVERIFY2((l->geometry().center() - k.bottomLeft()).manhattanLength() < 24, n);
      // The hint's own key is not left out of this loop, so a hint has to lie beside that one too.
      for (int c : keyspy::kcodes)
        QVERIFY2(!l->geometry().intersects(QRect(f->win().key(c)->pos(), f->win().key(c)->size())), n);
    }
    QCOMPARE(f->win().findChild<QLabel*>("minor")->text(), QStringLiteral("<"));
    trigger({"Configuration", "View/hide lowercase"});
    for (auto& h : hints) QVERIFY(!f->win().findChild<QLabel*>(h.first)->isVisible());
  }

  void theSpeedWindowSetsThePauseAfterGtoAndTheCaption_data() {
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("label");
    QTest::addColumn<qlonglong>("delay");
    QTest::addColumn<bool>("turbo");
    QTest::addColumn<QString>("caption");
    // From Normal to X 64 the pause is 4000000 divided by the factor, for example 4000000 / 16 =
    // 250000. Max is no further halving but a pause of 0. Normal alone leaves the turbo indicator
    // off and the caption plain.
    QTest::newRow("Normal") << 0 << "Normal" << 4000000LL << false << "zelvan";
    QTest::newRow("X 2") << 1 << "X 2" << 2000000LL << true << "zelvan (Turbo x 2)";
    QTest::newRow("X 4") << 2 << "X 4" << 1000000LL << true << "zelvan (Turbo x 4)";
    QTest::newRow("X 8") << 3 << "X 8" << 500000LL << true << "zelvan (Turbo x 8)";
    QTest::newRow("X 16") << 4 << "X 16" << 250000LL << true << "zelvan (Turbo x 16)";
    QTest::newRow("X 32") << 5 << "X 32" << 125000LL << true << "zelvan (Turbo x 32)";
    QTest::newRow("X 64") << 6 << "X 64" << 62500LL << true << "zelvan (Turbo x 64)";
    QTest::newRow("Max") << 7 << "Max" << 0LL << true << "zelvan (Turbo max)";
  }
  void theSpeedWindowSetsThePauseAfterGtoAndTheCaption() {
    QFETCH(int, choice);
    QFETCH(QString, label);
    QFETCH(qlonglong, delay);
    QFETCH(bool, turbo);
    QFETCH(QString, caption);
    trigger({"Turbo"});
    turbowin* t = f->win().speedwindow();
    QVERIFY(t && t->isVisible());
    QCOMPARE(t->windowTitle(), QStringLiteral("Turbo levels"));
    QVERIFY(windowup(sidewindow::turbo));
    QList<QRadioButton*> rb = t->findChildren<QRadioButton*>();
    QCOMPARE(rb.size(), 8);
    QCOMPARE(t->selected(), 0);
    auto* b = t->findChild<QRadioButton*>(QStringLiteral("speed%1").arg(choice));
    QCOMPARE(b->text(), label);
    // From another speed, so that every choice changes something: Max
    // before Normal, Normal before the others.
    QTest::mouseClick(t->findChild<QRadioButton*>(QStringLiteral("speed%1").arg(choice == 0 ? 7 : 0)), Qt::LeftButton);
    // This is the state after the preparing click. For Normal that click was Max, so the indicator
    // is on; for the other choices it was Normal, so it is off. That is the opposite of what the
    // row expects at the end.
    QCOMPARE(f->win().findChild<QWidget*>("turbo")->isVisible(), !turbo);
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(statenumber("gto_pause"), delay);
    QCOMPARE(f->win().windowTitle(), caption);
    QCOMPARE(f->win().findChild<QWidget*>("turbo")->isVisible(), turbo);
    // Nothing of it is written to the configuration.
    QCOMPARE(configvalue(cfg::gto_pause), std::string("4000000"));
    t->close();
    // A deferred deletion waits for the event loop, which a test function does not return to in
    // time. Sending it by hand destroys the closed window before the next check asks for it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!windowup(sidewindow::turbo));
    // Closed, the entry opens it again.
    trigger({"Turbo"});
    QVERIFY(windowup(sidewindow::turbo));
  }

  void theSpeedWindowOpensOnNormalWhateverTheSpeed() {
    trigger({"Turbo"});
    // A QPointer turns null when its window is destroyed. A plain pointer would keep the old
    // address, which a new window might happen to get, and the comparison below could then fail
    // wrongly.
    QPointer<turbowin> t = f->win().speedwindow();
    // Choice 3 is X 8, and 4000000 / 8 gives the 500000 checked next.
    t->choose(3);
    QCOMPARE(statenumber("gto_pause"), 500000LL);
    // Opening it again while it is open does nothing.
    trigger({"Turbo"});
    QCOMPARE(f->win().speedwindow(), t.data());
    t->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    trigger({"Turbo"});
    QVERIFY(f->win().speedwindow() && f->win().speedwindow() != t.data());
    // The new window marks Normal although X 8 is still in force. Marking it must not count as
    // choosing it, or the pause would jump back to 4000000.
    QCOMPARE(f->win().speedwindow()->selected(), 0);
    QCOMPARE(statenumber("gto_pause"), 500000LL);
    QCOMPARE(f->win().windowTitle(), QStringLiteral("zelvan (Turbo x 8)"));
  }

  void aboutShowsZelvanAndItsVersion() {
    trigger({"About"});
    QWidget* a = f->win().aboutwindow();
    QVERIFY(a && a->isVisible());
    QCOMPARE(a->findChild<QLabel*>("product")->text(), QStringLiteral("Zelvan"));
    // The label may hold more than the version. QStringLiteral needs a literal, so the macro has
    // to expand to a quoted string.
    QVERIFY(a->findChild<QLabel*>("version")->text().contains(QStringLiteral(ZELVAN_VERSION)));
  }

  void helpOpensTheHelpPageOfTheWorkingFolder() {
    trigger({"Help"});
    // The fixture's platform keeps a list of the documents it was asked to open, and the path is
    // checked there.
    QCOMPARE(f->platform().documents.size(), size_t(1));
    QString path = QString::fromStdString(f->platform().documents.back());
    QCOMPARE(path, QString::fromStdString(f->folder.str() + "/docs/HELP.htm"));
    QFile page(path);
    // The page is read from the working folder itself, so starting in a new folder has to put it
    // there.
    QVERIFY(page.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(page.readAll());
    // A real page for users: the keyboard, the modes, programming, the files.
    for (const char* w : {"<title>", "PRGM", "ALPHA", "USER", "XEQ", "GETKEY", "F1", "Tab", "template.41c",
                          "bmps", "Turbo", "Enable refresh"})
      QVERIFY2(text.contains(QString::fromLatin1(w)), w);
  }

  void aSecondInstanceOpensTenPixelsLowerAndRight() {
    // Read before the session is closed, while the window is sure to exist.
    QPoint first = f->win().pos();
    f->session.close();
    // Another instance runs on the folder: its lock is held.
    auto other = std::make_unique<instancelock>(f->folder.str());
    QVERIFY(other->held());
    QVERIFY(f->open());
    QCOMPARE(instances(), 2);
    QCOMPARE(f->win().pos(), first + QPoint(10, 10));
    // The lock is released between the two sessions, since the instances are counted anew at a
    // start. The window then returns to its first place, so the shift of ten pixels is not carried
    // over into later starts.
    f->session.close();
    other.reset();
    QVERIFY(f->open());
    QCOMPARE(instances(), 1);
    QCOMPARE(f->win().pos(), first);
  }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included here; without it the program would not link.
QTEST_MAIN(TestCalcwinMenu)
#include "test_calcwin_menu.moc"

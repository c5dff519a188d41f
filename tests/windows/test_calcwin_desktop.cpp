// What desktop users expect of the calculator window: blanks a whole
// character wide, zoom, the clipboard, a help window of its own, switches
// that show the modes, the refresh check mark and bare captions.
#include <memory>
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <unistd.h>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolButton>

#include "session/startup.h"
#include "operations/stack.h"
#include "tests/windows/winsupport.h"
#include "ui/zoom.h"

using namespace zelvan;
using namespace zelvan::testing;

namespace {

QAction* entry(QMenu* m, const QStringList& path) {
  for (QAction* a : m->actions()) {
    if (a->text().section(QLatin1Char('\t'), 0, 0) != path.front()) continue;
    if (path.size() == 1) return a;
    return a->menu() ? entry(a->menu(), path.mid(1)) : nullptr;
  }
  return nullptr;
}

// The right edge of the ink in a picture of the display box: the last column
// with a pixel much darker than the box's background.
int inkright(const QImage& img) {
  // Inside the box's border.
  const QColor bg = img.pixelColor(img.width() - 8, img.height() / 2);
  for (int x = img.width() - 5; x >= 4; --x)
    for (int y = 4; y < img.height() - 4; ++y)
      if (qGray(img.pixel(x, y)) < qGray(bg.rgb()) - 60) return x;
  return -1;
}

bool sameimage(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return false;
  QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
  int off = 0;
  for (int j = 0; j < x.height(); ++j)
    for (int i = 0; i < x.width(); ++i) {
      QRgb p = x.pixel(i, j), q = y.pixel(i, j);
      if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 12) ++off;
    }
  return off <= x.width() * x.height() / 200;
}

}  // namespace

class TestCalcwinDesktop : public QObject {
  Q_OBJECT

  calcfixture* f = nullptr;

  QImage displayshot() {
    f->win().refresh();
    return f->win().displaybox()->grab().toImage();
  }
  // The alpha register shown as ALPHA shows it when switched on: typed
  // on the PC keyboard (a space is the keyed blank), ALPHA off and on
  // again so that no cursor follows it.
  QImage alphashot(const QString& text) {
    f->pc(Qt::Key_F5);
    f->pctext(text);
    f->pc(Qt::Key_F5);
    f->pc(Qt::Key_F5);
    QImage shot = displayshot();
    f->pc(Qt::Key_F5);
    return shot;
  }
  void ctrl(Qt::Key k, Qt::KeyboardModifiers extra = {}) { f->pc(k, QString(), Qt::ControlModifier | extra); }

 private slots:
  void init() {
    f = new calcfixture;
    QVERIFY(f->open());
  }
  void cleanup() {
    delete f;
    f = nullptr;
  }

  // --- the display -----------------------------------------------------

  void everyCharacterCellIsAsWideWithOrWithoutBlanks() {
    const int aaa = inkright(alphashot("AAA"));
    const int aa = inkright(alphashot("AA"));
    QVERIFY(aa > 0 && aaa > aa);
    const int cell = aaa - aa;
    // The keyed blank (the calculator's no-break space) takes a cell; the
    // plain blank of a message does too (below).
    QCOMPARE(f->display(), QStringLiteral("0.0000"));
    const int w = inkright(alphashot("A A"));
    QVERIFY2(std::abs(w - aaa) <= 1, qPrintable(QStringLiteral("%1 against %2").arg(w).arg(aaa)));
    // Two blanks are two cells, and a message keeps its blank.
    QVERIFY(std::abs(inkright(alphashot("A  A")) - (aaa + cell)) <= 1);
    const int x = inkright(alphashot("DATAXERROR"));
    f->clicks({82, 12});  // 0 1/X
    QCOMPARE(f->display(), QStringLiteral("DATA ERROR"));
    QVERIFY(std::abs(inkright(displayshot()) - x) <= 1);
    // The calculator's text is unchanged: blanks are blanks.
    QCOMPARE(f->display(), QStringLiteral("DATA ERROR"));
  }

  // --- zoom --------------------------------------------------------------

  void zoomStepsScaleTheWholeWindowAndAreRemembered() {
    calcwin& w = f->win();
    QCOMPARE(w.zoom(), 100);
    const QSize body = w.size();
    const QRect key84 = w.key(84)->geometry(), disp = w.displaybox()->geometry();
    ctrl(Qt::Key_Plus, Qt::ShiftModifier);
    QCOMPARE(w.zoom(), 110);
    ctrl(Qt::Key_Plus);
    QCOMPARE(w.zoom(), 125);
    QCOMPARE(w.size(), zoomrect(QRect(QPoint(), body), 125).size());
    QCOMPARE(w.key(84)->geometry(), zoomrect(key84, 125));
    QCOMPARE(w.displaybox()->geometry(), zoomrect(disp, 125));
    QCOMPARE(configvalue(kzoomrecord), std::string("125"));
    // The keys still work at any zoom, and the chords typed nothing.
    QCOMPARE(f->x(), std::string("0"));
    f->click(72);
    QVERIFY(f->display().startsWith("1"));
    ctrl(Qt::Key_0);
    QCOMPARE(w.zoom(), 100);
    QCOMPARE(w.size(), body);
    for (int i = 0; i < 8; ++i) ctrl(Qt::Key_Minus);
    QCOMPARE(w.zoom(), 50);
    QCOMPARE(w.size(), zoomrect(QRect(QPoint(), body), 50).size());
    // The View menu does the same, and its check marks follow.
    entry(w.menu(), {"View", "90 %"})->trigger();
    QCOMPARE(w.zoom(), 90);
    QVERIFY(entry(w.menu(), {"View", "90 %"})->isChecked());
    QVERIFY(!entry(w.menu(), {"View", "50 %"})->isChecked());
    entry(w.menu(), {"View", "Zoom in"})->trigger();
    QCOMPARE(w.zoom(), 100);
    entry(w.menu(), {"View", "Zoom out"})->trigger();
    QCOMPARE(w.zoom(), 90);
    // The next start opens at the remembered step.
    f->session.close();
    QVERIFY(f->open());
    QCOMPARE(f->win().zoom(), 90);
    QCOMPARE(f->win().size(), zoomrect(QRect(QPoint(), body), 90).size());
  }

  void theWindowNeverOpensLargerThanTheScreen() {
    // This screen is 800 pixels high: 200 % does not fit, 100 % does.
    const QSize avail = QGuiApplication::primaryScreen()->availableGeometry().size();
    // 200 % remembered from a session on a larger screen.
    f->platform().operation([] {
      db::beginop();
      setconfigvalue(kzoomrecord, "200");
      db::commitop();
    });
    f->session.close();
    QVERIFY(f->open());
    const int z = f->win().zoom();
    QVERIFY2(z < 200, qPrintable(QString::number(z)));
    QVERIFY(f->win().height() <= avail.height() && f->win().width() <= avail.width());
    QCOMPARE(z, nextzoom(z, 0));
    QVERIFY(zoomrect(QRect(0, 0, 380, 700), nextzoom(z, +1)).height() + 40 > avail.height());
    // The choice of the start does not overwrite what the user chose.
    QCOMPARE(configvalue(kzoomrecord), std::string("200"));
  }

  // A zoom step that would not fit the screen is refused with a message;
  // one that fits but pushes the window off the screen moves it back.
  void zoomNeverGrowsPastTheScreen() {
    calcwin& w = f->win();
    const QRect avail = w.screen()->availableGeometry();
    QCOMPARE(w.zoom(), 100);
    int last = 100;
    f->platform().messages.clear();
    for (int i = 0; i < 12; ++i) {
      ctrl(Qt::Key_Plus);
      QVERIFY(w.frameGeometry().height() <= avail.height() && w.frameGeometry().width() <= avail.width());
      if (w.zoom() == last) break;
      last = w.zoom();
    }
    QVERIFY(last < 300);
    QCOMPARE(f->platform().messages.size(), size_t(1));
    QVERIFY2(QString::fromStdString(f->platform().messages[0]).contains("does not fit"),
             f->platform().messages[0].c_str());
    QCOMPARE(configvalue(kzoomrecord), std::to_string(last));
    // The menu entry of a step too large is refused the same way.
    entry(w.menu(), {"View", "200 %"})->trigger();
    QCOMPARE(w.zoom(), last);
    QVERIFY(!entry(w.menu(), {"View", "200 %"})->isChecked());
    QCOMPARE(f->platform().messages.size(), size_t(2));
    // Moved to the lower right corner, a step that fits brings it back.
    ctrl(Qt::Key_Minus);
    QVERIFY(w.zoom() < last);
    w.move(avail.right() - w.width() / 2, avail.bottom() - w.height() / 2);
    ctrl(Qt::Key_Plus);
    QCOMPARE(w.zoom(), last);
    QVERIFY(avail.contains(w.frameGeometry()));
  }

  void theFitChoosesTheLargestStepThatFits_data() {
    QTest::addColumn<int>("wanted");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("chosen");
    QTest::newRow("fits as wanted") << 150 << QSize(1920, 1200) << 150;
    QTest::newRow("300 on a 1200 screen") << 300 << QSize(1920, 1200) << 150;
    QTest::newRow("200 on 1440, just") << 200 << QSize(2560, 1440) << 200;
    QTest::newRow("200 on 1400") << 200 << QSize(2560, 1400) << 175;
    QTest::newRow("100 on 768") << 100 << QSize(1366, 768) << 100;
    QTest::newRow("100 on 720") << 100 << QSize(1280, 720) << 90;
    QTest::newRow("100 on 600") << 100 << QSize(1024, 600) << 75;
    QTest::newRow("narrow") << 300 << QSize(600, 3000) << 150;
    QTest::newRow("nothing fits") << 100 << QSize(100, 100) << 50;
    QTest::newRow("small wanted stays") << 67 << QSize(3000, 3000) << 67;
  }
  void theFitChoosesTheLargestStepThatFits() {
    QFETCH(int, wanted);
    QFETCH(QSize, screen);
    QFETCH(int, chosen);
    QCOMPARE(fitzoom(wanted, QSize(380, 700), QSize(16, 40), screen), chosen);
  }

  void recordValuesAndSteps() {
    QCOMPARE(zoomofrecord("150"), 150);
    QCOMPARE(zoomofrecord(" 75 "), 75);
    for (const char* bad : {"", "0", "120", "abc", "-50", "1000", "1e2"}) QCOMPARE(zoomofrecord(bad), 100);
    QCOMPARE(nextzoom(300, +1), 300);
    QCOMPARE(nextzoom(50, -1), 50);
    QCOMPARE(nextzoom(120, +1), 125);
    QCOMPARE(nextzoom(120, -1), 110);
  }

  void aboveOneHundredPercentTheDoubleSizePicturesAreShown() {
    QDir bmps(QString::fromStdString(f->folder.file("bmps")));
    keypicture* k = f->win().key(11);
    QVERIFY(sameimage(k->grab().toImage(), QImage(bmps.filePath("tecla11.bmp"))));
    f->win().setzoom(200, false);  // as a start on a larger screen would
    QImage two(bmps.filePath("tecla11@2x.bmp"));
    QCOMPARE(k->size(), two.size());
    QVERIFY(sameimage(k->grab().toImage(), two));
    // The body too.
    // The body too: a strip of bare body at the bottom.
    QImage back(bmps.filePath("back41@2x.bmp"));
    QCOMPARE(f->win().size(), back.size());
    QImage strip = f->win().grab(QRect(0, back.height() - 30, back.width(), 30)).toImage();
    QVERIFY(sameimage(strip, back.copy(0, back.height() - 30, back.width(), 30)));
  }

  // --- the clipboard -----------------------------------------------------

  void ctrlCCopiesXAsShownAndComputesNothing() {
    f->pctext("2");
    f->pc(Qt::Key_Return, "\r");
    QGuiApplication::clipboard()->clear();
    ctrl(Qt::Key_C);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("2.0000"));
    QCOMPARE(f->x(), std::string("2"));  // not the square root
    set_stack_text(stack_register::x, "0.00001234");
    entry(f->win().menu(), {"Copy X"})->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1.2340E-05"));
  }

  void ctrlVPastesANumberIntoX() {
    f->pctext("5");
    f->pc(Qt::Key_Return, "\r");
    QGuiApplication::clipboard()->setText(QStringLiteral("  +1,234.5\n"));
    ctrl(Qt::Key_V);
    QCOMPARE(f->x(), std::string("1234.5"));
    QCOMPARE(trim(db::stack.raw("y")), std::string("5"));
    QCOMPARE(f->display(), QStringLiteral("1,234.5000").remove(','));
    // Lift enabled after it: a second paste pushes the first up.
    QGuiApplication::clipboard()->setText(QStringLiteral("\u22122"));
    entry(f->win().menu(), {"Paste"})->trigger();
    QCOMPARE(f->x(), std::string("-2"));
    QCOMPARE(trim(db::stack.raw("y")), std::string("1234.5"));
  }

  void ctrlVWithTextThatIsNoNumberShowsDataError() {
    f->pctext("7");
    f->pc(Qt::Key_Return, "\r");
    QGuiApplication::clipboard()->setText(QStringLiteral("seven"));
    ctrl(Qt::Key_V);
    QCOMPARE(f->display(), QStringLiteral("DATA ERROR"));
    QCOMPARE(f->x(), std::string("7"));
    QCOMPARE(trim(db::stack.raw("y")), std::string("7"));
    // The next key clears the message as after any error.
    f->pc(Qt::Key_Backspace);
    QVERIFY(f->display() != QStringLiteral("DATA ERROR"));
  }

  void ctrlVInAlphaModeAppendsToAlpha() {
    f->pc(Qt::Key_F5);  // ALPHA
    f->pctext("HI");
    QGuiApplication::clipboard()->setText(QStringLiteral(" there, \u00e9t\u00e9 \u2192 X"));
    const size_t told = f->platform().messages.size();
    ctrl(Qt::Key_V);
    db::stack.go_first();
    // Lower-case letters beyond a to e go in as capitals; the accented
    // letters and the arrow have no key and are named in a message.
    const std::string a = rtrim(db::stack.raw("alpha"));
    QVERIFY2(a == "HI\xA0" "THeRe,\xA0T\xA0\xA0X", a.c_str());
    // Fourteen characters: the display holds the last twelve.
    QCOMPARE(f->display(), QStringLiteral(" THeRe, T  X"));
    QCOMPARE(f->platform().messages.size(), told + 1);
    QVERIFY(QString::fromLatin1(f->platform().messages.back().c_str()).startsWith(QStringLiteral("Not pasted")));
  }

  void otherModifiersStillWorkThePlainKey() {
    keyspy spy;
    ctrl(Qt::Key_C);
    ctrl(Qt::Key_V);
    ctrl(Qt::Key_0);
    QCOMPARE(spy.total(), 0);
    // Alt and Ctrl+Shift with C, and Ctrl with other letters, are the keys.
    f->pc(Qt::Key_C, QString(), Qt::AltModifier);
    QCOMPARE(keyspy::presses[13], 1);
    f->pc(Qt::Key_C, QString(), Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(keyspy::presses[13], 2);
    f->pc(Qt::Key_A, QString(), Qt::ControlModifier);
    QCOMPARE(keyspy::presses[11], 1);
    f->pc(Qt::Key_0, QString(), Qt::AltModifier);
    QCOMPARE(keyspy::presses[82], 1);
    QCOMPARE(f->win().zoom(), 100);
  }

  // --- help ----------------------------------------------------------------

  void withNoBrowserHelpOpensInZelvansOwnWindowWithWorkingLinks() {
    QVERIFY(!f->win().helpwindow());
    entry(f->win().menu(), {"Help"})->trigger();
    QWidget* h = f->win().helpwindow();
    QVERIFY(h && h->isVisible());
    QCOMPARE(h->windowTitle(), QStringLiteral("Zelvan Help"));
    auto* b = h->findChild<QTextBrowser*>("helpbrowser");
    QVERIFY(b);
    QCOMPARE(b->source().toLocalFile(), QString::fromStdString(f->folder.str() + "/docs/HELP.htm"));
    QVERIFY(b->toPlainText().contains(QStringLiteral("ALPHA")));
    // A click on a link of the contents goes to its section.
    QTest::qWait(50);
    QTextCursor c = b->document()->find(QStringLiteral("PC keyboard"));
    QVERIFY(!c.isNull());
    QVERIFY(c.charFormat().isAnchor() || b->document()->find(QStringLiteral("PC keyboard"), c).charFormat().isAnchor());
    if (!c.charFormat().isAnchor()) c = b->document()->find(QStringLiteral("PC keyboard"), c);
    c.setPosition(c.selectionStart() + 1);
    QRect r = b->cursorRect(c);
    const int before = b->verticalScrollBar()->value();
    QTest::mouseClick(b->viewport(), Qt::LeftButton, {}, r.center());
    QTRY_VERIFY(b->verticalScrollBar()->value() > before);
    QCOMPARE(b->source().fragment(), QStringLiteral("pc"));
    auto* back = h->findChild<QToolButton*>("back");
    QVERIFY(back->isEnabled());
    QTest::mouseClick(back, Qt::LeftButton);
    QTRY_COMPARE(b->verticalScrollBar()->value(), before);
    // Asking again brings the same window forward.
    entry(f->win().menu(), {"Help"})->trigger();
    QCOMPARE(f->win().helpwindow(), h);
  }

  // --- switches, refresh, caption --------------------------------------------

  void theSwitchesShowTheModes() {
    calcwin& w = f->win();
    QVERIFY(w.key(1)->islit());
    for (int c : {2, 3, 4}) QVERIFY(!w.key(c)->islit());
    const QImage offlook = w.key(2)->grab().toImage();
    for (int c : {2, 3, 4}) {
      f->click(c);
      QVERIFY2(w.key(c)->islit(), qPrintable(QString::number(c)));
      f->click(c);
      QVERIFY(!w.key(c)->islit());
    }
    f->click(2);
    QVERIFY(!sameimage(w.key(2)->grab().toImage(), offlook));
    // Off: the ON switch goes over; USER stays where the mode is.
    f->click(1);
    // Off: the display is blank and keys do nothing until ON.
    QCOMPARE(f->display(), QString());
    f->click(72);
    QCOMPARE(f->display(), QString());
    QVERIFY(!w.key(1)->islit());
    QVERIFY(w.key(2)->islit());
    f->click(1);
    QVERIFY(w.key(1)->islit());
    // Modes switched by the keyboard show too.
    f->pc(Qt::Key_F5);
    QVERIFY(w.key(4)->islit());
  }

  void enableRefreshShowsWhetherRefreshIsOn() {
    QAction* on = f->win().refreshaction();
    QVERIFY(on && on->isCheckable());
    // On from the start.
    QVERIFY(on->isChecked());
    entry(f->win().menu(), {"From other calculator instances", "Disable refresh"})->trigger();
    QVERIFY(!on->isChecked());
    on->trigger();
    QVERIFY(on->isChecked());
    QVERIFY(f->platform().timer_running(timerid::refresh));
    // "Enable" again keeps it on.
    on->trigger();
    QVERIFY(on->isChecked());
    QVERIFY(f->platform().timer_running(timerid::refresh));
    entry(f->win().menu(), {"From other calculator instances", "Disable refresh"})->trigger();
    QVERIFY(!on->isChecked());
    QVERIFY(!f->platform().timer_running(timerid::refresh));
  }

  void refreshIsOnWhenAnotherInstanceSharesTheFolder() {
    f->session.close();
    // Another instance runs on the folder: its lock is held.
    auto other = std::make_unique<instancelock>(f->folder.str());
    QVERIFY(other->held());
    QVERIFY(f->open());
    QCOMPARE(instances(), 2);
    QVERIFY(f->platform().timer_running(timerid::refresh));
    QVERIFY(f->win().refreshaction()->isChecked());
    f->session.close();
    other.reset();
  }

  void captionsGetNothingAppended() {
    setupapplication();
    QCOMPARE(QGuiApplication::applicationDisplayName(), QString());
    QCOMPARE(f->win().windowTitle(), QStringLiteral("rizorod"));
    // The window system is given the caption as it stands.
    QTRY_COMPARE(f->win().windowHandle()->title(), QStringLiteral("rizorod"));
  }
};

// The zoom tests need a screen larger than the offscreen platform's
// 800 pixels: 1600 by 1200, where 150 % fits and 175 % does not.
int main(int argc, char** argv) {
  if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
    const QString conf = QDir::temp().filePath(QStringLiteral("zelvan-desktop-screen-%1.json").arg(getpid()));
    QFile f(conf);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      f.write(R"({"screens": [{"name": "big", "x": 0, "y": 0, "width": 1600, "height": 1200,
                  "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
      f.close();
      qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + conf).toUtf8());
    }
  }
  QApplication app(argc, argv);
  QTEST_DISABLE_KEYPAD_NAVIGATION
  TestCalcwinDesktop t;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&t, argc, argv);
}
#include "test_calcwin_desktop.moc"

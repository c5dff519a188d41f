// The windows that print, draw and sound, worked from the calculator
// window's menu and front buttons: the "Virtual Printer" with its print file
// and settings, "Last Print Session" and "Preview 3 columns"; the plotter's
// surface and "Save picture…"; the "Draw" grid; the "Tones" window; and
// what the sounds do without a file.
#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QMenu>

#include "state/commands.h"
#include "session/startup.h"
#include "operations/printer.h"
#include "operations/flags.h"
#include "state/programmemory.h"
#include "state/value.h"
#include "input/numentry.h"
#include "tests/windows/winsupport.h"
#include "ui/dialogs.h"
#include "ui/drawwin.h"
#include "ui/plotterwin.h"
#include "ui/printerwin.h"
#include "ui/storemodel.h"
#include "ui/toneswin.h"

using namespace zelvan;
using namespace zelvan::testing;

namespace {

QAction* find(QMenu* m, const QStringList& path) {
  for (QAction* a : m->actions()) {
    if (a->text() != path.front()) continue;
    if (path.size() == 1) return a;
    return a->menu() ? find(a->menu(), path.mid(1)) : nullptr;
  }
  return nullptr;
}

QString filetext(const std::string& path) {
  QFile f(QString::fromStdString(path));
  if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<missing>");
  return QString::fromUtf8(f.readAll());
}

QColor rgb(int c) { return QColor(c & 255, (c >> 8) & 255, (c >> 16) & 255); }

}  // namespace

class TestPeriphWindows : public QObject {
  Q_OBJECT

  calcfixture* f = nullptr;

  void trigger(const QStringList& path) {
    QAction* a = find(f->win().menu(), path);
    QVERIFY2(a, qPrintable(path.join(" / ")));
    a->trigger();
  }
  // One routine as a program step or XEQ runs it, with the stack set first
  // (T, Z, Y, X; fewer values set the lower registers).
  void run(routine_id r, std::initializer_list<const char*> stack = {}) {
    f->platform().operation([&] {
      db::beginop();
      const char* names[] = {"t", "z", "y", "x"};
      int skip = 4 - int(stack.size()), i = 0;
      for (const char* v : stack) {
        db::stack.set_in(1, db::stack.fieldindex(names[skip + i]), v);
        ++i;
      }
      // As XEQ does: a number being keyed goes into X first.
      end_number_entry();
      callroutine(r);
      // What the user then sees: X, or the message of a failure.
      showdisplay();
      db::commitop();
    });
    f->win().refresh();
  }
  // TONE n as the user keys it: XEQ "TONE", then the digit at its prompt.
  void tone(int n) {
    static const int digitkeys[10] = {82, 72, 73, 74, 62, 63, 64, 52, 53, 54};
    f->click(32);
    f->pc(Qt::Key_F5);
    f->pctext("TONE");
    f->pc(Qt::Key_F5);
    f->click(digitkeys[n]);
  }
  std::string stackx(const char* fld = "x") { return trim(db::stack.raw_in(1, db::stack.fieldindex(fld))); }

 private slots:
  void init() {
    f = new calcfixture;
    QVERIFY(f->open());
    dialogs::testing() = dialogs::script{};
    dialogs::testing().scripted = true;
  }
  void cleanup() {
    delete f;
    f = nullptr;
    dialogs::testing() = dialogs::script{};
  }

  // --- the printer ---------------------------------------------------------------

  void printerOpensFromTheMenuAndPrintsToWindowAndFile() {
    QVERIFY(!printerwindow());
    trigger({"Printer"});
    printerwin* w = printerwindow();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Virtual Printer"));
    QVERIFY(windowup(sidewindow::printer));
    QCOMPARE(filetext(print_file_path()), QString());
    f->clicks({72, 41, 73});  // 1 ENTER 2
    run(routine_id::print_stack);
    run(routine_id::advance_paper);
    QCOMPARE(w->lines(), (QStringList{"T= 0.0000", "Z= 0.0000", "Y= 1.0000", "X= 2.0000", ""}));
    QCOMPARE(filetext(print_file_path()), QStringLiteral("\r\nT= 0.0000\r\nZ= 0.0000\r\nY= 1.0000\r\nX= 2.0000\r\n"));
    // The newest line at the bottom: ink low on the paper, none at the top.
    run(routine_id::print_x);
    QImage img = w->grab().toImage();
    auto inked = [&](int y0, int y1) {
      for (int y = y0; y < y1; ++y)
        for (int x = 0; x < img.width(); ++x)
          if (img.pixelColor(x, y).lightness() < 100) return true;
      return false;
    };
    QVERIFY(inked(img.height() - 30, img.height()));
    QVERIFY(!inked(0, img.height() / 3));
    // "Printer" again: the same window, the same file.
    trigger({"Printer"});
    QCOMPARE(printerwindow(), w);
    QVERIFY(filetext(print_file_path()).endsWith("\r\n" + QString(18, ' ') + "2.0000"));
    // Closing stops printing; reopening starts an empty file and paper.
    w->close();
    QCoreApplication::processEvents();
    QVERIFY(!windowup(sidewindow::printer));
    QVERIFY(!printerwindow());
    run(routine_id::print_x);
    QVERIFY(filetext(print_file_path()).endsWith("\r\n" + QString(18, ' ') + "2.0000"));
    // Printing with no printer is no failure: X stays on show.
    QCOMPARE(f->display(), QStringLiteral("2.0000"));
    trigger({"Printer"});
    QVERIFY(printerwindow());
    QVERIFY(printerwindow()->lines().isEmpty());
    QCOMPARE(filetext(print_file_path()), QString());
  }

  // Dot columns, special characters and plots are drawn as dots on the
  // paper, their text form kept as the window's lines. ZELVAN_SHOT_DIR set:
  // the paper is saved there as printer-plot.png to be looked at.
  void printerDrawsDotGraphics() {
    trigger({"Printer"});
    printerwin* w = printerwindow();
    QVERIFY(w);
    w->resize(320, 560);
    f->platform().operation([&] {
      db::beginop();
      replaceprogram({"LBL \"F\"", "RAD", "SIN", "RTN"});
      const char* block[] = {"-1", "1", "0", "0", "6.3", "0.3"};
      for (int i = 0; i < 6; ++i) set_register_value(10 + i, 0, value::decode(block[i]));
      db::stack.set_in(1, db::stack.fieldindex("alpha"), "F");
      db::commitop();
    });
    run(routine_id::print_plot_from_registers, {"10"});
    QVERIFY(!stateflag("operation_failed"));
    // The name, the scale, the axis rule and 22 points, x = 0 to 6.3.
    QCOMPARE(w->lines().size(), 25);
    QCOMPARE(w->lines()[1], QStringLiteral("-1.0000           1.0000"));
    // A solid bar, two blank columns, another, then a hollow box.
    run(routine_id::accumulate_column, {"127"});
    run(routine_id::skip_columns, {"2"});
    run(routine_id::accumulate_column, {"127"});
    run(routine_id::skip_characters, {"1"});
    // spec ENTER column BLDSPEC, seven times, leftmost column first.
    std::string spec = "0";
    for (const char* column : {"127", "65", "65", "65", "65", "65", "127"}) {
      run(routine_id::build_special_character, {spec.c_str(), column});
      spec = stackx();
    }
    QCOMPARE(spec, std::string("560802875597055"));
    run(routine_id::accumulate_special);
    run(routine_id::print_buffer_line);
    QCOMPARE(w->lines().back(), QStringLiteral("# #"));
    QImage img = w->grab().toImage();
    if (const char* dir = qgetenv("ZELVAN_SHOT_DIR").isEmpty() ? nullptr : getenv("ZELVAN_SHOT_DIR"))
      img.save(QString::fromLocal8Bit(dir) + "/printer-plot.png");
    // Ink across the width of the plot, not only where text would stand:
    // the points of the sine swing from the left quarter to the right one.
    auto inkedcolumns = [&](int y0, int y1) {
      int left = img.width(), right = -1;
      for (int y = y0; y < y1; ++y)
        for (int x = 0; x < img.width(); ++x)
          if (img.pixelColor(x, y).lightness() < 100) {
            left = std::min(left, x);
            right = std::max(right, x);
          }
      return std::pair{left, right};
    };
    auto [left, right] = inkedcolumns(0, img.height() - 40);
    QVERIFY2(right - left > img.width() / 2, qPrintable(QString("ink from %1 to %2").arg(left).arg(right)));
    QVERIFY(inkedcolumns(img.height() - 30, img.height()).second >= 0);
  }

  void printerSettingsChangeColoursAndFontOnlyWhileOpen() {
    trigger({"Configuration", "Printer", "Back Color"});
    trigger({"Configuration", "Printer", "Font"});
    QVERIFY2(dialogs::testing().asked.empty(), "nothing is asked while the printer is closed");
    trigger({"Printer"});
    printerwin* w = printerwindow();
    dialogs::testing().colors = {0x203040, 255};
    trigger({"Configuration", "Printer", "Back Color"});
    trigger({"Configuration", "Printer", "Foreground Color"});
    QCOMPARE(w->backcolor(), 0x203040);
    QCOMPARE(w->forecolor(), 255);
    QCOMPARE(w->grab().toImage().pixelColor(2, 2), rgb(0x203040));
    // Cancelled choosers change nothing.
    trigger({"Configuration", "Printer", "Back Color"});
    QCOMPARE(w->backcolor(), 0x203040);
    dialogs::testing().fonts = {dialogs::fontchoice{"DejaVu Serif", 15, "BI"}};
    trigger({"Configuration", "Printer", "Font"});
    QCOMPARE(w->paperfont().family(), QStringLiteral("DejaVu Serif"));
    QCOMPARE(w->paperfont().pointSize(), 15);
    QVERIFY(w->paperfont().bold() && w->paperfont().italic());
    trigger({"Configuration", "Printer", "Font"});
    QCOMPARE(w->paperfont().pointSize(), 15);
  }

  void lastPrintSessionOnlyWhileThePrinterIsClosed() {
    trigger({"Printer"});
    trigger({"Last Print Session"});
    QVERIFY(f->platform().documents.empty());
    printerwindow()->close();
    QCoreApplication::processEvents();
    trigger({"Last Print Session"});
    QCOMPARE(f->platform().documents.size(), size_t(1));
    QCOMPARE(f->platform().documents[0], print_file_path());
  }

  void previewThreeColumnsCopiesAndStartsReport3() {
    f->platform().startprograms = false;
    f->platform().programdir = ZELVAN_BUILD_DIR;
    trigger({"Configuration", "Printer", "Preview 3 columns"});
    const std::string copy = working_path("report3.41c");
    QCOMPARE(f->platform().programs.size(), size_t(1));
    QCOMPARE(f->platform().programs[0], "report3 " + copy);
    QVERIFY(QFileInfo::exists(QString::fromStdString(copy)));
    QVERIFY(f->platform().messages.empty());
    // Where report3 is missing the user is told so.
    f->platform().programdir = "/nonexistent";
    trigger({"Configuration", "Printer", "Preview 3 columns"});
    QCOMPARE(f->platform().messages.size(), size_t(1));
  }

  // The paper's colour and font entries: disabled while the printer is
  // closed; with it open their dialogs answer the user, Escape included,
  // although the menu entry's operation waits for them.
  void printerDialogsAnswerWhileTheEntryRuns() {
    QMenu* printer = f->win().menu()->findChild<QMenu*>("printer");
    QVERIFY(printer);
    auto entryof = [&](const char* text) {
      for (QAction* a : printer->actions())
        if (a->text() == QLatin1String(text)) return a;
      return static_cast<QAction*>(nullptr);
    };
    emit printer->aboutToShow();
    for (const char* e : {"Foreground Color", "Back Color", "Font"}) QVERIFY2(!entryof(e)->isEnabled(), e);
    QVERIFY(entryof("Preview 3 columns")->isEnabled());
    trigger({"Printer"});
    emit printer->aboutToShow();
    for (const char* e : {"Foreground Color", "Back Color", "Font"}) QVERIFY2(entryof(e)->isEnabled(), e);
    // The real dialogs this time.
    dialogs::testing() = dialogs::script{};
    for (const char* e : {"Foreground Color", "Back Color", "Font"}) {
      bool answered = false, forced = false;
      // Escape typed into the dialog as the user types it.
      QTimer esc, guard;
      esc.setSingleShot(true);
      guard.setSingleShot(true);
      QObject::connect(&esc, &QTimer::timeout, [&] {
        QWidget* d = QApplication::activeModalWidget();
        if (!d) return;
        QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Escape);
        answered = true;
      });
      // A dialog that swallowed the Escape is closed after a while, so the
      // test fails instead of hanging.
      QObject::connect(&guard, &QTimer::timeout, [&] {
        if (QWidget* d = QApplication::activeModalWidget()) {
          forced = true;
          d->close();
        }
      });
      esc.start(300);
      guard.start(3000);
      const int before = printerwindow()->forecolor() + printerwindow()->backcolor();
      entryof(e)->trigger();
      guard.stop();
      QVERIFY2(answered && !forced, e);
      QVERIFY2(!QApplication::activeModalWidget(), e);
      QCOMPARE(printerwindow()->forecolor() + printerwindow()->backcolor(), before);
    }
  }

  // --- the plotter ---------------------------------------------------------------

  void plotterDrawsWithThePenAndKeepsIt() {
    trigger({"Plotter"});
    plotterwin* w = plotterwindow();
    QVERIFY(w);
    QVERIFY(windowup(sidewindow::plotter));
    plotsurface* s = w->surface();
    run(routine_id::set_pen_rgb, {"255", "0", "0"});
    run(routine_id::plot_dot, {"10", "10"});
    run(routine_id::set_pen_colour, {"0", "0", "0", "255"});
    run(routine_id::plot_dot, {"20", "20"});
    QCOMPARE(s->picture().pixelColor(10, 10), QColor(255, 0, 0));
    QCOMPARE(s->picture().pixelColor(20, 20), s->picture().pixelColor(10, 10));
    QCOMPARE(s->picture().pixelColor(15, 15), QColor(Qt::white));
    // What is drawn is on screen and stays there when the window is redrawn.
    run(routine_id::set_pen_rgb, {"0", "0", "255"});
    run(routine_id::set_pen_width, {"5"});
    run(routine_id::plot_line, {"100", "50", "300", "50"});
    run(routine_id::plot_box, {"100", "100", "200", "150"});
    w->hide();
    w->show();
    QImage shown = s->grab().toImage();
    QCOMPARE(shown.pixelColor(200, 50), QColor(0, 0, 255));
    QCOMPARE(shown.pixelColor(100, 125), QColor(0, 0, 255));
    QCOMPARE(shown.pixelColor(150, 125), QColor(Qt::white));
    QCOMPARE(shown.pixelColor(10, 10), QColor(255, 0, 0));
    // CLEAR, and a background colour, start a clean sheet.
    run(routine_id::set_back_rgb, {"0", "128", "0"});
    QCOMPARE(s->picture().pixelColor(200, 50), QColor(0, 128, 0));
    run(routine_id::set_back_colour, {"16777215"});
    run(routine_id::clear_plot);
    QCOMPARE(s->picture().pixelColor(10, 10), QColor(Qt::white));
    // Text in the pen colour at its top left corner.
    f->platform().operation([] {
      db::beginop();
      db::stack.set_in(1, db::stack.fieldindex("alpha"), "WWWW");
      db::commitop();
    });
    run(routine_id::set_font_size, {"30"});
    run(routine_id::plot_text, {"300", "300"});
    int ink = 0;
    for (int y = 300; y < 345; ++y)
      for (int x = 300; x < 420; ++x) ink += s->picture().pixelColor(x, y).blue() > 200 && s->picture().pixelColor(x, y).red() < 100;
    QVERIFY2(ink > 100, qPrintable(QString::number(ink)));
    QCOMPARE(s->picture().pixelColor(310, 295), QColor(Qt::white));
  }

  void plotterClosedDrawsNothingAndReopensClean() {
    run(routine_id::plot_dot, {"10", "10"});
    // No plotter is no failure: X stays on show.
    QCOMPARE(f->display(), QStringLiteral("10.0000"));
    trigger({"Plotter"});
    run(routine_id::plot_dot, {"10", "10"});
    QCOMPARE(plotterwindow()->surface()->picture().pixelColor(10, 10), QColor(Qt::black));
    plotterwindow()->close();
    QCoreApplication::processEvents();
    QVERIFY(!windowup(sidewindow::plotter));
    QVERIFY(!plotterwindow());
    trigger({"Plotter"});
    QCOMPARE(plotterwindow()->surface()->picture().pixelColor(10, 10), QColor(Qt::white));
  }

  void savePictureWritesAPng() {
    trigger({"Plotter"});
    plotterwin* w = plotterwindow();
    run(routine_id::set_pen_rgb, {"255", "0", "0"});
    run(routine_id::plot_dot, {"10", "10"});
    QString base = QString::fromStdString(f->folder.file("figure"));
    dialogs::testing().files = {base};
    QAction* save = w->findChild<QAction*>("savepicture");
    QVERIFY(save);
    QCOMPARE(save->text(), QStringLiteral("Save picture…"));
    save->trigger();
    QImage back(base + ".png");
    QVERIFY(!back.isNull());
    QCOMPARE(back.size(), QSize(plotsurface::kwidth, plotsurface::kheight));
    QCOMPARE(back.pixelColor(10, 10), QColor(255, 0, 0));
    // A place that cannot be written: a message, nothing left behind.
    dialogs::testing().files = {QStringLiteral("/nonexistent/dir/x.png")};
    save->trigger();
    QCOMPARE(dialogs::testing().shown.size(), size_t(1));
    // Cancelled: nothing.
    save->trigger();
    QCOMPARE(dialogs::testing().shown.size(), size_t(1));
  }

  // --- the draw grid -------------------------------------------------------------

  void drawGridFromTheFlagsButton() {
    QPushButton* kf = f->win().findChild<QPushButton*>("kf");
    QVERIFY(kf);
    f->win().switchfront();
    QTest::mousePress(kf, Qt::RightButton);
    drawwin* w = drawwindow();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Draw"));
    QVERIFY(windowup(sidewindow::draw));
    auto cellcolour = [&](int n) { return w->grab().toImage().pixelColor(w->cellrect(n).center()); };
    for (int n : {1, 5, 100}) QCOMPARE(cellcolour(n), drawwin::offcolour());
    run(routine_id::set_draw_cell, {"5", "1"});
    QCOMPARE(cellcolour(5), QColor(0, 0, 255));
    QCOMPARE(cellcolour(4), QColor(212, 208, 200));
    QCOMPARE(cellcolour(6), QColor(212, 208, 200));
    run(routine_id::read_draw_cell, {"8", "5"});
    QCOMPARE(stackx(), std::string("1"));
    QCOMPARE(stackx("y"), std::string("5"));
    run(routine_id::set_draw_cell, {"5", "2"});
    QCOMPARE(cellcolour(5), drawwin::offcolour());
    run(routine_id::set_draw_cell, {"100", "1"});
    QCOMPARE(cellcolour(100), drawwin::oncolour());
    // All the cells fit the window.
    QVERIFY(w->rect().contains(w->cellrect(100)));
    w->close();
    QCoreApplication::processEvents();
    QVERIFY(!windowup(sidewindow::draw));
    run(routine_id::read_draw_cell, {"100"});
    QCOMPARE(stackx(), std::string("0"));
  }

  // --- tones -----------------------------------------------------------------------

  void tonesWindowEditsTheStore() {
    trigger({"Configuration", "Tones"});
    toneswin* w = toneswindow();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Tones"));
    QVERIFY(windowup(sidewindow::tones));
    storemodel* m = w->model();
    QCOMPARE(m->rowCount(), 10);
    QCOMPARE(m->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Number"));
    QCOMPARE(m->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("File"));
    QCOMPARE(m->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Delay"));
    QCOMPARE(m->data(m->index(3, 1), Qt::DisplayRole).toString(), QStringLiteral("sounds/tone3.wav"));
    QVERIFY(m->setData(m->index(3, 1), QStringLiteral("sounds/mine.wav"), Qt::EditRole));
    QCOMPARE(trim(db::tones.raw_in(4, db::tones.fieldindex("file"))), std::string("sounds/mine.wav"));
    QVERIFY(m->setData(m->index(3, 2), QStringLiteral("500"), Qt::EditRole));
    QCOMPARE(db::tones.number_in(4, db::tones.fieldindex("delay")), 500.0);
    QVERIFY(!m->setData(m->index(3, 2), QStringLiteral("soon"), Qt::EditRole));
    QVERIFY(!m->setData(m->index(3, 0), QStringLiteral("-2"), Qt::EditRole));
    QCOMPARE(db::tones.number_in(4, db::tones.fieldindex("number")), 3.0);

    QTest::mouseClick(w->findChild<QPushButton*>("insertlast"), Qt::LeftButton);
    QCOMPARE(m->rowCount(), 11);
    QCOMPARE(m->data(m->index(10, 0), Qt::DisplayRole).toString(), QStringLiteral("10"));
    QCOMPARE(m->data(m->index(10, 2), Qt::DisplayRole).toString(), QStringLiteral("0"));
    QTest::mouseClick(w->findChild<QPushButton*>("deletelast"), Qt::LeftButton);
    QTest::mouseClick(w->findChild<QPushButton*>("deletelast"), Qt::LeftButton);
    QCOMPARE(m->rowCount(), 9);
    QTest::mouseClick(w->findChild<QPushButton*>("insertlast"), Qt::LeftButton);
    QCOMPARE(m->data(m->index(9, 0), Qt::DisplayRole).toString(), QStringLiteral("9"));

    // "Go": tone n, or the last one when there is no such tone.
    auto* box = w->findChild<QLineEdit*>("mgototone");
    box->setText("3");
    QTest::mouseClick(w->findChild<QPushButton*>("go"), Qt::LeftButton);
    QCOMPARE(w->grid()->currentIndex().row(), 3);
    QCOMPARE(db::tones.record_number(), 4);
    box->setText("77");
    QTest::mouseClick(w->findChild<QPushButton*>("go"), Qt::LeftButton);
    QCOMPARE(w->grid()->currentIndex().row(), 9);

    // The grid's height: 10 pixels at a time, not below 20.
    const int h = w->grid()->height();
    QTest::mouseClick(w->findChild<QPushButton*>("taller"), Qt::LeftButton);
    QCOMPARE(w->grid()->height(), h + 10);
    w->grid()->setFixedHeight(30);
    QTest::mouseClick(w->findChild<QPushButton*>("shorter"), Qt::LeftButton);
    QCOMPARE(w->grid()->height(), 20);
    QTest::mouseClick(w->findChild<QPushButton*>("shorter"), Qt::LeftButton);
    QCOMPARE(w->grid()->height(), 20);

    // Opening again brings the same window; closing clears the flag.
    trigger({"Configuration", "Tones"});
    QCOMPARE(toneswindow(), w);
    w->close();
    QCoreApplication::processEvents();
    QVERIFY(!windowup(sidewindow::tones));
    // Closed, the entry opens it again, its Go box on the tone last asked.
    trigger({"Configuration", "Tones"});
    QVERIFY(windowup(sidewindow::tones));
    QCOMPARE(toneswindow()->findChild<QLineEdit*>("mgototone")->text(), QStringLiteral("77"));
  }

  void soundsPlayOnlyFromFilesThatExist() {
    auto& played = f->platform().played;
    played.clear();
    run(routine_id::sound_beep);
    QCOMPARE(played.size(), size_t(1));
    QVERIFY(QString::fromStdString(played[0]).endsWith("beep.wav x3"));
    f->platform().operation([] {
      db::beginop();
      db::tones.set_in(3, db::tones.fieldindex("file"), "sounds/none.wav");
      db::commitop();
    });
    tone(2);
    QCOMPARE(played.size(), size_t(1));
    QVERIFY(f->platform().messages.empty());
    // A missing sound file is no failure: X stays on show.
    QCOMPARE(f->display(), QStringLiteral("0.0000"));
    tone(7);
    QCOMPARE(played.size(), size_t(2));
    QVERIFY(QString::fromStdString(played[1]).endsWith("tone7.wav x1"));
    f->platform().operation([] {
      db::beginop();
      clearflag(26);
      db::commitop();
    });
    run(routine_id::sound_beep);
    tone(7);
    QCOMPARE(played.size(), size_t(2));
  }
};

QTEST_MAIN(TestPeriphWindows)
#include "test_periph_windows.moc"

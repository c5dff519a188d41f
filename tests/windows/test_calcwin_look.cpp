// The calculator window's pictures and display font: what a new working
// folder gets, what the user may replace, and what stands in for a picture
// or a font that is missing or broken.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QTest>

#include <functional>

#include "operations/flags.h"
#include "tests/windows/winsupport.h"

using namespace zelvan;
using namespace zelvan::testing;

namespace {

// Writes configuration record n of a folder's store directly, as a user
// editing the configuration before a start would.
bool setrecord(const std::string& folder, int n, const std::string& value) {
  store c("config");
  std::string err;
  if (!c.open(folder + "/dat/config.41c", false, err)) return false;
  c.go(n);
  c.set("value", value);
  bool ok = c.flush(err);
  c.close();
  return ok;
}

QColor centrecolour(QWidget* w) {
  QImage img = w->grab().toImage();
  return img.pixelColor(img.width() / 2, img.height() / 2);
}

}  // namespace

class TestCalcwinLook : public QObject {
  Q_OBJECT

  calcfixture* f = nullptr;

  // A first start makes the folder; the test changes it; a second start.
  void restart(const std::function<void()>& change) {
    f->session.close();
    change();
    QVERIFY(f->open());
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

  void aNewFolderGetsEveryPictureAtBothScales() {
    QDir bmps(QString::fromStdString(f->folder.file("bmps")));
    QStringList names = {"back41", "add", "teclaon", "teclauser", "teclaprgm", "teclaalpha"};
    for (int r = 1; r <= 8; ++r)
      for (int c = 1; c <= (r <= 3 ? 5 : 4); ++c) names << QStringLiteral("tecla%1%2").arg(r).arg(c);
    QCOMPARE(names.size(), 41);
    for (const QString& n : names) {
      QImage one(bmps.filePath(n + ".bmp")), two(bmps.filePath(n + "@2x.bmp"));
      QVERIFY2(!one.isNull(), qPrintable(n));
      QCOMPARE(two.size(), one.size() * 2);
    }
    QVERIFY(QFileInfo::exists(bmps.filePath("layout.txt")));
    // The keys sit where the layout puts them.
    QFile layout(bmps.filePath("layout.txt"));
    QVERIFY(layout.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(layout.readAll());
    QVERIFY(text.contains(QStringLiteral("tecla84.bmp %1 %2 ").arg(f->win().key(84)->x()).arg(f->win().key(84)->y())));
    QCOMPARE(f->win().size(), QImage(bmps.filePath("back41.bmp")).size());
  }

  void picturesInTheFolderAreTheOnesShownAndNeverOverwritten() {
    QString add = QString::fromStdString(f->folder.file("bmps/add.bmp"));
    QString layoutfile = QString::fromStdString(f->folder.file("bmps/layout.txt"));
    restart([&] {
      // The user's own turbo indicator, and ENTER moved by the layout.
      QImage mine(56, 16, QImage::Format_RGB32);
      mine.fill(QColor(255, 0, 0));
      QVERIFY(mine.save(add, "BMP"));
      QFile::remove(QString::fromStdString(f->folder.file("bmps/add@2x.bmp")));
      QFile l(layoutfile);
      QVERIFY(l.open(QIODevice::ReadOnly));
      QString t = QString::fromUtf8(l.readAll());
      l.close();
      QStringList lines = t.split('\n');
      for (QString& line : lines)
        if (line.startsWith("tecla41.bmp ")) {
          QStringList w = line.split(' ');
          w[2] = QString::number(w[2].toInt() + 5);
          line = w.join(' ');
        }
      QVERIFY(l.open(QIODevice::WriteOnly | QIODevice::Truncate));
      l.write(lines.join('\n').toUtf8());
    });
    QCOMPARE(QImage(add).pixelColor(3, 3), QColor(255, 0, 0));
    f->pc(Qt::Key_Tab, "\t");  // turbo on, as the user switches it
    f->win().refresh();
    QWidget* ind = f->win().findChild<QWidget*>("turbo");
    QVERIFY(ind->isVisible());
    QCOMPARE(centrecolour(ind), QColor(255, 0, 0));
    QRect enter(f->win().key(41)->pos(), f->win().key(41)->size());
    QCOMPARE(enter.top(), f->win().key(42)->y() + 5);
    f->pc(Qt::Key_Tab, "\t");
    QVERIFY(!ind->isVisible());
  }

  void brokenOrMissingPicturesFallBackToTheProgramsOwn() {
    restart([&] {
      QFile broken(QString::fromStdString(f->folder.file("bmps/tecla11.bmp")));
      QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
      broken.write("not a picture");
      broken.close();
      QFile::remove(QString::fromStdString(f->folder.file("bmps/tecla11@2x.bmp")));
      QFile::remove(QString::fromStdString(f->folder.file("bmps/back41.bmp")));
      QFile::remove(QString::fromStdString(f->folder.file("bmps/back41@2x.bmp")));
      QFile layout(QString::fromStdString(f->folder.file("bmps/layout.txt")));
      QVERIFY(layout.open(QIODevice::WriteOnly | QIODevice::Truncate));
      layout.write("tecla11.bmp twelve 3 4 5\n");
    });
    // The missing pictures come back; the broken one stays as the user left it.
    QVERIFY(QFileInfo::exists(QString::fromStdString(f->folder.file("bmps/back41.bmp"))));
    QFile broken(QString::fromStdString(f->folder.file("bmps/tecla11.bmp")));
    QVERIFY(broken.open(QIODevice::ReadOnly));
    QCOMPARE(broken.readAll(), QByteArray("not a picture"));
    // The key is drawn from the program's own picture, in the program's own
    // layout, and still works.
    QWidget* k = f->win().key(11);
    QVERIFY(k->width() > 20 && k->height() > 20);
    QColor c = centrecolour(k);
    QVERIFY2(c.lightness() < 120, qPrintable(c.name()));
    keyspy spy;
    f->click(11);
    QCOMPARE(keyspy::presses[11], 1);
  }

  void theDisplayFontComesFromTheConfiguration_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("bold");
    QTest::addColumn<bool>("found");      // the family is used as asked
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("isbold");
    QTest::newRow("the 14-segment font") << "DSEG14 Classic" << "20" << "NO" << true << 20 << false;
    QTest::newRow("bold as written") << "DSEG14 Classic" << "18" << "YES" << true << 18 << true;
    QTest::newRow("yes in small letters is not bold here") << "DSEG14 Classic" << "18" << "yes" << true << 18 << false;
    QTest::newRow("a font the system lacks") << "No Such Font 4711" << "16" << "NO" << false << 16 << false;
    QTest::newRow("no font named") << "" << "20" << "NO" << false << 20 << false;
    QTest::newRow("a size that is no number") << "DSEG14 Classic" << "big" << "NO" << true << 20 << false;
  }
  void theDisplayFontComesFromTheConfiguration() {
    QFETCH(QString, name);
    QFETCH(QString, size);
    QFETCH(QString, bold);
    QFETCH(bool, found);
    QFETCH(int, points);
    QFETCH(bool, isbold);
    if (found) {
      // The program carries the font when its build machine had it.
      displayfont(name, 10, false);
      if (!QFontDatabase::hasFamily(name)) QSKIP("the 14-segment font is neither installed nor built in");
    }
    restart([&] {
      QVERIFY(setrecord(f->folder.str(), 27, name.toStdString()));
      QVERIFY(setrecord(f->folder.str(), 28, size.toStdString()));
      QVERIFY(setrecord(f->folder.str(), 29, bold.toStdString()));
    });
    // The font as the display box was given it (before any shrinking of a
    // long text), on the exponent box too.
    f->clicks({72, 43, 72});  // 1 EEX 1: text in both boxes
    f->win().refresh();
    QCOMPARE(f->win().exponentbox()->text(), QStringLiteral("01"));
    for (QLabel* box : {f->win().displaybox(), f->win().exponentbox()}) {
      QFont font = box->font();
      if (box == f->win().displaybox()) {
        // The configured size, or the largest below it at which the box
        // holds twelve cells.
        QVERIFY(font.pointSize() <= points);
        const int room = box->contentsRect().width() - 2;
        QVERIFY(QFontMetrics(font).horizontalAdvance(QString(12, QLatin1Char('8'))) <= room);
        if (font.pointSize() < points) {
          QFont larger = font;
          larger.setPointSize(font.pointSize() + 1);
          QVERIFY(QFontMetrics(larger).horizontalAdvance(QString(12, QLatin1Char('8'))) > room);
        }
      } else {
        QCOMPARE(font.pointSize(), points);
      }
      QCOMPARE(font.bold(), isbold);
      if (found) {
        QCOMPARE(QFontInfo(font).family(), name);
      } else {
        // A monospaced stand-in, never the missing family.
        QFontMetrics m(font);
        QCOMPARE(m.horizontalAdvance("i"), m.horizontalAdvance("W"));
        QVERIFY(QFontInfo(font).family() != name || name.isEmpty());
      }
    }
    // Bold follows the record as written; the style the Display window
    // shows (and the font chooser starts from) reads it in any case.
    callwindow(sidewindow::display);
    QWidget* settings = shownwindow(sidewindow::display);
    QVERIFY(settings);
    QLineEdit* style = settings->findChild<QLineEdit*>("mfontstyle");
    QVERIFY(style);
    QCOMPARE(style->text(), bold.toUpper().startsWith("YES") ? QStringLiteral("B") : QStringLiteral("N"));
  }

  // The display holds the HP-41's twelve cells in one font: twelve typed
  // characters, the register they make, the right end of a longer entry and
  // of a 24-character AVIEW are all drawn at the display's own size, which
  // holds twelve of its digit cells.
  void aLongTextScrollsInTheDisplaysOwnFont() {
    QLabel* d = f->win().displaybox();
    const int full = d->font().pointSize();
    // Measured, and as drawn: no ink of the text in the last columns
    // inside the border, where a text cut off by the box would end.
    auto fits = [d] {
      if (QFontMetrics(d->font()).horizontalAdvance(d->text()) > d->contentsRect().width()) return false;
      const QImage img = d->grab().toImage();
      for (int x = img.width() - 4; x < img.width() - 1; ++x)
        for (int y = 3; y < img.height() - 3; ++y)
          if (qGray(img.pixel(x, y)) < 60) return false;
      return true;
    };
    QVERIFY(QFontMetrics(d->font()).horizontalAdvance(QString(12, QLatin1Char('8'))) <= d->contentsRect().width());
    f->pc(Qt::Key_F5);
    f->pctext("WWWWWWWWWWWW");
    QCOMPARE(f->display(), QStringLiteral("WWWWWWWWWWW_"));
    QCOMPARE(d->font().pointSize(), full);
    QVERIFY(fits());
    f->pc(Qt::Key_F5);
    f->pc(Qt::Key_F5);
    QCOMPARE(f->display(), QStringLiteral("WWWWWWWWWWWW"));
    QCOMPARE(d->font().pointSize(), full);
    QVERIFY(fits());
    f->pctext("ABCDEFGHIJKLMNOPQRSTUVWX");
    QCOMPARE(f->display(), QStringLiteral("NOPQRSTUVWX_"));
    QCOMPARE(d->font().pointSize(), full);
    QVERIFY(fits());
    f->clicks({31, 84});
    QCOMPARE(f->display(), QStringLiteral("MNOPQRSTUVWX"));
    QCOMPARE(d->font().pointSize(), full);
    QVERIFY(fits());
    f->pc(Qt::Key_F5);
    // The widest numbers: ten digits, the sign and the point, in FIX 0 and
    // in SCI 9 beside the exponent box.
    f->clicks({31, 72, 82});
    for (const char* k : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"}) f->pctext(k);
    f->click(42);
    f->pc(Qt::Key_Return, "\r");
    QCOMPARE(f->display(), QStringLiteral("-1234567890."));
    QCOMPARE(d->font().pointSize(), full);
    QVERIFY(fits());
    f->clicks({31, 73, 54});
    QCOMPARE(f->display(), QStringLiteral("-1.234567890"));
    QCOMPARE(d->font().pointSize(), full);
    QVERIFY(fits());
  }

  void theKeyedBlankShowsAsABlank() {
    // The space typed in ALPHA is the keyed blank.
    f->pc(Qt::Key_F5);
    f->pctext("A B");
    QCOMPARE(f->display(), QStringLiteral("A B_"));
    // Drawn as the segment font draws a blank, not left out.
    const QString drawn = f->win().displaybox()->text();
    QCOMPARE(drawn.size(), 4);
    QVERIFY(drawn[1] == QLatin1Char(' ') || drawn[1] == QLatin1Char('!'));
  }

  void annunciatorsFollowTheState() {
    // Each annunciator follows its mode or flag, not a switch of its own.
    auto flag = [](int n) {
      return [n](bool on) {
        db::beginop();
        if (on) setflag(n);
        else clearflag(n);
        db::commitop();
      };
    };
    struct row {
      const char* label;
      std::function<void(bool)> state;
    };
    const row rows[] = {{"shift", [this](bool on) {
                           // The shift key toggles it, as on the calculator.
                           if (f->win().findChild<QLabel*>("shift")->isVisible() != on) f->click(31);
                         }},
                        {"user", [](bool on) { set_user_mode(on); }},
                        {"prgm", [](bool on) { set_program_mode(on); }},
                        {"alpha", [](bool on) { set_alpha_mode(on); }},
                        {"flag0", flag(0)}, {"flag1", flag(1)}, {"flag2", flag(2)}, {"flag3", flag(3)}, {"flag4", flag(4)}};
    for (auto& r : rows) {
      QLabel* l = f->win().findChild<QLabel*>(r.label);
      r.state(true);
      f->win().refresh();
      QVERIFY2(l->isVisible(), r.label);
      // On the annunciator row, inside the display's width, clear of the others.
      // (Record 78 puts the row at 78; the boxes are where records 74 to
      // 80 put them.)
      QCOMPARE(l->y(), 78);
      QVERIFY(l->x() >= f->win().displaybox()->x() &&
              l->geometry().right() <= f->win().exponentbox()->geometry().right() + 1);
      for (auto& o : rows)
        if (o.label != r.label)
          QVERIFY2(!l->geometry().intersects(f->win().findChild<QLabel*>(o.label)->geometry()), o.label);
      r.state(false);
      f->win().refresh();
      QVERIFY(!l->isVisible());
    }
    QLabel* angle = f->win().findChild<QLabel*>("angle");
    for (const char* t : {"RAD", "GRAD"}) {
      set_angle_mode(std::string(t) == "RAD" ? angle_unit::rad : angle_unit::grad);
      f->win().refresh();
      QVERIFY(angle->isVisible());
      QCOMPARE(angle->text(), QString::fromLatin1(t));
    }
    set_angle_mode(angle_unit::deg);
    f->win().refresh();
    QVERIFY(!angle->isVisible());
    // Switched off, none shows, whatever the modes are.
    set_user_mode(true);
    flag(2)(true);
    f->click(1);  // the ON key switches it off
    f->win().refresh();
    for (auto& r : rows) QVERIFY2(!f->win().findChild<QLabel*>(r.label)->isVisible(), r.label);
    f->click(1);
    f->win().refresh();
    QVERIFY(f->win().findChild<QLabel*>("user")->isVisible());
    QVERIFY(f->win().findChild<QLabel*>("flag2")->isVisible());
    // The texts of the labels.
    const std::pair<const char*, const char*> texts[] = {{"shift", "SHIFT"}, {"user", "USER"}, {"prgm", "PRGM"},
                                                         {"alpha", "ALPHA"}, {"flag3", "3"}};
    for (auto& [n, t] : texts) QCOMPARE(f->win().findChild<QLabel*>(n)->text(), QString::fromLatin1(t));
  }

  void theExponentBoxShowsAndHidesWithTheState() {
    f->clicks({72, 43, 63, 42});  // 1 EEX 5 CHS
    f->win().refresh();
    QVERIFY(f->win().exponentbox()->isVisible());
    QCOMPARE(f->win().exponentbox()->text(), QStringLiteral("-05"));
    QLabel* e = f->win().exponentbox();
    QVERIFY(QFontMetrics(e->font()).horizontalAdvance(e->text()) <= e->contentsRect().width());
    // ALPHA going on hides it.
    f->pc(Qt::Key_F5);
    f->win().refresh();
    QVERIFY(!f->win().exponentbox()->isVisible());
  }
};

QTEST_MAIN(TestCalcwinLook)
#include "test_calcwin_look.moc"

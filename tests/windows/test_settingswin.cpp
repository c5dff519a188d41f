// The settings and internals windows: configuration grid and file, display
// settings applied to the calculator window, background pictures, the live
// entry state, the command window, the dictionary and the character table.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include "interchange/configfile.h"
#include "session/startup.h"
#include "tests/windows/winsupport.h"
#include "ui/dialogs.h"
#include "ui/settingswin.h"
#include "ui/storemodel.h"

using namespace zelvan;
using namespace zelvan::testing;

class TestSettingswin : public QObject {
  Q_OBJECT

  calcfixture* f = nullptr;

  QPushButton* buttonof(QWidget* w, const char* text) {
    for (auto* b : w->findChildren<QPushButton*>())
      if (b->text() == QString::fromUtf8(text)) return b;
    return nullptr;
  }
  // The colour the window shows in the display box, right of any text.
  QColor displayground() {
    QLabel* box = f->win().displaybox();
    QImage img = f->win().grab().toImage();
    return img.pixelColor(box->geometry().right() - 4, box->geometry().center().y());
  }
  // Whether the exponent box draws ink of this colour.
  bool exponentink(const QColor& c) {
    QImage img = f->win().exponentbox()->grab().toImage();
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        QColor p = img.pixelColor(x, y);
        if (std::abs(p.red() - c.red()) + std::abs(p.green() - c.green()) + std::abs(p.blue() - c.blue()) < 30) return true;
      }
    return false;
  }
  std::string configraw(int n) {
    return trim(db::config.raw_in(n, db::config.fieldindex("value")));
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

  void configurationGridEditsTheStoreAtOnce() {
    callwindow(sidewindow::config);
    configwin* w = configwindow();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Configuration"));
    QVERIFY(windowup(sidewindow::config));
    storemodel* m = w->grid()->model();
    QCOMPARE(m->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Value"));
    QCOMPARE(m->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Comment"));
    QCOMPARE(m->data(m->index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("FIX"));
    // Record 8 of the configuration, edited in the grid, is on disk at once:
    // a second connection to the file reads it.
    QVERIFY(m->setData(m->index(7, 0), QStringLiteral("1234"), Qt::EditRole));
    QCOMPARE(configraw(8), std::string("1234"));
    zelvan::store other("config");
    std::string err;
    QVERIFY2(other.open(working_path("dat/config.41c"), false, err), err.c_str());
    other.go(8);
    QCOMPARE(other.text("value"), std::string("1234"));

    // Go puts the grid on the record asked for.
    w->gobox()->setText(QStringLiteral("30"));
    w->go();
    QCOMPARE(w->grid()->view()->currentIndex().row(), 29);

    // The size buttons: never below 30 pixels.
    QSize before = w->grid()->gridsize();
    buttonof(w->grid(), "v")->click();
    QCOMPARE(w->grid()->gridsize().height(), before.height() + 10);
    for (int i = 0; i < 100; ++i) buttonof(w->grid(), "<")->click();
    QVERIFY(w->grid()->gridsize().width() >= 20);
    QVERIFY(w->grid()->gridsize().width() < 30);

    w->close();
    QTRY_VERIFY(!windowup(sidewindow::config));
    // Opened again, the Go box holds the record last asked for.
    callwindow(sidewindow::config);
    QVERIFY(windowup(sidewindow::config));
    QCOMPARE(configwindow()->gobox()->text(), QStringLiteral("30"));
  }

  void configurationFileRoundTrip() {
    callwindow(sidewindow::config);
    configwin* w = configwindow();
    QVERIFY(w);
    const int records = db::config.record_count();
    QString file = QString::fromStdString(working_path("Saved.CFG"));
    dialogs::testing().files.push_back(file);
    w->save();
    QCOMPARE(dialogs::testing().shown.size(), size_t(1));
    QCOMPARE(dialogs::testing().shown.back(), file.toLower() + " saved");
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QByteArray first = saved.readLine();
    QCOMPARE(first, QByteArray("FIX display format at start: FIX, SCI or ENG\r\n"));
    saved.close();

    // Change two values, then load the file back: the store is as saved and
    // the window closes.
    db::beginop();
    setconfigvalue(cfg::display_format, "SCI");
    setconfigvalue(cfg::display_chars, "7");
    db::commitop();
    dialogs::testing().files.push_back(file);
    w->load();
    QCOMPARE(configraw(1), std::string("FIX"));
    QCOMPARE(configraw(25), std::string("12"));
    QCOMPARE(db::config.record_count(), records);
    db::config.go(2);
    QCOMPARE(db::config.text("comment"), std::string("display digits at start, 0 to 9 (FIX, SCI and ENG write it)"));
    QTRY_VERIFY(!configwindow());
  }

  void configurationLoadLeavesTheStoreWhenTheFileIsBad() {
    callwindow(sidewindow::config);
    QString file = QString::fromStdString(working_path("bad.cfg"));
    QFile b(file);
    QVERIFY(b.open(QIODevice::WriteOnly));
    b.write(QByteArray(200, 'x') + "\n");
    b.close();
    const int records = db::config.record_count();
    dialogs::testing().files.push_back(file);
    configwindow()->load();
    QCOMPARE(db::config.record_count(), records);
    QCOMPARE(configraw(1), std::string("FIX"));
    QCOMPARE(dialogs::testing().shown.size(), size_t(1));
    QVERIFY(dialogs::testing().shown.back().contains("line 1"));
    QVERIFY(configwindow());
  }

  void configurationLoadIsRefusedWithSeveralInstances() {
    callwindow(sidewindow::config);
    // Another instance runs on the folder: its lock is held.
    instancelock other(workfolder());
    QVERIFY(other.held());
    const int records = db::config.record_count();
    dialogs::testing().files.push_back(QString::fromStdString(working_path("x.cfg")));
    configwindow()->load();
    QCOMPARE(dialogs::testing().shown.size(), size_t(1));
    QCOMPARE(dialogs::testing().shown.back(), QStringLiteral("Option is not available with\n instances > 1"));
    QCOMPARE(dialogs::testing().asked.size(), size_t(0));
    QCOMPARE(db::config.record_count(), records);
  }

  void threeExponentDigits() {
    callwindow(sidewindow::display);
    displaywin* w = displaywindow();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Display"));
    QVERIFY(w->digits(2)->isChecked());
    QVERIFY(!w->threelabelsshown());
    w->digits(3)->click();
    QVERIFY(w->threelabelsshown());
    QCOMPARE(f->win().exponentbox()->font().pointSize(), 16);
    f->clicks({72, 43});  // 1 EEX
    QCOMPARE(f->win().exponentbox()->text(), QStringLiteral("000"));
    w->close();
    QTRY_VERIFY(!displaywindow());
    // Reopened, the window shows "2" although three digits are in force.
    callwindow(sidewindow::display);
    QVERIFY(displaywindow()->digits(2)->isChecked());
    f->click(41);
    f->clicks({72, 43});  // 1 EEX: still three digits
    QCOMPARE(f->win().exponentbox()->text(), QStringLiteral("000"));
  }

  void displayFieldsApplyAtOnce() {
    callwindow(sidewindow::display);
    displaywin* w = displaywindow();
    QLabel* box = f->win().displaybox();
    leave(w->field("disp_top"), QStringLiteral("44"));
    QCOMPARE(box->y(), 44);
    // The display's left moves the exponent box by the same distance.
    QLabel* exp = f->win().exponentbox();
    int expleft = exp->x(), left = box->x();
    leave(w->field("disp_left"), QString::number(left + 7));
    QCOMPARE(box->x(), left + 7);
    QCOMPARE(exp->x(), expleft + 7);
    // The exponent width keeps the right edge.
    int right = exp->x() + exp->width();
    leave(w->field("exp_width"), QString::number(exp->width() - 10));
    QCOMPARE(exp->x() + exp->width(), right);
    // A background colour makes the display opaque; Default is 9877107.
    // (Colours are numbers in the Windows order: blue, green, red.)
    const QColor standard(0x73, 0xb6, 0x96);
    QCOMPARE(displayground(), standard);
    leave(w->field("dispbackcolor"), QStringLiteral("255"));
    QCOMPARE(displayground(), QColor(255, 0, 0));
    w->check("disp_transparent")->setChecked(true);
    // Transparent: the body shows through the display box.
    {
      QImage body(QString::fromStdString(f->folder.file("bmps/back41.bmp")));
      QLabel* b = f->win().displaybox();
      QColor under = body.pixelColor(b->geometry().right() - 4, b->geometry().center().y());
      QColor shown = displayground();
      QVERIFY2(std::abs(shown.red() - under.red()) + std::abs(shown.green() - under.green()) +
                       std::abs(shown.blue() - under.blue()) < 30,
               qPrintable(shown.name() + " over " + under.name()));
    }
    buttonof(w, "Default")->click();
    QCOMPARE(displayground(), standard);
    QVERIFY(box->styleSheet().contains("#73b696", Qt::CaseInsensitive) ||
            box->styleSheet().contains("115", Qt::CaseInsensitive));
    // Default made the box opaque again: a colour shows.
    leave(w->field("dispbackcolor"), QStringLiteral("255"));
    QCOMPARE(displayground(), QColor(255, 0, 0));
    // Colours outside 0 to 16777215 are held to the range.
    leave(w->field("dispforecolor"), QStringLiteral("99999999"));
    QCOMPARE(w->field("dispforecolor")->text(), QStringLiteral("16777215"));
    QVERIFY(box->styleSheet().contains("color:rgb(255,255,255)"));
    // A cancelled chooser changes nothing; a chosen colour is applied.
    f->clicks({72, 43});  // 1 EEX: ink in the exponent box
    dialogs::testing().colors.push_back(-1);
    w->choosecolor("dispexpcolor");
    QVERIFY(exponentink(QColor(0, 0, 0)));
    QVERIFY(!exponentink(QColor(0, 255, 0)));
    dialogs::testing().colors.push_back(65280);
    w->choosecolor("dispexpcolor");
    QVERIFY(exponentink(QColor(0, 255, 0)));
    QCOMPARE(w->field("dispexpcolor")->text(), QStringLiteral("65280"));
  }

  void displayFontChoice() {
    callwindow(sidewindow::display);
    displaywin* w = displaywindow();
    dialogs::testing().fonts.push_back(std::nullopt);
    QString before = f->win().displaybox()->font().family();
    w->choosefont();
    QCOMPARE(f->win().displaybox()->font().family(), before);
    dialogs::testing().fonts.push_back(dialogs::fontchoice{"DejaVu Sans", 18, "B"});
    w->choosefont();
    QCOMPARE(f->win().displaybox()->font().family(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(f->win().displaybox()->font().pointSize(), 18);
    QVERIFY(f->win().displaybox()->font().bold());
    // Kept as the style letter the window shows.
    QCOMPARE(w->findChild<QLineEdit*>("mfontstyle")->text(), QStringLiteral("B"));
    QCOMPARE(f->win().exponentbox()->font().family(), f->win().displaybox()->font().family());
    QCOMPARE(w->findChild<QLineEdit*>("mfontname")->text(), QStringLiteral("DejaVu Sans"));
  }

  void backgroundPictureTargets() {
    callwindow(sidewindow::config);
    buttonof(configwindow(), "Back pictures")->click();
    backpicturewin* w = backpicturewindow();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Back picture"));
    QCOMPARE(w->target()->count(), 11);
    std::string first = trim(db::background_pictures.raw_in(1, db::background_pictures.fieldindex("pict_name")));
    QVERIFY(!first.empty());
    // "Program" with the program window closed: no window changes, but the
    // name is taken.
    clearopenercalls();
    w->target()->setCurrentText(QStringLiteral("Program"));
    std::string record12 = configraw(12);
    w->pick(1);
    QCOMPARE(stateof("calc_background_picture"), first);
    // The target is kept: the window opened again still aims at "Program".
    w->close();
    QTRY_VERIFY(!backpicturewindow());
    buttonof(configwindow(), "Back pictures")->click();
    w = backpicturewindow();
    QVERIFY(w);
    QCOMPARE(w->target()->currentText(), QStringLiteral("Program"));
    QCOMPARE(configraw(12), record12);
    for (const std::string& c : openercalls()) QVERIFY2(c.rfind("keyprg", 0) != 0, c.c_str());
    QVERIFY(!shownwindow(sidewindow::program));
    // "Calculator" writes record 12 and lays the texture over the body.
    const QImage plain = f->win().grab().toImage();
    w->target()->setCurrentText(QStringLiteral("Calculator"));
    w->pick(1);
    QCOMPARE(configraw(12), first);
    QCOMPARE(first, std::string("back01.png"));
    QVERIFY(f->win().grab().toImage() != plain);
    // "ApplytoAll": every open window of the list, the tones and key map
    // windows among them; a closed one is not opened.
    auto pictured = [](sidewindow s) {
      QWidget* win = shownwindow(s);
      return win && win->autoFillBackground() && !win->palette().brush(QPalette::Window).texture().isNull();
    };
    const sidewindow targets[] = {sidewindow::stack, sidewindow::tones, sidewindow::usermap};
    for (sidewindow s : targets) {
      callwindow(s);
      QVERIFY2(!pictured(s), openername(s));
    }
    w->target()->setCurrentText(QStringLiteral("ApplytoAll"));
    w->pick(2);
    for (sidewindow s : targets) QVERIFY2(pictured(s), openername(s));
    QVERIFY(!shownwindow(sidewindow::memory));
  }

  void internalsFollowTheEntryState() {
    callwindow(sidewindow::internals);
    internalswin* w = internalswindow();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("internals"));
    f->clicks({72, 73});  // 1 2
    QCOMPARE(w->field("entrandonumero")->text(), QStringLiteral("SI"));
    QCOMPARE(w->field("ancho")->text(), QStringLiteral("2"));
    f->click(41);  // ENTER
    QCOMPARE(w->field("x")->text(), QStringLiteral("12"));
    QCOMPARE(w->field("entrandonumero")->text(), QStringLiteral("NO"));
    // An edit writes back: X from the window.
    leave(w->field("x"), QStringLiteral("77"));
    QCOMPARE(f->x(), std::string("77"));
    w->check("usermode")->setChecked(true);
    QVERIFY(user_mode());
  }

  void commandWindowRunsRoutinesByName() {
    callwindow(sidewindow::command_line);
    commandlinewin* w = commandlinewindow();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Command"));
    QVERIFY(windowup(sidewindow::command_line));
    leave(w->box(0), QStringLiteral("key72"));
    QCOMPARE(f->display(), QStringLiteral("1_"));
    leave(w->box(1), QStringLiteral("key41"));
    QCOMPARE(f->x(), std::string("1"));
    // A mnemonic with its parameter, as a program step gives it.
    leave(w->box(2), QStringLiteral("FIX 2"));
    QCOMPARE(f->display(), QStringLiteral("1.00"));
    // An unknown name runs nothing and says so; nothing else is reachable.
    leave(w->box(3), QStringLiteral("rm -rf /"));
    QCOMPARE(w->status()->text(), QStringLiteral("Unknown command: rm -rf /"));
    QCOMPARE(f->x(), std::string("1"));
    // A window opener by name.
    leave(w->box(4), QStringLiteral("showdictionary"));
    QVERIFY(dictionarywindow());
  }

  // SQRT typed into a box while 16 is being keyed: the entry ends first, as
  // a key would end it, and the box answers with the result; an unknown
  // name is answered as such and leaves the entry alone.
  void theCommandBoxEndsANumberEntryAndAnswers() {
    callwindow(sidewindow::command_line);
    commandlinewin* w = commandlinewindow();
    f->clicks({72, 64});  // 1 6
    QCOMPARE(f->display(), QStringLiteral("16_"));
    leave(w->box(0), QStringLiteral("SQRT"));
    QCOMPARE(QString::fromStdString(plainvalue(f->x())), QStringLiteral("4"));
    QCOMPARE(f->display(), QStringLiteral("4.0000"));
    QCOMPARE(w->status()->text(), QStringLiteral("4.0000"));
    f->clicks({73});  // a new number: X went to the stack
    QCOMPARE(f->display(), QStringLiteral("2_"));
    leave(w->box(1), QStringLiteral("FOOBAR"));
    QCOMPARE(w->status()->text(), QStringLiteral("Unknown command: FOOBAR"));
    QCOMPARE(f->display(), QStringLiteral("2_"));
    // A failure is the answer too.
    leave(w->box(2), QStringLiteral("CHS"));
    leave(w->box(3), QStringLiteral("SQRT"));
    QCOMPARE(w->status()->text(), QStringLiteral("DATA ERROR"));
  }

  void dictionaryAndCharacterTable() {
    callwindow(sidewindow::dictionary);
    dictionarywin* d = dictionarywindow();
    QVERIFY(d);
    QCOMPARE(d->windowTitle(), QStringLiteral("Dictionary"));
    storemodel* m = d->grid()->model();
    QCOMPARE(m->columnCount(), 5);
    QCOMPARE(m->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Keycommand"));
    QVERIFY(!(m->flags(m->index(0, 0)) & Qt::ItemIsEditable));
    QCOMPARE(m->rowCount(), db::function_dictionary.count());

    callwindow(sidewindow::character_table);
    charactertablewin* x = charactertablewindow();
    QVERIFY(x);
    QCOMPARE(x->windowTitle(), QStringLiteral("XTOA"));
    storemodel* xm = x->grid()->model();
    QCOMPARE(xm->data(xm->index(65, 1), Qt::DisplayRole).toString(), QStringLiteral("A"));
    dialogs::testing().fonts.push_back(dialogs::fontchoice{"DejaVu Sans Mono", 14, "I"});
    x->choosefont();
    QCOMPARE(x->grid()->view()->font().pointSize(), 14);
    QVERIFY(x->grid()->view()->font().italic());
  }
};

QTEST_MAIN(TestSettingswin)
#include "test_settingswin.moc"

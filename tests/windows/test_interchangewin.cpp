// Programs in and out through the calculator window: the menu entries with
// their file dialogs, files dropped on the calculator, Ctrl+V in program mode.
#include <QAction>
#include <QClipboard>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QMessageBox>
#include <QAbstractButton>
#include <QTimer>
#include <QTest>
#include <QUrl>
#include <fstream>
#include <sstream>

#include "interchange/listing.h"
#include "state/programmemory.h"
#include "tests/windows/winsupport.h"
#include "ui/dialogs.h"

using namespace zelvan;
using namespace zelvan::testing;

namespace {

// The whole text must match after decoding from UTF-8, which is how the "…" ending a menu text is
// found. Submenus are not searched; no match gives nullptr.
QAction* entry(QMenu* m, const char* utf8) {
  for (QAction* a : m->actions())
    if (a->text() == QString::fromUtf8(utf8)) return a;
  return nullptr;
}

// Binary mode keeps the bytes as given. The unnamed stream closes at the end of the statement, so
// the file is complete before an import reads it.
void writefile(const std::string& path, const std::string& data) {
  std::ofstream(path, std::ios::binary) << data;
}

std::string readfile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Reads the steps as text inside an operation of its own, so call it between the window's actions.
// An empty program memory gives an empty list.
std::vector<std::string> memory() {
  db::beginop();
  auto s = programsteps();
  db::commitop();
  return s;
}

// Answers the next question box, once it is up, by clicking the button
// with `label`; its text is kept in `seen`.
void answerwith(const QString& label, QString& seen) {
  // The box holds its caller in a modal loop, so this must be armed before the action that opens
  // it; the timer then fires inside that loop.
  auto* poll = new QTimer;
  poll->setInterval(20);
  // `poll` and `label` are copied because this function has returned by the time the timer fires.
  // `seen` is a reference: the caller's string must live until the box is answered.
  QObject::connect(poll, &QTimer::timeout, [poll, label, &seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    // Stopped before the click, so one call answers one box. deleteLater, because the timer is
    // still delivering its own signal here.
    poll->stop();
    poll->deleteLater();
    seen = box->text();
    for (QAbstractButton* b : box->buttons())
      if (b->text() == label) {
        QTest::mouseClick(b, Qt::LeftButton);
        return;
      }
    // Without such a button the box is still closed, or the test would hang; the added note makes
    // the caller's comparison fail and tells why.
    seen += QStringLiteral(" [no button ") + label + QStringLiteral("]");
    box->reject();
  });
  poll->start();
}

}  // namespace

class TestInterchangeWin : public QObject {
  Q_OBJECT

  calcfixture* f = nullptr;
  // Shared by all the tests of this class, unlike the fixture, so each test uses file names of its
  // own.
  tempfolder files{true};

 private slots:
  void init() {
    f = new calcfixture;
    QVERIFY(f->open());
    // The script is global: a fresh one keeps file names and messages of an earlier test out of
    // this one.
    dialogs::testing() = dialogs::script{};
    dialogs::testing().scripted = true;
  }
  void cleanup() {
    delete f;
    f = nullptr;
    dialogs::testing() = dialogs::script{};
  }

  void importAndExportThroughTheMenu() {
    writefile(files.file("in.txt"), "01\xE2\x99\xA6LBL \"W\"\n02 X\xE2\x87\x84Y\n03 END\n");
    QAction* imp = entry(f->win().menu(), "Import program\xE2\x80\xA6");
    QAction* exp = entry(f->win().menu(), "Export program\xE2\x80\xA6");
    QVERIFY(imp && exp);
    // Cancelled: nothing happens.
    imp->trigger();
    // The script had no file name queued, which counts as Cancel: the dialog was asked for, but
    // nothing was read.
    QCOMPARE(dialogs::testing().asked.size(), size_t(1));
    QVERIFY(dialogs::testing().shown.empty());
    QVERIFY(memory().empty());
    dialogs::testing().files.push_back(QString::fromStdString(files.file("in.txt")));
    imp->trigger();
    QCOMPARE(memory(), (std::vector<std::string>{"LBL \"W\"", "X<>Y", "END"}));
    QCOMPARE(dialogs::testing().shown.back(), QStringLiteral("3 steps imported from in.txt"));
    dialogs::testing().files.push_back(QString::fromStdString(files.file("out.raw")));
    exp->trigger();
    // The nine program bytes add up to 879; 879 - 3 * 256 = 111, the 0x6F that ends the file.
    QCOMPARE(dialogs::testing().shown.back(), QStringLiteral("3 steps exported to out.raw"));
    // The program bytes, then their sum modulo 256 as the checksum byte.
    QCOMPARE(readfile(files.file("out.raw")), std::string("\xC0\x00\xF2\x00W\x71\xCC\x00\x29\x6F", 10));
    // A refusal is told and changes nothing.
    writefile(files.file("bad.raw"), "\x1F");
    dialogs::testing().files.push_back(QString::fromStdString(files.file("bad.raw")));
    imp->trigger();
    QVERIFY(dialogs::testing().shown.back().contains(QStringLiteral("at offset 0")));
    QCOMPARE(memory().size(), size_t(3));
  }

  void aDroppedFileIsImported() {
    // The length is given because of the zero byte, where a plain literal would end after three
    // bytes. 01 is LBL 00, 59 is SIN, C0 00 29 is END; no checksum follows.
    writefile(files.file("drop.raw"), std::string("\x01\x59\xC0\x00\x29", 5));
    auto* mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(QString::fromStdString(files.file("drop.raw")))});
    QPointF at(100, 100);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&f->win(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&f->win(), &drop);
    QCOMPARE(memory(), (std::vector<std::string>{"LBL 00", "SIN", "END"}));
    // Other files are not taken.
    auto* other = new QMimeData;
    other->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/picture.png"))});
    QDragEnterEvent no(at.toPoint(), Qt::CopyAction, other, Qt::LeftButton, Qt::NoModifier);
    // Ignored beforehand, so an accepted event could only be the window's doing.
    no.ignore();
    QApplication::sendEvent(&f->win(), &no);
    QVERIFY(!no.isAccepted());
    delete mime;
    delete other;
  }

  // With a program in memory the window asks, in its real box, whether the
  // file replaces it or goes after it; Cancel keeps everything.
  void importAsksReplaceOrAddNamingTheSteps() {
    writefile(files.file("one.txt"), "01 LBL \"A\"\n02 SIN\n03 END\n");
    writefile(files.file("two.txt"), "01 LBL \"B\"\n02 COS\n");
    QAction* imp = entry(f->win().menu(), "Import program\xE2\x80\xA6");
    dialogs::testing().files.push_back(QString::fromStdString(files.file("one.txt")));
    imp->trigger();
    QCOMPARE(memory().size(), size_t(3));
    // From here the question is a real modal box, while file names still come from the script.
    dialogs::testing().real_questions = true;

    struct row {
      const char* button;
      std::vector<std::string> after;
    } rows[] = {
        {"Cancel", {"LBL \"A\"", "SIN", "END"}},
        {"Add at the end", {"LBL \"A\"", "SIN", "END", "LBL \"B\"", "COS"}},
        {"Replace program memory", {"LBL \"B\"", "COS"}},
    };
    // The rows build on each other, so their order counts: the boxes name 3, 3 and 5 steps, since
    // Cancel leaves 3 and adding two.txt makes 5.
    for (const row& r : rows) {
      const size_t held = memory().size();
      QString seen;
      answerwith(QString::fromLatin1(r.button), seen);
      dialogs::testing().files.push_back(QString::fromStdString(files.file("two.txt")));
      // Returns after the box has been answered, so `seen` is filled by the next line. Had no box
      // come up, it would still be empty and fail.
      imp->trigger();
      QCOMPARE(seen, QStringLiteral("Program memory holds %1 steps; two.txt holds 2 steps.").arg(held));
      QCOMPARE(memory(), r.after);
    }
    QCOMPARE(dialogs::testing().shown.back(), QStringLiteral("2 steps imported from two.txt"));
  }

  // Ctrl+V in ALPHA: letters the calculator has only as capitals come in as
  // capitals; what it cannot show is named in a message, not lost silently.
  void ctrlVInAlphaNamesWhatItDrops() {
    f->click(4);  // ALPHA
    // Small e and d stay as they are, l, o and r become capitals, and spaces arrive as A0. The
    // umlauts are named as capitals in the message.
    QApplication::clipboard()->setText(QString::fromUtf8("Hello, World! \xC3\xA4\xC3\xB6\xC3\xBC"));
    const size_t before = f->platform().messages.size();
    f->pc(Qt::Key_V, QString(QChar(22)), Qt::ControlModifier);
    db::stack.go_first();
    QCOMPARE(QString::fromLatin1(rtrim(db::stack.raw("alpha")).c_str()), QString::fromLatin1("HeLLO,\xA0WORLd\xA0"));
    QCOMPARE(f->platform().messages.size(), before + 1);
    QCOMPARE(QString::fromLatin1(f->platform().messages.back().c_str()),
             QString::fromUtf8("Not pasted, the calculator cannot show them: ! \xC3\x84 \xC3\x96 \xC3\x9C"));
  }

  void ctrlVInProgramModePastesAfterTheCurrentStep() {
    f->click(3);  // PRGM
    f->clicks({23, 24});  // SIN, COS
    QApplication::clipboard()->setText(QString::fromUtf8("01 TAN\n02 \xCE\xA3+\n"));
    f->pc(Qt::Key_V, QString(QChar(22)), Qt::ControlModifier);
    // The listing's own numbers 01 and 02 don't place the steps: COS is current at step 2, so TAN
    // becomes 3 and Σ+ becomes 4, which is then the current step.
    QCOMPARE(memory(), (std::vector<std::string>{"SIN", "COS", "TAN", "S+"}));
    QCOMPARE(f->display(), QStringLiteral("04 S+"));
  }
};

QTEST_MAIN(TestInterchangeWin)
#include "test_interchangewin.moc"

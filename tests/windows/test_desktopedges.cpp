// What the calculator puts on the desktop besides its own window: which
// top-level windows there are, what the front buttons' right clicks open,
// how dropped files are taken, and where the last print session is shown
// when no program of the desktop opens it.
#include <QApplication>
#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>
#include <set>

#include "operations/printer.h"
#include "tests/windows/winsupport.h"
#include "ui/helpwin.h"

using namespace zelvan;
using namespace zelvan::testing;

namespace {

std::set<QWidget*> visibletoplevels() {
  std::set<QWidget*> s;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) s.insert(w);
  return s;
}

}  // namespace

class TestDesktopEdges : public QObject {
  Q_OBJECT

  calcfixture* f = nullptr;

  QPushButton* frontbutton(const char* name) {
    if (!f->win().findChild<QPushButton*>(name)->isVisible()) f->pc(Qt::Key_F9);
    auto* b = f->win().findChild<QPushButton*>(name);
    return b && b->isVisible() ? b : nullptr;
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

  void onlyTheCalculatorAndTheWindowsOpenedAreOnTheDesktop() {
    QCOMPARE(visibletoplevels(), std::set<QWidget*>{&f->win()});
    QPushButton* s = frontbutton("ks");
    QVERIFY(s);
    QTest::mouseClick(s, Qt::LeftButton);
    QVERIFY(windowup(sidewindow::stack));
    QCOMPARE(visibletoplevels(), (std::set<QWidget*>{&f->win(), shownwindow(sidewindow::stack)}));
  }

  void rightClickingMStartsTheThreeColumnPreview() {
    f->platform().startprograms = false;
    f->platform().programdir = ZELVAN_BUILD_DIR;
    QPushButton* m = frontbutton("km");
    QVERIFY(m);
    QTest::mouseClick(m, Qt::RightButton);
    QCOMPARE(f->platform().programs.size(), size_t(1));
    QVERIFY(QString::fromStdString(f->platform().programs[0]).startsWith("report3 "));
    // A left click opens the registers, as its label says.
    QTest::mouseClick(m, Qt::LeftButton);
    QVERIFY(windowup(sidewindow::memory));
  }

  void aDroppedFileIsTakenAsACopyNeverMoved() {
    tempfolder files{true};
    const std::string path = files.file("drop.raw");
    {
      QFile out(QString::fromStdString(path));
      QVERIFY(out.open(QIODevice::WriteOnly));
      out.write(QByteArray("\x01\x59\xC0\x00\x29", 5));
    }
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    const QPoint at(100, 100);
    // A file manager that proposes a move (Shift held, or its default)
    // still gets a copy back, so it keeps its file.
    QDragEnterEvent both(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::ShiftModifier);
    both.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(&f->win(), &both);
    QVERIFY(both.isAccepted());
    QCOMPARE(both.dropAction(), Qt::CopyAction);
    // Where only a move is offered the drop is refused.
    QDragEnterEvent moveonly(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    moveonly.ignore();
    QApplication::sendEvent(&f->win(), &moveonly);
    QVERIFY(!moveonly.isAccepted());
    QVERIFY(QFile::exists(QString::fromStdString(path)));
  }

  void theLastPrintSessionOpensInTheBuiltInViewerWhereNothingElseStarts() {
    {
      QFile out(QString::fromStdString(print_file_path()));
      QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
      out.write("HELLO FROM THE PRINTER\n");
    }
    // The desktop starts nothing for the file (as where no browser is).
    f->platform().opendocuments = false;
    QPushButton* lp = frontbutton("klp");
    QVERIFY(lp);
    QTest::mouseClick(lp, Qt::LeftButton);
    QCOMPARE(f->platform().documents.size(), size_t(1));
    helpwin* viewer = nullptr;
    for (QWidget* w : visibletoplevels())
      if (w->objectName() == "lastprint") viewer = qobject_cast<helpwin*>(w);
    QVERIFY(viewer);
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Last Print Session"));
    QVERIFY(viewer->browser()->toPlainText().contains("HELLO FROM THE PRINTER"));
    QVERIFY(f->platform().messages.empty());
    viewer->close();
  }
};

QTEST_MAIN(TestDesktopEdges)
#include "test_desktopedges.moc"

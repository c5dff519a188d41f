// report3: reading the copy of program memory, laying the listing out in
// three columns a page, and drawing it on a paged device.
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>
#include <QTemporaryDir>
#include <vector>

#include "store/stores.h"
#include "ui/report3view.h"

using namespace zelvan;

// Tests the three stages of the printed listing separately: reading a store copy into numbered
// lines, placing a line by page, column and row, and painting the lines to a PDF. The input files
// are built by makecopy in a temporary directory that goes away with the test object.
class TestReport3 : public QObject {
  Q_OBJECT

  QTemporaryDir dir;

  // A store file as "Preview 3 columns" writes it.
  std::string makecopy(const std::vector<std::string>& steps, bool withline = true) {
    // Numbers the files across calls, so that copies made in one test never share a path.
    static int n = 0;
    std::string path = dir.filePath(QStringLiteral("copy%1.41c").arg(++n)).toStdString();
    std::vector<fielddef> fields{{"step", fieldkind::number, 5, 0}};
    if (withline) fields.push_back({"line", fieldkind::text, 48, 0});
    store s("copy");
    std::string err;
    // QVERIFY returns nothing and cannot be used in a function with a result, so a failed setup
    // aborts the run.
    if (!s.create(path, fields, err) || !s.open(path, true, err)) qFatal("%s", err.c_str());
    for (size_t i = 0; i < steps.size(); ++i) {
      s.appendblank();
      s.set_number("step", double(i + 1));
      if (withline) s.set("line", steps[i]);
    }
    s.flush(err);
    s.close();
    return path;
  }

 private slots:
  void readsTheListing() {
    std::vector<std::string> lines;
    std::string err;
    QVERIFY(read_store_listing(makecopy({"LBL \"A\"", "RCL 05", "RTN"}), lines, err));
    // The step number is right-aligned in four places, then a blank and the text.
    QCOMPARE(lines, (std::vector<std::string>{"   1 LBL \"A\"", "   2 RCL 05", "   3 RTN"}));
    QVERIFY(read_store_listing(makecopy({}), lines, err));
    // An empty copy is valid, and the three lines read before must be gone.
    QVERIFY(lines.empty());
  }

  void refusesWhatIsNotAProgramCopy() {
    // Filled beforehand to show that a failed read empties the list.
    std::vector<std::string> lines{"stale"};
    std::string err;
    QVERIFY(!read_store_listing(makecopy({"X"}, false), lines, err));
    QVERIFY(!err.empty());
    QVERIFY(lines.empty());
    QString junk = dir.filePath("junk.41c");
    QFile f(junk);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("this is not a store at all");
    f.close();
    // Emptied so that the message checked below must come from the second failure.
    err.clear();
    QVERIFY(!read_store_listing(junk.toStdString(), lines, err));
    QVERIFY(!err.empty());
    // Nothing was written into the file that was not a store.
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("this is not a store at all"));
  }

  void linesRunDownTheColumnsThenOnToTheNextPage() {
    struct {
      int line, rows, page, column, row;
    } cases[] = {
        {0, 50, 0, 0, 0},   {49, 50, 0, 0, 49}, {50, 50, 0, 1, 0}, {100, 50, 0, 2, 0},
        {149, 50, 0, 2, 49}, {150, 50, 1, 0, 0}, {7, 3, 0, 2, 1},  {9, 3, 1, 0, 0},
    };
    for (auto& c : cases) {
      listingpos p = placeof(c.line, c.rows);
      QCOMPARE(p.page, c.page);
      QCOMPARE(p.column, c.column);
      QCOMPARE(p.row, c.row);
    }
    // An empty listing still takes one page.
    QCOMPARE(pagecount(0, 50), 1);
    QCOMPARE(pagecount(150, 50), 1);
    QCOMPARE(pagecount(151, 50), 2);
  }

  void drawsEveryPage() {
    for (int n : {10, 1000}) {
      std::vector<std::string> lines;
      for (int i = 1; i <= n; ++i) lines.push_back(std::to_string(i) + " STEP");
      QString pdf = dir.filePath(QStringLiteral("listing%1.pdf").arg(n));
      int pages;
      {
        // Leaving the block destroys the painter, then the writer, which completes the PDF before
        // it is read.
        QPdfWriter w(pdf);
        w.setPageSize(QPageSize(QPageSize::A4));
        QPainter p(&w);
        pages = paintlisting(w, p, lines, "test");
      }
      QFile f(pdf);
      QVERIFY(f.open(QIODevice::ReadOnly));
      QByteArray b = f.readAll();
      // The character after /Page keeps the /Pages tree node out of the count.
      QCOMPARE(b.count("/Type /Page\n") + b.count("/Type /Page\r") + b.count("/Type /Page "), qsizetype(pages));
      // The rows per page depend on the fonts, so 1000 lines get a range. Ten pages need at least
      // 34 rows, as three columns of 33 hold only 990 lines in all.
      if (n == 10) QCOMPARE(pages, 1);
      else QVERIFY2(pages >= 3 && pages <= 10, qPrintable(QString::number(pages)));
    }
  }
};

QTEST_MAIN(TestReport3)
#include "test_report3.moc"

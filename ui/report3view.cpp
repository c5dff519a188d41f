/*
 * Turns a program store file into a three-column listing and shows it in a print preview.
 * runreport3 reads the lines once with read_store_listing; the preview then calls paintlisting
 * whenever it needs the pages, for the screen or for the printer. paintlisting measures its font
 * on the device it is given, derives the rows of a column from that, and leaves to pagecount and
 * placeof where the lines fall, so both must be given the same row count.
 */
#include "ui/report3view.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QMessageBox>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "store/stores.h"
#include "base/textutil.h"

namespace zelvan {

namespace {
constexpr int kcolumns = 3;
}

bool read_store_listing(const std::string& file, std::vector<std::string>& lines, std::string& err) {
  lines.clear();
  store s("report3");
  if (!s.open(file, false, err)) return false;
  const int li = s.fieldindex("line");
  if (li < 0) {
    err = file + ": not a copy of program memory (no line field)";
    s.close();
    return false;
  }
  int k = 0;
  // The step number is the count of records read, from 1: a third record holding "STO 01" becomes
  // "   3 STO 01". From step 10000 on the number is wider and pushes the text right.
  for (s.go_first(); !s.at_end(); s.skip(1)) {
    char num[16];
    std::snprintf(num, sizeof num, "%4d ", ++k);
    lines.push_back(num + rtrim(s.raw(li)));
  }
  s.close();
  return true;
}

listingpos placeof(int line, int rowspercolumn) {
  const int r = std::max(1, rowspercolumn);
  const int perpage = r * kcolumns;
  return {line / perpage, (line % perpage) / r, line % r};
}

int pagecount(int lines, int rowspercolumn) {
  const int perpage = std::max(1, rowspercolumn) * kcolumns;
  // Rounds up: with 50 rows, 150 lines take one page and 151 take two. An empty listing still has
  // one page, with only its footer.
  return std::max(1, (lines + perpage - 1) / perpage);
}

int paintlisting(QPagedPaintDevice& device, QPainter& p, const std::vector<std::string>& lines,
                  const std::string& title) {
  QFont f(QStringLiteral("DejaVu Sans Mono"), 9);
  f.setStyleHint(QFont::TypeWriter);
  p.setFont(f);
  const QRectF page = QRectF(0, 0, device.width(), device.height());
  // Measured on the device, so that heights and widths are in its own units at any resolution.
  QFontMetricsF fm(f, &device);
  const double lh = fm.lineSpacing();
  // The footer takes the last line of the page; the other line is the gap above it.
  const double foot = 2 * lh;
  const int rows = std::max(1, int((page.height() - foot) / lh));
  const double colw = page.width() / kcolumns;
  const int pages = pagecount(int(lines.size()), rows);
  const QString t = QString::fromStdString(latin1_to_utf8(title));
  for (int pg = 0; pg < pages; ++pg) {
    // The painter starts on a first page, so only later ones are asked for.
    if (pg > 0) device.newPage();
    for (int c = 1; c < kcolumns; ++c) {
      p.setPen(QColor(190, 190, 190));
      p.drawLine(QPointF(c * colw - 4, 0), QPointF(c * colw - 4, rows * lh));
    }
    p.setPen(Qt::black);
    const int first = pg * rows * kcolumns;
    const int last = std::min<int>(int(lines.size()), first + rows * kcolumns);
    for (int i = first; i < last; ++i) {
      listingpos at = placeof(i, rows);
      QRectF cell(at.column * colw, at.row * lh, colw - 10, lh);
      QString text = QString::fromStdString(latin1_to_utf8(lines[size_t(i)]));
      p.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(text, Qt::ElideRight, cell.width()));
    }
    QRectF footer(0, page.height() - lh, page.width(), lh);
    p.drawText(footer, Qt::AlignLeft | Qt::AlignVCenter, t);
    p.drawText(footer, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("%1 / %2").arg(pg + 1).arg(pages));
  }
  return pages;
}

int runreport3(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setApplicationName(QStringLiteral("report3"));
  app.setApplicationDisplayName(QStringLiteral("Zelvan program listing"));
  QString file = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("report3.41c");
  std::vector<std::string> lines;
  std::string err;
  if (!QFileInfo(file).isFile()) err = file.toStdString() + ": not found";
  // A missing file is never opened: the message already in err ends the test.
  if (!err.empty() || !read_store_listing(file.toStdString(), lines, err)) {
    QMessageBox::critical(nullptr, QStringLiteral("report3"), QString::fromStdString(err));
    return 1;
  }
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
  printer.setDocName(QStringLiteral("Program listing"));
  QPrintPreviewDialog preview(&printer);
  preview.setWindowTitle(QStringLiteral("Program listing – three columns"));
  preview.resize(900, 1000);
  const std::string title = QFileInfo(file).fileName().toStdString() + " - " + std::to_string(lines.size()) + " steps";
  // The lambda refers to locals of this function; exec returns before they go.
  QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, [&](QPrinter* pr) {
    QPainter p(pr);
    paintlisting(*pr, p, lines, title);
  });
  preview.exec();
  return 0;
}

}  // namespace zelvan

// report3: the program listing of a copy of program memory (report3.41c,
// written by "Preview 3 columns") in three columns a page, shown in a print
// preview from which it can be printed.
#pragma once

#include <QRectF>
#include <string>
#include <vector>

class QPainter;
class QPagedPaintDevice;

namespace zelvan {

// The listing lines of a program store file: the step number right-aligned
// in four characters, a blank and the step's text. False, with a reason,
// when the file is not a program store.
bool read_store_listing(const std::string& file, std::vector<std::string>& lines, std::string& err);

// How lines fall on pages: down the first column, then the second, then the
// third, then on to the next page.
struct listingpos {
  int page, column, row;
};
listingpos placeof(int line, int rowspercolumn);
int pagecount(int lines, int rowspercolumn);

// Draws the listing on a paged device (a printer, a PDF), page after page,
// with the title and the page number at the foot of each. Returns the
// number of pages drawn.
int paintlisting(QPagedPaintDevice& device, QPainter& p, const std::vector<std::string>& lines,
                  const std::string& title);

// The program: report3 [FILE], FILE being report3.41c in the current folder
// by default.
int runreport3(int argc, char** argv);

}  // namespace zelvan

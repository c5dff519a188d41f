// The pictures and the display font of the calculator window. The program
// carries its own copy of every picture, so a new working folder's bmps/
// gets them from the program itself; the window then reads them from the
// working folder, where the user may replace them.
#pragma once

#include <QFont>
#include <QPixmap>
#include <QString>
#include <string>
#include <vector>

namespace zelvan {

// Writes every picture the program carries (and layout.txt) into the
// folder's bmps/ where missing; existing files are left alone.
bool installpictures(const std::string& folder, std::string& err);

// A picture at scale 1 and, when there is one, at scale 2 for screens with
// a device pixel ratio of 2. Missing or unreadable files in bmps/ fall back
// to the program's own copy.
struct calcpicture {
  QPixmap one, two;
  bool isnull() const { return one.isNull() && two.isNull(); }
  QSize size() const;  // at scale 1
  const QPixmap& forratio(qreal dpr) const;
};
calcpicture loadpicture(const QString& file);

// Where the pictures sit on the body: bmps/layout.txt, else the program's
// own layout.
struct placement {
  QString file;
  QRect place;
};
std::vector<placement> loadlayout();

// The display font: the family asked for when the system has it (or the
// program carries it), otherwise a monospaced stand-in. `found` tells which.
QFont displayfont(const QString& family, int pointsize, bool bold, bool* found = nullptr);

}  // namespace zelvan

/*
 * Supplies the calculator window with its pictures, their positions and its display font, falling
 * back step by step from what the user has to what the program carries. installpictures fills a
 * folder's bmps/ from the built-in resources. loadpicture and loadlayout look in the working
 * folder's bmps/ first and in the same resources second, while displayfont asks the system before
 * it registers the carried fonts.
 */
#include "ui/calcassets.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImageReader>

#include "session/startup.h"
#include "pictures_layout.h"

namespace zelvan {

namespace {

const QString kresource = QStringLiteral(":/bmps/");

QString picture_path(const QString& file) {
  return QString::fromStdString(working_path("bmps/")) + file;
}

// Read afresh each time (not through the pixmap cache), so a picture the
// user replaced shows at the next opening of the window.
QPixmap readpixmap(const QString& file) {
  QImage img;
  if (QFileInfo::exists(picture_path(file))) img.load(picture_path(file));
  if (img.isNull() && QFileInfo::exists(kresource + file)) img.load(kresource + file);
  return img.isNull() ? QPixmap() : QPixmap::fromImage(img);
}

QString scaledfile(const QString& file) {
  return QString::fromStdString(pictures::scaledName(file.toStdString(), 2));
}

// The fonts the program carries are registered once, the first time a font
// is asked for that the system does not have.
void registershippedfonts() {
  static bool done = false;
  if (done) return;
  done = true;
  QDirIterator it(QStringLiteral(":/fonts"));
  while (it.hasNext()) QFontDatabase::addApplicationFont(it.next());
}

}  // namespace

bool installpictures(const std::string& folder, std::string& err) {
  QDir dir(QString::fromStdString(folder + "/bmps"));
  if (!dir.exists() && !QDir().mkpath(dir.path())) {
    err = folder + "/bmps: cannot create the folder";
    return false;
  }
  // The iterator wants the directory without the trailing slash that the other uses need for
  // joining a file name.
  QDirIterator it(kresource.chopped(1));
  while (it.hasNext()) {
    QString src = it.next();
    QString dst = dir.filePath(QFileInfo(src).fileName());
    if (QFileInfo::exists(dst)) continue;
    QFile in(src);
    QFile out(dst);
    // The flush brings buffered write errors to light here, while the copy can still be reported
    // as failed.
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly) ||
        out.write(in.readAll()) < 0 || !out.flush()) {
      err = dst.toStdString() + ": cannot write";
      out.close();
      // A half-written file must go, or the exists check above would skip it at the next call and
      // keep it for good.
      QFile::remove(dst);
      return false;
    }
  }
  return true;
}

QSize calcpicture::size() const {
  if (!one.isNull()) return one.size();
  // A pixmap's size counts its own pixels whatever its device pixel ratio, so a 104 x 72 double
  // picture stands for 52 x 36.
  if (!two.isNull()) return two.size() / 2;
  return {};
}

// The window passes screen ratio times zoom, so 150 % on a ratio 1 screen gives 1.5 and takes the
// double picture. The reference points into this object and may be to a null pixmap when both are
// missing.
const QPixmap& calcpicture::forratio(qreal dpr) const {
  if ((dpr > 1.0 && !two.isNull()) || one.isNull()) return two;
  return one;
}

calcpicture loadpicture(const QString& file) {
  calcpicture p;
  p.one = readpixmap(file);
  p.two = readpixmap(scaledfile(file));
  if (!p.two.isNull()) p.two.setDevicePixelRatio(2.0);
  return p;
}

std::vector<placement> loadlayout() {
  std::vector<pictures::Placement> places;
  std::string error;
  for (const QString& path : {picture_path(QStringLiteral("layout.txt")), kresource + QStringLiteral("layout.txt")}) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) continue;
    if (pictures::parseLayout(f.readAll().toStdString(), places, error) && !places.empty()) break;
    // Drops what a failed parse may have left, so places from two layouts never mix.
    places.clear();
  }
  if (places.empty()) places = pictures::allPlacements();
  std::vector<placement> out;
  for (auto& p : places)
    out.push_back({QString::fromStdString(p.file), QRect(p.place.x, p.place.y, p.place.w, p.place.h)});
  return out;
}

QFont displayfont(const QString& family, int pointsize, bool bold, bool* found) {
  bool have = !family.isEmpty() && QFontDatabase::hasFamily(family);
  if (!have && !family.isEmpty()) {
    registershippedfonts();
    have = QFontDatabase::hasFamily(family);
  }
  if (found) *found = have;
  QFont f;
  if (have) {
    f = QFont(family);
  } else {
    f.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"),
                   QStringLiteral("Noto Sans Mono"), QStringLiteral("monospace")});
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
  }
  // QFont needs a size above zero, so 0 or less becomes 20.
  f.setPointSize(pointsize > 0 ? pointsize : 20);
  f.setBold(bold);
  return f;
}

}  // namespace zelvan

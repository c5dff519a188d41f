// The program's icon: a small HP-41 seen from the front (case, display
// window, a gold shift key and rows of keys). One list of shapes is written
// out both as SVG and as PNG, so the two icons are the same drawing.
#pragma once

#include <QImage>
#include <QString>

namespace pictures {

// The icon as an SVG document, 256 by 256 user units.
QString iconSvg();

// The icon drawn into a square image of `size` pixels, transparent around
// the case.
QImage renderIcon(int size);

// Writes NAME.svg and NAME-SIZE.png for each of `sizes` into `dir`.
bool writeIcons(const QString& dir, const QString& name, const std::vector<int>& sizes,
                QString& error);

}  // namespace pictures

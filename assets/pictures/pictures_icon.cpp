/*
 * Draws the program icon from one list of rounded rectangles, so that its SVG and PNG forms show
 * the same picture. The list is laid out on a square of 256 units and is built afresh for each
 * output. One path writes every rectangle as an SVG element, the other paints it with QPainter
 * scaled to the wanted size. writeIcons ties them together, writing the SVG first and then one PNG
 * per size, and it stops at the first file that fails.
 */
#include "pictures_icon.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRectF>

#include <vector>

namespace pictures {

namespace {

// One rounded rectangle. Both outputs draw the list in order, so a later shape covers an earlier
// one and the case has to come first.
struct Shape {
    QRectF r;       // in 256-unit icon space
    qreal radius;
    QColor fill;
    QColor stroke;  // invalid: none
    // Used only with a valid stroke; the display segments pass 0 here and an invalid colour.
    qreal strokeWidth;
};

// Built from the same palette as the calculator pictures.
std::vector<Shape> shapes() {
    std::vector<Shape> s;
    // The case, slightly narrower than tall like the calculator.
    s.push_back({QRectF(40, 8, 176, 240), 22, QColor(0x1d, 0x18, 0x15), QColor(0x3d, 0x35, 0x2f), 4});
    // The display window with a line of segments.
    s.push_back({QRectF(58, 28, 140, 44), 6, QColor(0x7a, 0xbc, 0x9d), QColor(0x0c, 0x0b, 0x0a), 3});
    // The six segments start at x = 68, 89 and so on to 173. The last one ends at 187, inside the
    // display window, which ends at 198.
    for (int i = 0; i < 6; ++i)
        s.push_back({QRectF(68 + i * 21, 40, 14, 20), 2, QColor(0x1d, 0x2a, 0x22), QColor(), 0});
    // Four rows of keys; the first key of the second row is the gold shift.
    const qreal top = 92, pitchY = 38, w = 30, h = 24;
    // The rows start at y = 92, 130, 168 and 206, so the last one ends at 230, above the lower
    // edge of the case at 248.
    for (int row = 0; row < 4; ++row) {
        const int cols = row < 2 ? 4 : 3;
        // Rows of three have wider keys set further apart to fill about the same width: four keys
        // end at 60 + 3 * 36 + 30 = 198, three at 60 + 2 * 48 + 38 = 194.
        const qreal pitchX = cols == 4 ? 36 : 48;
        const qreal width = cols == 4 ? w : 38;
        for (int c = 0; c < cols; ++c) {
            const bool shift = row == 1 && c == 0;
            s.push_back({QRectF(60 + c * pitchX, top + row * pitchY, width, h), 5,
                         shift ? QColor(0xf6, 0xae, 0x46) : QColor(0x4b, 0x43, 0x3c),
                         shift ? QColor(0x6e, 0x42, 0x0e) : QColor(0x0b, 0x0a, 0x09), 2});
        }
    }
    return s;
}

// QString::number ignores the user's locale, so a fraction gets a point, as SVG requires, and
// never a comma.
QString num(qreal v) { return QString::number(v, 'g', 6); }

}  // namespace

QString iconSvg() {
    QString out = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
        "  <title>Zelvan</title>\n");
    for (const Shape& sh : shapes()) {
        out += QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" fill=\"%6\"")
                   .arg(num(sh.r.x()), num(sh.r.y()), num(sh.r.width()), num(sh.r.height()),
                        num(sh.radius), sh.fill.name());
        if (sh.stroke.isValid())
            out += QStringLiteral(" stroke=\"%1\" stroke-width=\"%2\"").arg(sh.stroke.name(), num(sh.strokeWidth));
        out += QStringLiteral("/>\n");
    }
    out += QStringLiteral("</svg>\n");
    return out;
}

QImage renderIcon(int size) {
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared first; the area around the case stays
    // transparent.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Lets the shapes keep their 256-unit numbers. At size 48 the factor is 0.1875, and the case,
    // 176 units wide, becomes 33 pixels.
    p.scale(size / 256.0, size / 256.0);
    for (const Shape& sh : shapes()) {
        p.setBrush(sh.fill);
        if (sh.stroke.isValid())
            p.setPen(QPen(sh.stroke, sh.strokeWidth));
        else
            p.setPen(Qt::NoPen);
        p.drawRoundedRect(sh.r, sh.radius, sh.radius);
    }
    return img;
}

// error is set only when false is returned. Files written before the failure stay in the folder.
bool writeIcons(const QString& dir, const QString& name, const std::vector<int>& sizes, QString& error) {
    if (!QDir().mkpath(dir)) {
        error = QStringLiteral("cannot create the folder %1").arg(dir);
        return false;
    }
    const QDir out(dir);
    const QString svgPath = out.filePath(name + QStringLiteral(".svg"));
    QFile svg(svgPath);
    const QByteArray text = iconSvg().toUtf8();
    // Writing is buffered, so a full disk may show only at the flush; without it a cut-off file
    // could pass as written.
    if (!svg.open(QIODevice::WriteOnly | QIODevice::Truncate) || svg.write(text) != text.size() ||
        !svg.flush()) {
        error = QStringLiteral("cannot write %1").arg(svgPath);
        return false;
    }
    for (int size : sizes) {
        const QString path = out.filePath(QStringLiteral("%1-%2.png").arg(name).arg(size));
        if (!renderIcon(size).save(path, "PNG")) {
            error = QStringLiteral("cannot write %1").arg(path);
            return false;
        }
    }
    return true;
}

}  // namespace pictures

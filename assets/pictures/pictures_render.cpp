#include "pictures_render.h"

#include <cstdio>

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace pictures {

namespace {

// Palette. The body is the dark brown-black of the HP-41 case; gold and blue
// are the legend colours of the shifted functions and the alpha characters.
const QColor kBody(0x1d, 0x18, 0x15);
const QColor kBodyEdge(0x3d, 0x35, 0x2f);
const QColor kKeyboardPanel(0x26, 0x1f, 0x1b);
const QColor kHousing(0x0c, 0x0b, 0x0a);
const QColor kHousingEdge(0x34, 0x2e, 0x29);
// The LCD glass in the green of the display box's default background, so the
// display box and the exponent box read as parts of one liquid-crystal panel.
const QColor kLcdTop(0x7a, 0xbc, 0x9d);
const QColor kLcdBottom(0x6a, 0xaa, 0x8c);
const QColor kGold(0xe3, 0xa8, 0x3e);
const QColor kBlue(0x6c, 0xb4, 0xff);
const QColor kLegend(0xf5, 0xf2, 0xeb);
const QColor kKeySkirt(0x0b, 0x0a, 0x09);
const QColor kKeyFaceTop(0x4b, 0x43, 0x3c);
const QColor kKeyFaceBottom(0x2b, 0x25, 0x21);
const QColor kKeyFront(0x17, 0x14, 0x12);
const QColor kShiftFaceTop(0xf6, 0xae, 0x46);
const QColor kShiftFaceBottom(0xd4, 0x7c, 0x1a);
const QColor kShiftSkirt(0x6e, 0x42, 0x0e);
const QColor kShiftFront(0xa8, 0x5e, 0x12);

QFont legendFont(int pixelSize, bool bold) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    // Hinting would snap glyphs differently at the two scales; the @2x
    // picture should be the same drawing, only sharper.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Draws a legend centred in `box`. A '^' in the text starts a superscript that
// runs to the end, drawn smaller and raised, so "10^x" and "SIN^-1" read as
// on the calculator without relying on superscript glyphs in the font.
// A legend too wide for its box is drawn in a smaller size rather than
// spilling over the key's edge.
void drawLegend(QPainter& p, const QRectF& box, const QString& text, const QFont& wanted,
                const QColor& colour, Qt::Alignment align = Qt::AlignCenter) {
    const qsizetype caret = text.indexOf(QLatin1Char('^'));
    const QString base = caret < 0 ? text : text.left(caret);
    const QString sup = caret < 0 ? QString() : text.mid(caret + 1);
    QFont font = wanted;
    QFont supFont = font;
    qreal width = 0;
    for (;;) {
        supFont.setPixelSize(std::max(6, font.pixelSize() * 7 / 10));
        width = QFontMetricsF(font).horizontalAdvance(base) +
                (sup.isEmpty() ? 0 : QFontMetricsF(supFont).horizontalAdvance(sup));
        if (width <= box.width() || font.pixelSize() <= 7) break;
        font.setPixelSize(font.pixelSize() - 1);
    }
    const QFontMetricsF fm(font);
    qreal x = box.left() + (box.width() - width) / 2;
    if (align & Qt::AlignRight) x = box.right() - width;
    if (align & Qt::AlignLeft) x = box.left();
    const qreal capHeight = fm.capHeight();
    qreal baseline = box.top() + (box.height() + capHeight) / 2;
    if (align & Qt::AlignBottom) baseline = box.bottom() - fm.descent() * 0.3;
    p.setPen(colour);
    p.setFont(font);
    p.drawText(QPointF(x, baseline), base);
    if (!sup.isEmpty()) {
        p.setFont(supFont);
        p.drawText(QPointF(x + fm.horizontalAdvance(base), baseline - capHeight * 0.55), sup);
    }
}

QImage blankImage(int w, int h, int scale) {
    QImage img(w * scale, h * scale, QImage::Format_RGB32);
    img.fill(kBody);
    return img;
}

void beginPainter(QPainter& p, int scale) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(scale, scale);
}

QImage cropBody(const QImage& body, const Rect& r, int scale) {
    return body.copy(r.x * scale, r.y * scale, r.w * scale, r.h * scale);
}

// The knob rests at the left end of its slot while the switch is off and at
// the right end while it is on, so the four switches show the modes.
void drawSlideSwitch(QPainter& p, const KeyPicture& key, bool on) {
    const qreal w = key.place.w;
    // The legend rides on the switch picture so it moves with the knob.
    drawLegend(p, QRectF(0, 0, w, 11), QString::fromUtf8(key.primary.c_str()),
               legendFont(9, true), QColor(0xd6, 0xcf, 0xc4));
    const QRectF slot(4, 13.5, w - 8, 14);
    p.setPen(QPen(QColor(0x46, 0x3f, 0x39), 1));
    p.setBrush(QColor(0x04, 0x04, 0x04));
    p.drawRoundedRect(slot, 3, 3);
    const qreal knobLeft = on ? slot.right() - 1.5 - 20 : slot.left() + 1.5;
    const QRectF knob(knobLeft, slot.top() + 1.5, 20, slot.height() - 3);
    QLinearGradient g(knob.topLeft(), knob.bottomLeft());
    g.setColorAt(0, QColor(0xe2, 0xde, 0xd6));
    g.setColorAt(1, QColor(0x8a, 0x85, 0x7e));
    p.setPen(QPen(QColor(0x5a, 0x56, 0x50), 0.8));
    p.setBrush(g);
    p.drawRoundedRect(knob, 2, 2);
    p.setPen(QPen(QColor(0x55, 0x51, 0x4b), 1));
    for (int i = -1; i <= 1; ++i) {
        const qreal x = knob.center().x() + i * 4;
        p.drawLine(QPointF(x, knob.top() + 2.5), QPointF(x, knob.bottom() - 2.5));
    }
}

void drawKeyCap(QPainter& p, const KeyPicture& key) {
    const qreal w = key.place.w;
    const qreal h = key.place.h;
    const bool shift = key.kind == KeyKind::Shift;
    // Skirt: the whole outline, seen as the key's shadowed sides.
    p.setPen(Qt::NoPen);
    p.setBrush(shift ? kShiftSkirt : kKeySkirt);
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 5, 5);
    // Front slope below the face, the part of a key seen from a low angle.
    p.setBrush(shift ? kShiftFront : kKeyFront);
    p.drawRoundedRect(QRectF(1.5, h - 12, w - 3, 10.5), 3, 3);
    // Face.
    const QRectF face(2.5, 1.5, w - 5, h - 9);
    QLinearGradient g(face.topLeft(), face.bottomLeft());
    g.setColorAt(0, shift ? kShiftFaceTop : kKeyFaceTop);
    g.setColorAt(1, shift ? kShiftFaceBottom : kKeyFaceBottom);
    p.setBrush(g);
    p.drawRoundedRect(face, 3.5, 3.5);
    p.setPen(QPen(shift ? QColor(0xff, 0xd0, 0x80) : QColor(0x66, 0x5d, 0x55), 0.8));
    p.drawLine(QPointF(face.left() + 3, face.top() + 0.6), QPointF(face.right() - 3, face.top() + 0.6));

    const QString primary = QString::fromUtf8(key.primary.c_str());
    if (!primary.isEmpty()) {
        const bool digit = primary.size() == 1 && primary.at(0).isDigit();
        const bool symbol = primary.size() == 1 && !digit;
        const int size = digit ? 18 : symbol ? 19 : 13;
        drawLegend(p, face.adjusted(4, 0, -4, -4), primary, legendFont(size, true), kLegend);
    }
    const QString alpha = QString::fromUtf8(key.alpha.c_str());
    if (!alpha.isEmpty()) {
        // A fixed baseline, so descenders such as the comma stay on the key.
        drawLegend(p, QRectF(w - 17, h - 18, 13, 13), alpha, legendFont(11, true), kBlue,
                   Qt::AlignRight | Qt::AlignVCenter);
    }
}

}  // namespace

QImage renderBody(int scale) {
    QImage img = blankImage(kBodyWidth, kBodyHeight, scale);
    QPainter p(&img);
    beginPainter(p, scale);

    p.setPen(QPen(kBodyEdge, 1.5));
    p.setBrush(kBody);
    p.drawRoundedRect(QRectF(1, 1, kBodyWidth - 2, kBodyHeight - 2), 14, 14);

    // Display housing and its LCD window.
    const Rect lcd = lcdWindow();
    p.setPen(QPen(kHousingEdge, 1));
    p.setBrush(kHousing);
    p.drawRoundedRect(QRectF(lcd.x - 12, lcd.y - 10, lcd.w + 24, lcd.h + 20), 8, 8);
    QLinearGradient g(QPointF(0, lcd.y), QPointF(0, lcd.bottom()));
    g.setColorAt(0, kLcdTop);
    g.setColorAt(1, kLcdBottom);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(lcd.x, lcd.y, lcd.w, lcd.h), 3, 3);
    // Inner shadow along the top and left, as if the glass sits below the bezel.
    p.setPen(QPen(QColor(0x46, 0x6e, 0x5a), 1.5));
    p.drawLine(QPointF(lcd.x + 2, lcd.y + 1), QPointF(lcd.right() - 2, lcd.y + 1));
    p.drawLine(QPointF(lcd.x + 1, lcd.y + 2), QPointF(lcd.x + 1, lcd.bottom() - 2));

    // Name plate between the switches and the keyboard.
    const qreal plateY = 160;
    p.setPen(QPen(kGold.darker(140), 1));
    p.drawLine(QPointF(28, plateY), QPointF(142, plateY));
    p.drawLine(QPointF(238, plateY), QPointF(352, plateY));
    drawLegend(p, QRectF(142, plateY - 8, 96, 16), QStringLiteral("ZELVAN 41"),
               legendFont(11, true), QColor(0xc9, 0xc2, 0xb6));

    // Keyboard panel.
    p.setPen(QPen(QColor(0x33, 0x2a, 0x24), 1));
    p.setBrush(kKeyboardPanel);
    p.drawRoundedRect(QRectF(14, 174, kBodyWidth - 28, kBodyHeight - 174 - 12), 8, 8);

    for (const auto& k : keyPictures()) {
        if (k.shifted.empty()) continue;
        const Rect r = shiftedLabelPlace(k);
        drawLegend(p, QRectF(r.x, r.y, r.w, r.h), QString::fromUtf8(k.shifted.c_str()),
                   legendFont(10, true), kGold);
    }
    return img;
}

QImage renderKey(const KeyPicture& key, const QImage& body, int scale, bool on) {
    QImage img = cropBody(body, key.place, scale);
    QPainter p(&img);
    beginPainter(p, scale);
    if (key.kind == KeyKind::Switch)
        drawSlideSwitch(p, key, on);
    else
        drawKeyCap(p, key);
    return img;
}

QImage renderTurbo(const QImage& body, int scale) {
    const Rect r = turboPlace();
    QImage img = cropBody(body, r, scale);
    QPainter p(&img);
    beginPainter(p, scale);
    p.setPen(QPen(QColor(0xff, 0x9a, 0x2e), 1));
    p.setBrush(QColor(0x3a, 0x16, 0x06));
    p.drawRoundedRect(QRectF(0.5, 0.5, r.w - 1, r.h - 1), 4, 4);
    drawLegend(p, QRectF(0, 0, r.w, r.h), QStringLiteral("TURBO"), legendFont(10, true),
               QColor(0xff, 0xb8, 0x4a));
    return img;
}

std::vector<NamedImage> renderAll(int scale) {
    std::vector<NamedImage> out;
    const QImage body = renderBody(scale);
    out.push_back({scaledName("back41.bmp", scale), body});
    for (const auto& k : keyPictures())
        out.push_back({scaledName(k.file, scale), renderKey(k, body, scale)});
    out.push_back({scaledName("add.bmp", scale), renderTurbo(body, scale)});
    return out;
}

std::vector<NamedImage> renderSwitchesOn(int scale) {
    std::vector<NamedImage> out;
    const QImage body = renderBody(scale);
    for (const auto& k : keyPictures())
        if (k.kind == KeyKind::Switch)
            out.push_back({scaledName(onName(k.file), scale), renderKey(k, body, scale, true)});
    return out;
}

QImage renderPreview(int scale) {
    const std::vector<NamedImage> images = renderAll(scale);
    const std::vector<Placement> places = allPlacements();
    QImage canvas = images.front().image.copy();
    QPainter p(&canvas);
    for (size_t i = 1; i < images.size(); ++i)
        p.drawImage(QPoint(places[i].place.x * scale, places[i].place.y * scale), images[i].image);

    beginPainter(p, scale);
    const DisplayGeometry& d = displayGeometry();
    // Mock display in the calculator window's default colours.
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(115, 182, 150));
    p.drawRect(QRectF(d.left, d.top, d.width, d.height));
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(24);
    p.setFont(mono);
    p.setPen(Qt::black);
    p.drawText(QRectF(d.left + 4, d.top, d.width - 8, d.height), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("-1.2345678901"));
    p.setPen(QPen(Qt::black, 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(d.expLeft, d.top, d.expWidth, d.height));
    p.drawText(QRectF(d.expLeft, d.top, d.expWidth - 4, d.height), Qt::AlignVCenter | Qt::AlignRight,
               QStringLiteral("-05"));
    QFont ann = legendFont(11, true);
    p.setFont(ann);
    p.setPen(Qt::black);
    const QStringList labels = {QStringLiteral("USER"), QStringLiteral("GRAD"),
                                QStringLiteral("SHIFT"), QStringLiteral("0 1 2 3 4"),
                                QStringLiteral("PRGM"), QStringLiteral("ALPHA")};
    qreal x = d.left;
    for (const QString& l : labels) {
        p.drawText(QRectF(x, d.annunciatorTop, 60, kAnnunciatorHeight), Qt::AlignVCenter, l);
        x += QFontMetricsF(ann).horizontalAdvance(l) + 12;
    }
    return canvas;
}

std::vector<NamedImage> renderBackdrops() {
    std::vector<NamedImage> out;
    const int n = 96;
    for (int k = 1; k <= kBackdrops; ++k) {
        QImage img(n, n, QImage::Format_RGB32);
        // Light tints, so that a window's text and a multiplied body stay
        // readable; seven hues in three kinds of pattern.
        const QColor base = QColor::fromHsv(((k - 1) % 7) * 51, 40 + 10 * ((k - 1) / 7), 250);
        const QColor line = base.darker(112);
        img.fill(base);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(line, 2));
        switch ((k - 1) / 7) {
            case 0:  // diagonal lines
                for (int d = -n; d < 2 * n; d += 12) p.drawLine(d, 0, d + n, n);
                break;
            case 1:  // dots
                p.setBrush(line);
                for (int y = 6; y < n; y += 16)
                    for (int x = 6 + (y / 16 % 2) * 8; x < n; x += 16) p.drawEllipse(QPointF(x, y), 2.2, 2.2);
                break;
            default:  // a fine weave
                for (int d = 0; d < n; d += 8) {
                    p.drawLine(d, 0, d, n);
                    p.drawLine(0, d, n, d);
                }
                break;
        }
        p.end();
        char name[16];
        std::snprintf(name, sizeof name, "back%02d.png", k);
        out.push_back({name, img});
    }
    return out;
}

bool writeAll(const QString& dir, QString& error) {
    if (!QDir().mkpath(dir)) {
        error = QStringLiteral("cannot create the folder %1").arg(dir);
        return false;
    }
    const QDir out(dir);
    for (int scale : {1, 2}) {
        std::vector<NamedImage> all = renderAll(scale);
        for (auto& n : renderSwitchesOn(scale)) all.push_back(std::move(n));
        for (const auto& n : all) {
            const QString path = out.filePath(QString::fromStdString(n.file));
            if (!n.image.save(path, "BMP")) {
                error = QStringLiteral("cannot write %1").arg(path);
                return false;
            }
        }
    }
    for (const auto& n : renderBackdrops()) {
        const QString path = out.filePath(QString::fromStdString(n.file));
        if (!n.image.save(path, "PNG")) {
            error = QStringLiteral("cannot write %1").arg(path);
            return false;
        }
    }
    const QString layoutPath = out.filePath(QStringLiteral("layout.txt"));
    QFile f(layoutPath);
    const QByteArray text = QByteArray::fromStdString(layoutText());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size() ||
        !f.flush()) {
        error = QStringLiteral("cannot write %1").arg(layoutPath);
        return false;
    }
    return true;
}

}  // namespace pictures

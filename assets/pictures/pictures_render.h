// Draws the calculator pictures with QPainter. Everything is drawn in body
// pixels at scale 1 and scaled by the painter, so the @2x pictures are the same
// drawing at twice the resolution, not an enlarged copy.
#pragma once

#include <QImage>
#include <QString>

#include <vector>

#include "pictures_layout.h"

namespace pictures {

QImage renderBody(int scale);

// A key picture. `body` must be renderBody(scale): the key is drawn over the
// piece of body it covers, so its corners blend into the body when placed.
// A slide switch is drawn off (knob left) unless `on` (knob right).
QImage renderKey(const KeyPicture& key, const QImage& body, int scale, bool on = false);

QImage renderTurbo(const QImage& body, int scale);

struct NamedImage {
    std::string file;  // already carrying the @2x suffix for scale 2
    QImage image;
};

// Every picture of the calculator at the given scale, in layout order.
std::vector<NamedImage> renderAll(int scale);

// The four slide switches in their on position ("teclaon-on.bmp" ...), at
// the places of their off pictures.
std::vector<NamedImage> renderSwitchesOn(int scale);

// The 21 background pictures of the "Back picture" window ("back01.png" ...
// "back21.png"): small tiles, laid over a window's background (and over the
// calculator's body, which keeps its printing).
constexpr int kBackdrops = 21;
std::vector<NamedImage> renderBackdrops();

// The body with every picture placed where the layout puts it, plus a mock
// display line, exponent and annunciators in the display geometry, so the
// layout can be checked by eye.
QImage renderPreview(int scale);

// Writes every picture at scales 1 and 2 and layout.txt into `dir`, creating
// it when missing. Returns false and a message naming the failing file.
bool writeAll(const QString& dir, QString& error);

}  // namespace pictures

/*
 * Checks the picture code from pure geometry up to the files on disk. The layout tests compare
 * rectangles, legends and text without drawing; the render tests sample pixels of images that are
 * drawn once per scale and then cached; the file tests write into temporary folders and also run
 * the generator as a separate process. main has to create the Qt application before any test runs,
 * because drawing text needs it.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <set>

#include "pictures_icon.h"
#include "pictures_layout.h"
#include "pictures_render.h"

using namespace pictures;

namespace {

// Written out by hand rather than taken from keyPictures, so a key that is moved, lost or added in
// the table shows up as a difference.
const std::vector<std::string> kGateOrder = {
    "01", "02", "03", "04", "11", "12", "13", "14", "15", "21", "22", "23", "24",
    "25", "31", "32", "33", "34", "35", "41", "42", "43", "44", "51", "52", "53",
    "54", "61", "62", "63", "64", "71", "72", "73", "74", "81", "82", "83", "84"};

const KeyPicture& key(const std::string& code) {
    const KeyPicture* k = findKey(code);
    // Throwing makes a mistyped code fail the one test that used it, where dereferencing the null
    // pointer would end the whole run.
    if (!k) throw std::runtime_error("no key " + code);
    return *k;
}

// Counts pixels in a rectangle (in scaled pixels) that satisfy `pred`.
template <typename Pred>
int countPixels(const QImage& img, int x, int y, int w, int h, Pred pred) {
    // The rectangle must lie inside the image. Callers multiply layout coordinates by the scale
    // themselves.
    int n = 0;
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            if (pred(QColor(img.pixel(i, j)))) ++n;
    return n;
}

// The colour tests use wide margins because antialiasing mixes a legend with what lies behind it.
// The pure blue legend (108, 180, 255) passes, since 255 is above 108 + 60, while the white one
// (245, 242, 235) does not.
bool isBlue(const QColor& c) { return c.blue() > 150 && c.blue() > c.red() + 60; }
// The legend gold (227, 168, 62) passes because 62 is below 168 - 50 = 118. The face colours of
// the shift key pass as well.
bool isGold(const QColor& c) { return c.red() > 150 && c.green() > 90 && c.blue() < c.green() - 50; }
bool isWhite(const QColor& c) { return c.red() > 200 && c.green() > 200 && c.blue() > 190; }

// The images of one scale, with the body also kept by itself because renderKey needs the body of
// the same scale as its background.
struct Rendered {
    QImage body;
    std::vector<NamedImage> all;
};

// Draws a scale on first use and hands out the cached result afterwards. Adding a second scale
// does not move the entries of a std::map, so references returned earlier remain valid.
const Rendered& rendered(int scale) {
    static std::map<int, Rendered> cache;
    auto it = cache.find(scale);
    if (it == cache.end()) {
        Rendered r;
        r.all = renderAll(scale);
        // renderAll puts the body first, so it need not be drawn a second time.
        r.body = r.all.front().image;
        it = cache.emplace(scale, std::move(r)).first;
    }
    return it->second;
}

// Draws the key anew on each call, over the cached body. Switches come out in their off position.
QImage keyImage(const std::string& code, int scale) {
    return renderKey(key(code), rendered(scale).body, scale);
}

}  // namespace

// ---------------------------------------------------------------- layout

TEST(PicturesLayout, KeysAreTheCalculatorKeysInGateOrderWithTheirFileNames) {
    const auto& keys = keyPictures();
    // Must stop the test on a mismatch, as the loop below indexes both lists with one counter.
    ASSERT_EQ(keys.size(), kGateOrder.size());
    // The four switches have names of their own; the other files are named after their key code.
    const std::map<std::string, std::string> topRow = {
        {"01", "teclaon.bmp"}, {"02", "teclauser.bmp"}, {"03", "teclaprgm.bmp"},
        {"04", "teclaalpha.bmp"}};
    for (size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(kGateOrder[i]);
        EXPECT_EQ(keys[i].code, kGateOrder[i]);
        const auto top = topRow.find(keys[i].code);
        const std::string file =
            top != topRow.end() ? top->second : "tecla" + keys[i].code + ".bmp";
        EXPECT_EQ(keys[i].file, file);
        // Checks both directions: each of the four is a switch, and no other key is.
        EXPECT_EQ(keys[i].kind == KeyKind::Switch, top != topRow.end());
    }
    EXPECT_EQ(key("31").kind, KeyKind::Shift);
    // Row 4 ends at 44 because ENTER takes two columns, so 45 looks plausible but does not exist.
    EXPECT_EQ(findKey("45"), nullptr);
    EXPECT_EQ(findKey(""), nullptr);
}

TEST(PicturesLayout, LegendsFollowTheKeyTable) {
    struct Row {
        const char* code;
        const char* primary;
        const char* shifted;
        const char* alpha;
    };
    // A sample chosen for its special cases: legends with symbols or superscripts, keys without an
    // alpha character, and the shift key without any legend.
    const Row rows[] = {
        {"11", "\u03A3+", "\u03A3\u2212", "A"}, {"12", "1/x", "y^x", "B"},
        {"21", "x\u2277y", "CL\u03A3", "F"},     {"25", "TAN", "TAN^-1", "J"},
        {"32", "XEQ", "ASN", "K"},               {"35", "SST", "BST", ""},
        {"41", "ENTER \u2191", "CATALOG", "N"}, {"44", "\u2190", "CL X/A", ""},
        {"54", "9", "FS?", "T"},                 {"73", "2", "SCI", "="},
        {"74", "3", "ENG", "?"},                 {"81", "\u00F7", "x=0?", ":"},
        {"82", "0", "\u03C0", "\u2423"},         {"83", "\u2022", "LASTX", ","},
        {"84", "R/S", "VIEW", ""},               {"31", "", "", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        EXPECT_EQ(key(r.code).primary, r.primary);
        EXPECT_EQ(key(r.code).shifted, r.shifted);
        EXPECT_EQ(key(r.code).alpha, r.alpha);
    }
    // The 26 letters and the other alpha characters of rows 1 to 8 each sit on
    // exactly one key.
    std::set<std::string> seen;
    // insert reports false in its second member when the character is already there, which exposes
    // two keys sharing one.
    for (const auto& k : keyPictures())
        if (!k.alpha.empty()) EXPECT_TRUE(seen.insert(k.alpha).second) << k.alpha;
    // Together with the duplicate check above, this proves that each letter is on one key and none
    // is missing.
    for (char c = 'A'; c <= 'Z'; ++c) EXPECT_EQ(seen.count(std::string(1, c)), 1u) << c;
}

TEST(PicturesLayout, PicturesLieOnTheBodyAndNeverOverlap) {
    const auto places = allPlacements();
    // One body, 39 keys and the turbo indicator.
    ASSERT_EQ(places.size(), 41u);
    EXPECT_EQ(places.front().file, "back41.bmp");
    EXPECT_EQ(places.back().file, "add.bmp");
    std::set<std::string> names;
    for (size_t i = 0; i < places.size(); ++i) {
        SCOPED_TRACE(places[i].file);
        EXPECT_TRUE(names.insert(places[i].file).second);
        EXPECT_TRUE(bodyRect().contains(places[i].place));
        // The body lies under all the other pictures, so the overlap checks would fail for it by
        // design.
        if (i == 0) continue;
        EXPECT_FALSE(lcdWindow().intersects(places[i].place));
        // Starting at i + 1 compares each pair once and never a picture with itself. Rectangles
        // that merely share an edge do not count as overlapping.
        for (size_t j = i + 1; j < places.size(); ++j)
            EXPECT_FALSE(places[i].place.intersects(places[j].place)) << places[j].file;
    }
    // A key pressed moves 2 pixels (up, or sideways for the switches); it must
    // not slide over its neighbour or off the body.
    for (const auto& k : keyPictures()) {
        SCOPED_TRACE(k.code);
        Rect moved = k.place;
        // Tries left, right and up for every key, whatever its kind. The narrowest gap between
        // neighbours in a row is 16 pixels, so a shift of 2 leaves ample room.
        for (Rect m : {Rect{moved.x - 2, moved.y, moved.w, moved.h},
                       Rect{moved.x + 2, moved.y, moved.w, moved.h},
                       Rect{moved.x, moved.y - 2, moved.w, moved.h}}) {
            EXPECT_TRUE(bodyRect().contains(m));
            for (const auto& o : keyPictures())
                if (o.code != k.code) EXPECT_FALSE(m.intersects(o.place)) << o.code;
        }
    }
}

TEST(PicturesLayout, GoldLegendsSitAboveTheirKeysClearOfOtherKeys) {
    for (const auto& k : keyPictures()) {
        // Switches carry their legend inside their own picture, so there is no gold legend to
        // check.
        if (k.kind == KeyKind::Switch) continue;
        SCOPED_TRACE(k.code);
        const Rect legend = shiftedLabelPlace(k);
        // The band starts 14 pixels above the key and is 13 high. For key 11 it runs from 180 to
        // 193, and the key starts at 194.
        EXPECT_EQ(legend.bottom(), k.place.y - 1);
        EXPECT_LE(legend.x, k.place.x);
        EXPECT_GE(legend.right(), k.place.right());
        EXPECT_TRUE(bodyRect().contains(legend));
        // Includes the key itself, so a legend reaching down onto its own key fails too.
        for (const auto& o : keyPictures()) EXPECT_FALSE(legend.intersects(o.place)) << o.code;
    }
}

TEST(PicturesLayout, KeyboardFollowsTheHp41Arrangement) {
    // Five columns in rows 1 to 3; row 4 keeps that grid with ENTER over the
    // first two columns; rows 5 to 8 have four keys over the same width.
    for (int row = 1; row <= 8; ++row) {
        // Row 4 has four keys like the rows below it, although it follows the five-column grid.
        const int cols = row <= 3 ? 5 : 4;
        // Codes are row * 10 + position, so row 3 runs from 31 to 35 and row 8 from 81 to 84.
        const std::string first = std::to_string(row * 10 + 1);
        const std::string last = std::to_string(row * 10 + cols);
        SCOPED_TRACE(row);
        EXPECT_EQ(key(first).place.x, key("11").place.x);
        // Ties the narrow and the wide grid together: both must end at 352, so a changed width or
        // pitch that breaks the common edge fails here.
        EXPECT_EQ(key(last).place.right(), key("15").place.right());
        for (int c = 1; c <= cols; ++c) {
            const KeyPicture& k = key(std::to_string(row * 10 + c));
            EXPECT_EQ(k.place.y, key(first).place.y);
            EXPECT_EQ(k.place.h, key("11").place.h);
            if (c > 1) EXPECT_LT(key(std::to_string(row * 10 + c - 1)).place.right(), k.place.x);
        }
        // row * 10 - 9 is the first key of the row above: for row 4 it is 31.
        if (row > 1) EXPECT_GT(key(first).place.y, key(std::to_string(row * 10 - 9)).place.bottom());
    }
    // ENTER must end where the second column ends, at 148, and the next key must start in the
    // third column, at 164.
    EXPECT_EQ(key("41").place.right(), key("12").place.right());
    EXPECT_EQ(key("42").place.x, key("13").place.x);
    EXPECT_EQ(key("44").place.x, key("15").place.x);

    // The slide switches: one row between the LCD window and the keyboard,
    // ON and USER as the left pair, PRGM and ALPHA as the right pair.
    for (const char* code : {"01", "02", "03", "04"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(key(code).place.y, key("01").place.y);
        EXPECT_GT(key(code).place.y, lcdWindow().bottom());
        // Compared with the top of the legend band, not of the key, because the gold text above
        // row 1 needs its space as well. The switches end at 148 and the band begins at 180.
        EXPECT_LT(key(code).place.bottom(), shiftedLabelPlace(key("11")).y);
    }
    EXPECT_LT(key("01").place.right(), key("02").place.x);
    EXPECT_LT(key("02").place.right(), key("03").place.x);
    EXPECT_LT(key("03").place.right(), key("04").place.x);
    EXPECT_EQ(key("01").place.x, key("11").place.x);
    EXPECT_EQ(key("04").place.right(), key("15").place.right());
}

TEST(PicturesLayout, DisplayGeometryFitsTheLcdWindow) {
    const DisplayGeometry& d = displayGeometry();
    const Rect lcd = lcdWindow();
    const Rect display{d.left, d.top, d.width, d.height};
    // With the display border on, the exponent box sits 2 pixels lower.
    const Rect exponent{d.expLeft, d.top + 2, d.expWidth, d.height};
    // Stretches from the left of the display box to the right of the exponent box: 286 + 58 - 36 =
    // 308 pixels wide.
    const Rect annunciators{d.left, d.annunciatorTop, d.expLeft + d.expWidth - d.left,
                            kAnnunciatorHeight};
    EXPECT_TRUE(lcd.contains(display));
    EXPECT_TRUE(lcd.contains(exponent));
    EXPECT_TRUE(lcd.contains(annunciators));
    // Strictly greater, so a gap remains between the two boxes: the display ends at 282 and the
    // exponent starts at 286.
    EXPECT_GT(exponent.x, display.right());
    // Measured against the lowered exponent box, which ends at 30 + 2 + 40 = 72; the annunciators
    // start at 78.
    EXPECT_GT(d.annunciatorTop, exponent.bottom());
    // Room for a 12-character display line and a signed 3-digit exponent.
    EXPECT_GE(d.width, 12 * 14);
    // Allows 12 pixels for each of four characters, the sign and three digits: 48 of the 58
    // available.
    EXPECT_GE(d.expWidth, 4 * 12);
}

TEST(PicturesLayout, LayoutTextRoundTripsAndDocumentsItsColumns) {
    const std::string text = layoutText();
    ASSERT_FALSE(text.empty());
    // parseLayout skips the line because of this character; without it the column description
    // would be read as a malformed picture line.
    EXPECT_EQ(text[0], '#');
    EXPECT_NE(text.find("x y width height"), std::string::npos);
    std::vector<Placement> back;
    std::string error;
    ASSERT_TRUE(parseLayout(text, back, error)) << error;
    const auto places = allPlacements();
    // Has to hold before the loop, which reads both lists by the same index.
    ASSERT_EQ(back.size(), places.size());
    for (size_t i = 0; i < places.size(); ++i) {
        EXPECT_EQ(back[i].file, places[i].file);
        EXPECT_EQ(back[i].place.x, places[i].place.x);
        EXPECT_EQ(back[i].place.y, places[i].place.y);
        EXPECT_EQ(back[i].place.w, places[i].place.w);
        EXPECT_EQ(back[i].place.h, places[i].place.h);
    }
}

TEST(PicturesLayout, ParseLayoutAcceptsCommentsAndBlankLinesAndRejectsBadLines) {
    std::vector<Placement> out;
    std::string error;
    // Covers a comment, an empty line, a line of blanks with a carriage return, a picture line
    // with the same ending, and an indented comment. One placement must remain.
    ASSERT_TRUE(parseLayout("# c\n\n  \r\ntecla11.bmp 28 194 52 36\r\n  # c2\n", out, error));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].file, "tecla11.bmp");
    EXPECT_EQ(out[0].place.h, 36);

    const struct {
        const char* text;
        const char* where;
    } bad[] = {
        {"tecla11.bmp 28 194 52\n", "line 1"},
        {"# ok\ntecla11.bmp a 194 52 36\n", "line 2"},
        {"tecla11.bmp 28 194 52 36 9\n", "line 1"},
        {"a.bmp 1 2 3 4\nb.bmp 1 2 0 4\n", "line 2"},
        {"a.bmp 1 2 3 -4\n", "line 1"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.text);
        // Puts an entry in beforehand, so the emptiness check below proves that the parser
        // discards what the caller passed in.
        out.push_back({"stale", {}});
        error.clear();
        EXPECT_FALSE(parseLayout(b.text, out, error));
        EXPECT_NE(error.find(b.where), std::string::npos) << error;
        // In the case with a good first line this also shows that the accepted placement is thrown
        // away.
        EXPECT_TRUE(out.empty());
    }
}

TEST(PicturesLayout, ScaledNames) {
    const struct {
        const char* file;
        int scale;
        const char* want;
    } rows[] = {{"tecla11.bmp", 1, "tecla11.bmp"},
                {"tecla11.bmp", 2, "tecla11@2x.bmp"},
                {"back41.bmp", 2, "back41@2x.bmp"},
                {"noext", 2, "noext@2x"}};
    // Scale 1 must return the name untouched, and a name without a dot gets the suffix at its end.
    for (const auto& r : rows) EXPECT_EQ(scaledName(r.file, r.scale), r.want);
}

// ---------------------------------------------------------------- drawing

TEST(PicturesRender, EveryPictureHasItsLayoutSizeAtBothScales) {
    const auto places = allPlacements();
    for (int scale : {1, 2}) {
        const auto& all = rendered(scale).all;
        // Images and placements are matched by position from here on, the same pairing
        // renderPreview relies on.
        ASSERT_EQ(all.size(), places.size());
        for (size_t i = 0; i < all.size(); ++i) {
            SCOPED_TRACE(all[i].file);
            // Comparing names first shows that the sizes below belong to the same picture.
            EXPECT_EQ(all[i].file, scaledName(places[i].file, scale));
            EXPECT_EQ(all[i].image.width(), places[i].place.w * scale);
            EXPECT_EQ(all[i].image.height(), places[i].place.h * scale);
        }
    }
}

TEST(PicturesRender, KeyCornersBlendIntoTheBodyBehindThem) {
    for (int scale : {1, 2}) {
        const QImage& body = rendered(scale).body;
        for (const auto& k : keyPictures()) {
            SCOPED_TRACE(k.code + " scale " + std::to_string(scale));
            const QImage img = keyImage(k.code, scale);
            // The cap is a rounded shape, so the outermost corner pixel must still be the body
            // pixel that was copied there.
            EXPECT_EQ(img.pixel(0, 0), body.pixel(k.place.x * scale, k.place.y * scale));
            // right() is one past the last column, hence the - 1 after scaling. For key 11 at
            // scale 2 the column is 80 * 2 - 1 = 159.
            EXPECT_EQ(img.pixel(img.width() - 1, 0),
                      body.pixel(k.place.right() * scale - 1, k.place.y * scale));
        }
    }
}

TEST(PicturesRender, LegendsShowInTheirColoursOnlyWhereTheyBelong) {
    for (int scale : {1, 2}) {
        const QImage& body = rendered(scale).body;
        for (const auto& k : keyPictures()) {
            // Switch legends use a different colour and sit beside a light knob, so these colour
            // rules do not apply to them.
            if (k.kind == KeyKind::Switch) continue;
            SCOPED_TRACE(k.code + " scale " + std::to_string(scale));
            const QImage img = keyImage(k.code, scale);
            const int w = img.width(), h = img.height();
            // Blue alpha character in the lower right quarter of the key.
            const int blue = countPixels(img, w / 2, h / 2, w - w / 2, h - h / 2, isBlue);
            // Compares two conditions, so a missing character fails and so does blue on a key that
            // should have none.
            EXPECT_EQ(blue > 0, !k.alpha.empty()) << blue;
            // The alpha box starts 18 pixels above the bottom of a 36 pixel key, so no blue may
            // appear in the upper half.
            EXPECT_EQ(countPixels(img, 0, 0, w, h / 2, isBlue), 0);
            // White primary legend on the face.
            const int white = countPixels(img, 0, 0, w, h, isWhite);
            // For the shift key this also confirms that its bright gold face is not mistaken for a
            // white legend.
            EXPECT_EQ(white > 0, !k.primary.empty()) << white;
            // Gold shifted legend on the body above the key.
            const Rect r = shiftedLabelPlace(k);
            // Counted on the body image, since shifted legends are printed there and not on the
            // key pictures. The legend boxes do not touch, so a neighbour's text cannot add to the
            // count.
            const int gold =
                countPixels(body, r.x * scale, r.y * scale, r.w * scale, r.h * scale, isGold);
            EXPECT_EQ(gold > 0, !k.shifted.empty()) << gold;
        }
    }
}

TEST(PicturesRender, ShiftKeyIsGoldAndOtherKeysAreDark) {
    const QImage shift = keyImage("31", 1);
    // A third of the way down is 36 / 3 = 12, well inside the face, which ends at 28.5.
    const QColor face(shift.pixel(shift.width() / 2, shift.height() / 3));
    EXPECT_TRUE(isGold(face)) << face.name().toStdString();
    for (const char* code : {"11", "41", "52", "84"}) {
        const QImage img = keyImage(code, 1);
        // Column 4 is on the face, which begins at 2.5, but left of the legend box, which begins
        // at 6.5, so white text cannot disturb the sample.
        const QColor c(img.pixel(4, img.height() / 3));
        EXPECT_LT(c.lightness(), 90) << code << ' ' << c.name().toStdString();
    }
}

TEST(PicturesRender, BodyIsDarkWithAGreenishGreyLcdUnderTheDisplay) {
    for (int scale : {1, 2}) {
        const QImage& body = rendered(scale).body;
        const DisplayGeometry& d = displayGeometry();
        // One point each in the display box, the exponent box and the annunciator row. The body
        // picture shows bare glass there, as renderBody draws none of the three.
        for (QPoint at : {QPoint(d.left + d.width / 2, d.top + d.height / 2),
                          QPoint(d.expLeft + d.expWidth / 2, d.top + d.height / 2),
                          QPoint(d.left + 10, d.annunciatorTop + kAnnunciatorHeight / 2)}) {
            const QColor c(body.pixel(at * scale));
            EXPECT_GT(c.green(), c.red());
            EXPECT_GT(c.green(), c.blue());
            // The glass runs from (122, 188, 157) to (106, 170, 140), which gives a lightness of
            // about 155 down to 138.
            EXPECT_GT(c.lightness(), 110);
            EXPECT_LT(c.hslSaturation(), 90);
        }
        // This point is on the keyboard panel, which starts at 14, but left of the first gold
        // legends, which start at 22.
        const QColor panel(body.pixel(QPoint(20, 400) * scale));
        EXPECT_LT(panel.lightness(), 50);
        // Red no weaker than blue keeps the dark panel on the brown side instead of a bluish
        // black.
        EXPECT_GE(panel.red(), panel.blue());
    }
}

TEST(PicturesRender, TwiceScaleIsARedrawNotAnEnlargedCopy) {
    // An enlarged copy would repeat every pixel in 2x2 blocks; a redraw has
    // antialiased edges that differ inside those blocks.
    const QImage img = keyImage("14", 2);
    // Compares the upper left with the lower right pixel of each 2x2 block. An enlarged copy would
    // give exactly 0.
    int differing = 0;
    for (int y = 0; y + 1 < img.height(); y += 2)
        for (int x = 0; x + 1 < img.width(); x += 2)
            if (img.pixel(x, y) != img.pixel(x + 1, y + 1)) ++differing;
    EXPECT_GT(differing, 20);
}

// ---------------------------------------------------------------- files

TEST(PicturesFiles, WriteAllWritesEveryPictureAtBothScalesAndTheLayout) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // None of these folders exists yet, so writeAll has to create the whole chain.
    const QString dir = tmp.filePath(QStringLiteral("a/b/bmps"));
    QString error;
    ASSERT_TRUE(writeAll(dir, error)) << error.toStdString();
    for (const auto& p : allPlacements()) {
        for (int scale : {1, 2}) {
            const QString path = QDir(dir).filePath(QString::fromStdString(scaledName(p.file, scale)));
            SCOPED_TRACE(path.toStdString());
            QImage img;
            // Naming the format makes the load fail if the file holds something other than a BMP,
            // whatever its extension says.
            ASSERT_TRUE(img.load(path, "BMP"));
            EXPECT_EQ(img.width(), p.place.w * scale);
            EXPECT_EQ(img.height(), p.place.h * scale);
        }
    }
    QFile layout(QDir(dir).filePath(QStringLiteral("layout.txt")));
    ASSERT_TRUE(layout.open(QIODevice::ReadOnly));
    // Compared as raw bytes, so any conversion of line ends while writing would fail here.
    EXPECT_EQ(layout.readAll().toStdString(), layoutText());
    // The four switches have an on picture too, at both scales.
    for (const char* name : {"teclaon-on.bmp", "teclauser-on.bmp", "teclaprgm-on.bmp", "teclaalpha-on.bmp",
                             "teclaalpha-on@2x.bmp"})
        EXPECT_TRUE(QFileInfo::exists(QDir(dir).filePath(QString::fromLatin1(name)))) << name;
    // 45 pictures at two scales, the layout file and 21 backdrops: 90 + 1 + 21 = 112. An exact
    // count also catches files that should not be there.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), (41 + 4) * 2 + 1 + kBackdrops);
}

// The knob sits at the left end of the slot when off and the right end when
// on: the light knob's columns move from the left half to the right half.
TEST(PicturesSwitches, TheKnobShowsTheSwitchPosition) {
    for (int scale : {1, 2}) {
        const QImage body = renderBody(scale);
        const KeyPicture* on = findKey("01");
        ASSERT_NE(on, nullptr);
        // Returns the knob's centre as a fraction of the picture width, so the same limits serve
        // both scales.
        auto knobcentre = [&](const QImage& img) {
            // Mean x of the bright knob pixels in the slot's middle row.
            const int y = int(20.5 * scale);
            double sum = 0;
            int n = 0;
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) > 150) { sum += x; ++n; }
            // With no bright pixel the result is -1, which fails the lower limits below instead of
            // dividing by zero.
            return n ? sum / n / img.width() : -1.0;
        };
        // The knob runs from 5.5 to 25.5 when off, centred at 15.5 / 52, about 0.30. When on it
        // runs from 26.5 to 46.5, centred at about 0.70.
        const double off = knobcentre(renderKey(*on, body, scale, false));
        const double lit = knobcentre(renderKey(*on, body, scale, true));
        SCOPED_TRACE(scale);
        EXPECT_GT(off, 0.0);
        EXPECT_LT(off, 0.45);
        EXPECT_GT(lit, 0.55);
    }
    EXPECT_EQ(onName("teclaon.bmp"), "teclaon-on.bmp");
    // Shows the required order of the two calls: first the position, then the scale.
    EXPECT_EQ(scaledName(onName("teclaprgm.bmp"), 2), "teclaprgm-on@2x.bmp");
}

// The SVG and the PNG icon are one drawing: every rectangle of the SVG is
// painted in its colour at its place in the PNG.
TEST(PicturesIcon, SvgAndPngAreTheSameDrawing) {
    const QString svg = iconSvg();
    EXPECT_TRUE(svg.startsWith(QStringLiteral("<?xml")));
    EXPECT_TRUE(svg.contains(QStringLiteral("viewBox=\"0 0 256 256\"")));
    // At 256 pixels one SVG unit is one image pixel, so coordinates from the SVG can be used on
    // the PNG directly.
    const QImage png = renderIcon(256);
    EXPECT_EQ(png.size(), QSize(256, 256));
    EXPECT_EQ(qAlpha(png.pixel(2, 2)), 0);  // transparent around the case
    QRegularExpression rect(QStringLiteral("<rect x=\"([0-9.]+)\" y=\"([0-9.]+)\" width=\"([0-9.]+)\" "
                                           "height=\"([0-9.]+)\" rx=\"[0-9.]+\" fill=\"(#[0-9a-f]{6})\""));
    int n = 0;
    // Captures 1 to 4 hold the position and size, capture 5 the fill colour.
    for (auto it = rect.globalMatch(svg); it.hasNext();) {
        auto m = it.next();
        const QRectF r(m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                       m.captured(4).toDouble());
        const QColor want(m.captured(5));
        // Samples the centre, away from rounded corners and antialiased edges.
        const QColor got = png.pixelColor(r.center().toPoint());
        // Allows a total difference of 6 over the three channels for rounding.
        EXPECT_LE(std::abs(got.red() - want.red()) + std::abs(got.green() - want.green()) +
                      std::abs(got.blue() - want.blue()), 6)
            << m.captured(0).toStdString();
        ++n;
    }
    // Guards the loop itself: if the SVG were written differently and the pattern matched nothing,
    // no comparison would run and the test would pass without checking anything.
    EXPECT_GT(n, 10);
    QTemporaryDir tmp;
    QString error;
    // One requested size must produce two files, x-48.png and x.svg.
    ASSERT_TRUE(writeIcons(tmp.path(), QStringLiteral("x"), {48}, error)) << error.toStdString();
    EXPECT_EQ(QImage(tmp.filePath(QStringLiteral("x-48.png"))).size(), QSize(48, 48));
    QFile f(tmp.filePath(QStringLiteral("x.svg")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), svg);
}

TEST(PicturesFiles, WriteAllReportsAFolderItCannotCreate) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString file = tmp.filePath(QStringLiteral("plain"));
    QFile f(file);
    // Creates an ordinary file, which then stands where a parent folder would be needed, so making
    // the folder below it must fail.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QString error;
    EXPECT_FALSE(writeAll(file + QStringLiteral("/bmps"), error));
    // The message has to name the folder, so that a user can tell what went wrong.
    EXPECT_TRUE(error.contains(QStringLiteral("plain/bmps"))) << error.toStdString();
}

TEST(PicturesFiles, GenpicturesCommandLine) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString preview = tmp.filePath(QStringLiteral("preview.png"));
    const struct {
        QStringList args;
        int exitCode;
        const char* stderrHas;
    } rows[] = {
        {{}, 2, "usage"},
        {{QStringLiteral("--bogus")}, 2, "usage"},
        {{QStringLiteral("a"), QStringLiteral("b")}, 2, "usage"},
        {{QStringLiteral("--preview")}, 2, "usage"},
        {{QStringLiteral("--preview"), preview, QStringLiteral("3")}, 1, "scale must be 1 or 2"},
        {{QStringLiteral("--preview"), preview, QStringLiteral("x")}, 1, "scale must be 1 or 2"},
        {{QStringLiteral("--preview"), tmp.filePath(QStringLiteral("no/such/dir/p.png"))}, 1,
         "cannot write"},
        {{QStringLiteral("--preview"), preview, QStringLiteral("2")}, 0, ""},
        {{tmp.filePath(QStringLiteral("out"))}, 0, ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.args.join(QLatin1Char(' ')).toStdString());
        QProcess p;
        // The child inherits this process's environment, including the platform setting made in
        // main, so it can draw without a display too.
        p.start(QStringLiteral(GENPICTURES_BINARY), r.args);
        // Allows two minutes, as a full run draws and writes 112 files. The assertion stops the
        // test before it reads an exit code that is not there yet.
        ASSERT_TRUE(p.waitForFinished(120000));
        // A crash must not pass for an ordinary exit that happens to carry the expected code.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), r.exitCode);
        EXPECT_TRUE(QString::fromLocal8Bit(p.readAllStandardError()).contains(QLatin1String(r.stderrHas)));
    }
    QImage img;
    ASSERT_TRUE(img.load(preview, "PNG"));
    // At scale 2 the preview measures 760 by 1400 pixels.
    EXPECT_EQ(img.size(), QSize(kBodyWidth * 2, kBodyHeight * 2));
    EXPECT_TRUE(QFile::exists(tmp.filePath(QStringLiteral("out/tecla84@2x.bmp"))));
    EXPECT_TRUE(QFile::exists(tmp.filePath(QStringLiteral("out/layout.txt"))));
}

int main(int argc, char** argv) {
    // Fonts and images need a GUI application; no display is needed to draw.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform is chosen in this constructor, so the variable has to be set before it. A value
    // already present in the environment is respected.
    QGuiApplication app(argc, argv);
    // Runs after Qt has taken the options it recognises out of argc and argv, and removes the test
    // framework's own.
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

/*
 * Computes where the calculator's pictures sit on the body and converts that list to text and
 * back. A few grid constants feed the rectangle helpers, buildKeys joins those rectangles with
 * file names and legends, and keyPictures keeps the resulting table for the rest of the program.
 * findKey and allPlacements read that table, and layoutText writes the placements in the form
 * parseLayout accepts. Table order matters: renderPreview pairs its images with allPlacements by
 * index.
 */
#include "pictures_layout.h"

#include <cstdio>
#include <sstream>

namespace pictures {

namespace {

// Keyboard grid. Rows 1 to 3 have five keys, row 4 the double-width ENTER and
// three keys on the same five-column grid, rows 5 to 8 four wider keys that
// span the same width, as on the HP-41.
constexpr int kGridLeft = 28;
// Leaves equal margins: the grid ends at 28 + 324 = 352, and 380 - 352 is again 28.
constexpr int kGridWidth = 324;
constexpr int kFirstRowTop = 180;   // top of the gold legend band of row 1
// A row uses 14 pixels for the legend band and 36 for the key, so 13 bare pixels remain before the
// next band.
constexpr int kRowPitch = 63;
constexpr int kLegendBand = 14;     // gold legend band above each key
constexpr int kKeyHeight = 36;

constexpr int kNarrowKey = 52;
constexpr int kNarrowPitch = 68;    // (324 - 52) / 4
constexpr int kWideKey = 69;
// Both pitches are tied to the key widths so the right edges agree: 28 + 4 * 68 + 52 and 28 + 3 *
// 85 + 69 are both 352. Changing a width means recomputing its pitch.
constexpr int kWidePitch = 85;      // (324 - 69) / 3

// The slide switches sit in one row under the LCD window, ON and USER at the
// left, PRGM and ALPHA at the right.
constexpr int kSwitchTop = 118;
constexpr int kSwitchWidth = 52;
constexpr int kSwitchHeight = 30;

// Rows count from 1. Row 1 gives 180 + 0 + 14 = 194; row 8 gives 180 + 441 + 14 = 635, so the last
// key ends at 671 on the 700 pixel body.
int keyTop(int row) { return kFirstRowTop + (row - 1) * kRowPitch + kLegendBand; }

Rect narrowKey(int row, int col) {
    return {kGridLeft + (col - 1) * kNarrowPitch, keyTop(row), kNarrowKey, kKeyHeight};
}

Rect wideKey(int row, int col) {
    return {kGridLeft + (col - 1) * kWidePitch, keyTop(row), kWideKey, kKeyHeight};
}

// Uses the narrow key columns, so ON lines up with the first key column and ALPHA with the fifth.
Rect switchAt(int col) {
    return {kGridLeft + (col - 1) * kNarrowPitch, kSwitchTop, kSwitchWidth, kSwitchHeight};
}

std::vector<KeyPicture> buildKeys() {
    std::vector<KeyPicture> k;
    auto sw = [&](const char* code, const char* file, int col, const char* legend) {
        k.push_back({code, file, KeyKind::Switch, switchAt(col), legend, "", ""});
    };
    sw("01", "teclaon.bmp", 1, "ON");
    sw("02", "teclauser.bmp", 2, "USER");
    // Column 3 is skipped. USER ends at 148 and PRGM starts at 232, which leaves room for
    // turboPlace at 162 to 218.
    sw("03", "teclaprgm.bmp", 4, "PRGM");
    sw("04", "teclaalpha.bmp", 5, "ALPHA");

    auto key = [&](const char* code, Rect place, const char* primary, const char* shifted,
                   const char* alpha, KeyKind kind = KeyKind::Plain) {
        k.push_back({code, std::string("tecla") + code + ".bmp", kind, place, primary, shifted,
                     alpha});
    };
    // The legends follow the key table of the calculator: primary function,
    // the function under the shift key, the character typed in alpha mode.
    key("11", narrowKey(1, 1), "\u03A3+", "\u03A3\u2212", "A");
    key("12", narrowKey(1, 2), "1/x", "y^x", "B");
    key("13", narrowKey(1, 3), "\u221Ax", "x^2", "C");
    key("14", narrowKey(1, 4), "LOG", "10^x", "D");
    key("15", narrowKey(1, 5), "LN", "e^x", "E");

    key("21", narrowKey(2, 1), "x\u2277y", "CL\u03A3", "F");
    key("22", narrowKey(2, 2), "R\u2193", "%", "G");
    key("23", narrowKey(2, 3), "SIN", "SIN^-1", "H");
    key("24", narrowKey(2, 4), "COS", "COS^-1", "I");
    key("25", narrowKey(2, 5), "TAN", "TAN^-1", "J");

    key("31", narrowKey(3, 1), "", "", "", KeyKind::Shift);
    key("32", narrowKey(3, 2), "XEQ", "ASN", "K");
    key("33", narrowKey(3, 3), "STO", "LBL", "L");
    key("34", narrowKey(3, 4), "RCL", "GTO", "M");
    key("35", narrowKey(3, 5), "SST", "BST", "");

    {
        Rect enter = narrowKey(4, 1);
        // Spans two columns and the gap between them: 68 + 52 = 120, ending at 148 like key 12.
        enter.w = kNarrowPitch + kNarrowKey;
        key("41", enter, "ENTER \u2191", "CATALOG", "N");
    }
    // ENTER takes columns 1 and 2, so from here on the column is one more than the second digit of
    // the code.
    key("42", narrowKey(4, 3), "CHS", "ISG", "O");
    key("43", narrowKey(4, 4), "EEX", "RTN", "P");
    key("44", narrowKey(4, 5), "\u2190", "CL X/A", "");

    key("51", wideKey(5, 1), "\u2212", "x=y?", "Q");
    key("52", wideKey(5, 2), "7", "SF", "R");
    key("53", wideKey(5, 3), "8", "CF", "S");
    key("54", wideKey(5, 4), "9", "FS?", "T");

    key("61", wideKey(6, 1), "+", "x\u2264y?", "U");
    key("62", wideKey(6, 2), "4", "BEEP", "V");
    key("63", wideKey(6, 3), "5", "P\u2192R", "W");
    key("64", wideKey(6, 4), "6", "R\u2192P", "X");

    key("71", wideKey(7, 1), "\u00D7", "x>y?", "Y");
    key("72", wideKey(7, 2), "1", "FIX", "Z");
    key("73", wideKey(7, 3), "2", "SCI", "=");
    key("74", wideKey(7, 4), "3", "ENG", "?");

    key("81", wideKey(8, 1), "\u00F7", "x=0?", ":");
    // U+2423 is a visible mark standing for the space, which would otherwise leave nothing to see
    // on the key.
    key("82", wideKey(8, 2), "0", "\u03C0", "\u2423");
    key("83", wideKey(8, 3), "\u2022", "LASTX", ",");
    key("84", wideKey(8, 4), "R/S", "VIEW", "");
    return k;
}

}  // namespace

// The initialiser is positional, so the values must stay in the member order of DisplayGeometry.
const DisplayGeometry& displayGeometry() {
    static const DisplayGeometry g{
        30,   // top
        36,   // left
        40,   // height
        246,  // width
        78,   // USER annunciator top
        286,  // exponent box left
        58,   // exponent box width
    };
    return g;
}

Rect lcdWindow() { return {24, 18, 332, 88}; }

Rect bodyRect() { return {0, 0, kBodyWidth, kBodyHeight}; }

// Between the USER and PRGM switches, where the body is otherwise bare.
Rect turboPlace() { return {162, 125, 56, 16}; }

// Built on the first call and not changed afterwards, so references to it and the pointers findKey
// returns stay valid while the program runs.
const std::vector<KeyPicture>& keyPictures() {
    static const std::vector<KeyPicture> keys = buildKeys();
    return keys;
}

const KeyPicture* findKey(const std::string& code) {
    for (const auto& k : keyPictures())
        if (k.code == code) return &k;
    return nullptr;
}

// Reaches 6 pixels past the key on each side for long legends. With 16 pixels between keys,
// neighbouring legends still stay 4 apart. The height of 13 leaves one bare pixel above the key.
Rect shiftedLabelPlace(const KeyPicture& key) {
    return {key.place.x - 6, key.place.y - kLegendBand, key.place.w + 12, kLegendBand - 1};
}

std::vector<Placement> allPlacements() {
    std::vector<Placement> out;
    out.push_back({"back41.bmp", bodyRect()});
    for (const auto& k : keyPictures()) out.push_back({k.file, k.place});
    out.push_back({"add.bmp", turboPlace()});
    return out;
}

std::string layoutText() {
    std::ostringstream s;
    s << "# file x y width height: where each picture sits on back41.bmp, in pixels at scale 1"
         " from the body's top left; file@2x.bmp is the same picture drawn twice as large for"
         " a device pixel ratio of 2\n";
    for (const auto& p : allPlacements())
        s << p.file << ' ' << p.place.x << ' ' << p.place.y << ' ' << p.place.w << ' '
          << p.place.h << '\n';
    return s.str();
}

bool parseLayout(const std::string& text, std::vector<Placement>& out, std::string& error) {
    out.clear();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Without this, a line holding just blanks and a carriage return would count as malformed
        // instead of blank.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream fields(line);
        Placement p;
        std::string extra;
        // The second test rejects a sixth field. Fields split at white space, so a file name
        // containing a blank cannot be read back.
        if (!(fields >> p.file >> p.place.x >> p.place.y >> p.place.w >> p.place.h) ||
            (fields >> extra)) {
            error = "layout line " + std::to_string(number) +
                    ": expected \"file x y width height\", got \"" + line + "\"";
            out.clear();
            return false;
        }
        if (p.place.w <= 0 || p.place.h <= 0) {
            error = "layout line " + std::to_string(number) + ": width and height must be positive";
            // Drops the lines already accepted, so a caller never gets part of a layout.
            out.clear();
            return false;
        }
        out.push_back(p);
    }
    return true;
}

// Inserts the suffix before the last dot, or appends it when there is none: "noext" at scale 2
// becomes "noext@2x".
std::string scaledName(const std::string& file, int scale) {
    if (scale == 1) return file;
    const auto dot = file.rfind('.');
    const std::string suffix = "@" + std::to_string(scale) + "x";
    if (dot == std::string::npos) return file + suffix;
    return file.substr(0, dot) + suffix + file.substr(dot);
}

std::string onName(const std::string& file) {
    const auto dot = file.rfind('.');
    if (dot == std::string::npos) return file + "-on";
    return file.substr(0, dot) + "-on" + file.substr(dot);
}

}  // namespace pictures

// Geometry and labels of the calculator pictures. Plain C++ so the window code
// and the tests can reason about where things sit without drawing anything.
#pragma once

#include <string>
#include <vector>

namespace pictures {

struct Rect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    int right() const { return x + w; }
    int bottom() const { return y + h; }
    bool contains(const Rect& o) const {
        return o.x >= x && o.y >= y && o.right() <= right() && o.bottom() <= bottom();
    }
    bool intersects(const Rect& o) const {
        return x < o.right() && o.x < right() && y < o.bottom() && o.y < bottom();
    }
};

enum class KeyKind {
    Plain,   // dark key with a white legend
    Shift,   // the gold shift key, no legend
    Switch,  // one of the four slide switches above the keyboard
};

// One key picture: its file, its place on the body and the three legends that
// belong to it. Legends are UTF-8; a '^' starts a superscript that runs to the
// end of the legend ("10^x", "SIN^-1").
struct KeyPicture {
    std::string code;     // "01" .. "04", "11" .. "84"
    std::string file;     // "teclaon.bmp", "tecla11.bmp", ...
    KeyKind kind = KeyKind::Plain;
    Rect place;           // on the body, at scale 1
    std::string primary;  // on the key face
    std::string shifted;  // gold, on the body above the key
    std::string alpha;    // blue, at the key face's lower right
};

// The display region that the calculator window lays its text boxes into. The
// numbers are the ones shipped in configuration records 74 to 80, in that
// record order.
struct DisplayGeometry {
    int top = 0;           // record 74: top of the display box and exponent box
    int left = 0;          // record 75
    int height = 0;        // record 76
    int width = 0;         // record 77
    int annunciatorTop = 0;// record 78: top of the USER annunciator
    int expLeft = 0;       // record 79
    int expWidth = 0;      // record 80
};

constexpr int kBodyWidth = 380;
constexpr int kBodyHeight = 700;

// Height of the annunciator row the LCD window leaves room for below the
// display line.
constexpr int kAnnunciatorHeight = 16;

const DisplayGeometry& displayGeometry();

// The greenish-grey LCD window painted on the body; the display box, the
// exponent box and the annunciator row all lie inside it.
Rect lcdWindow();

Rect bodyRect();

// Where the turbo indicator "add.bmp" sits.
Rect turboPlace();

// The 39 key pictures in key-gate order: ON, USER, PRGM, ALPHA, then 11 .. 84.
const std::vector<KeyPicture>& keyPictures();

// Looks a key up by its code; nullptr when there is no such key.
const KeyPicture* findKey(const std::string& code);

// Where the gold shifted legend of a key is drawn on the body.
Rect shiftedLabelPlace(const KeyPicture& key);

struct Placement {
    std::string file;
    Rect place;
};

// Every picture with its place: back41.bmp first, then the keys, then add.bmp.
std::vector<Placement> allPlacements();

// The text of layout.txt: a '#' comment line describing the columns, then one
// "file x y width height" line per picture.
std::string layoutText();

// Reads text in the layout.txt format back. Blank lines and '#' lines are
// skipped. On a malformed line returns false and says which line in `error`.
bool parseLayout(const std::string& text, std::vector<Placement>& out, std::string& error);

// "tecla11.bmp" -> "tecla11@2x.bmp": the name of the picture drawn for a
// device pixel ratio of 2.
std::string scaledName(const std::string& file, int scale);

// "teclaon.bmp" -> "teclaon-on.bmp": a slide switch in its on position.
std::string onName(const std::string& file);

}  // namespace pictures

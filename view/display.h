// What the display box, the exponent box and the annunciators show. The view
// reads the calculator state and the stores and writes nothing but the
// display's own output (display_text, exponent_text and whether the exponent box is
// shown): the stored X keeps the text its function wrote, whatever the
// display makes of it.
#pragma once

#include <cstdint>
#include <string>

namespace zelvan {

// The HP-41's display: twelve character cells. A longer alpha text is held
// by its right end; AVIEW, PROMPT, VIEW and the ALPHA key scroll through it
// first. A number line (at most ten digits, the sign and the point, the
// exponent in its own box) always fits and is never cut.
inline constexpr int kdisplaycells = 12;

// The right end of an alpha text as the display holds it: its last twelve
// characters, or all of it when it fits.
std::string displaytail(const std::string& text);

// Shows `text` as the HP-41 shows a text wider than its window: windows of
// `width` characters (1 to 12) from the first character on, one character
// further left each time, each painted and held for `pause` counts of 10
// ns, the last (the text's right end) left on show. A text that fits is
// shown at once, without a pause. Writes only the display line.
void scrolltext(const std::string& text, int width, std::int64_t pause);

// The message on show scrolled that way, in windows of `alpha_scroll_width`
// (held to the display's twelve) with the command pause, when it is an
// alpha text wider than a window (AVIEW, PROMPT, VIEW of a long text); the
// display then holds its right end. A number or a short text is left to
// showdisplay().
void scrollmessage();

// The message `message`, when it is on show and wider than the display, is
// held by its right end, as a name being typed is (ASN's name waiting for
// its key).
void holdrightend(const std::string& message);

// A display line and the exponent box beside it.
struct displaytext {
  std::string line;
  std::string exponent;
  bool operator==(const displaytext&) const = default;
};

// The annunciators, each shown or not, as the modes and flags are now.
struct annunciators {
  bool shift = false, user = false, prgm = false, alpha = false;
  std::string angle;  // "RAD", "GRAD", or "" in DEG
  bool flag[5] = {};  // flags 0 to 4
  bool operator==(const annunciators&) const = default;
  // The ones shown, in the order of the display: "USER RAD 0 3" (the
  // script runner's "show annunciators").
  std::string describe() const;
};

// What the calculator window shows: the display line, the exponent box and
// the annunciators, in one record. Nothing but the view makes it; the
// window and the script runner read it.
struct displayoutput {
  std::string line;
  std::string exponent;
  bool exponent_shown = true;
  annunciators ann;
  bool operator==(const displayoutput&) const = default;
};

// Composes display_text and exponent_text from the calculator state, after a key or
// a function has done its work: a waiting GETKEY, a message, the program
// line, the alpha register or X in the current format. While a number, a
// parameter or alpha text is being keyed the entry routines own the display
// and nothing changes. Writes no store.
void showdisplay();

// The display output as it stands: the line and exponent box composed last
// (or as the entry routines keep them while something is keyed) and the
// annunciators derived from the modes and flags. Reads only; with the
// calculator off every annunciator is hidden.
displayoutput currentdisplay();

// The run-mode display of the value text `x` in the current format (FIX,
// SCI or ENG with the display digits), whatever else is on show:
// alpha data comes back as written. Reads only.
displaytext composex(const std::string& x);
// The same for the X register.
displaytext composex();

// The SCI and ENG forms of a value text with the digits of the display
// format (flags 36 to 39): the mantissa as the line, the
// exponent text beside it. Reads only, so the printer, the trace and the
// display may format any value without touching the exponent box.
displaytext format_sci(const std::string& x);
displaytext format_eng(const std::string& x);

// The digits of the display format (FIX, SCI and ENG): flags 36 to 39, as
// display_digits() reads them.
int displaydigits();

// The calculator window's redraw handler: the open side windows that
// follow the calculator are redrawn.
void calcrefresh();
// Shows or hides the hint labels of the shifted alpha characters.
void view_lower();

// A stack value formatted for the execution trace: in SCI and ENG the
// mantissa alone, in FIX the value with the format's digits.
std::string convert(const std::string& text);

}  // namespace zelvan

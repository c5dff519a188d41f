// The side windows of the calculator window, in one list. Everything that
// names a side window (the engine asking the host to refresh or close one,
// the redraw handler, the menu and front buttons, the open flags of the
// calculator state, the Commands window running an opener by name) takes it
// from here. A new side window is a row of this list and a registerwindow()
// of its family in the window layer (ui/openers.h).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace zelvan {

// W(value, opener, caption, flag, redrawn):
// - opener: the name users run it by in the Commands window ("keyprg");
// - caption: the window's title;
// - flag: the name its open flag answers to in the script runner's
//   "show state";
// - redrawn: redrawn every time the calculator window is, in this order.
#define ZELVAN_SIDEWINDOWS(W)                                                             \
  W(trace, "keytrace", "Trace", "opentrace", true)                                        \
  W(memory, "keymem", "Memory", "openmemory", true)                                       \
  W(program, "keyprg", "Program", "openprogram", true)                                    \
  W(stackext, "keyest", "Extended stack", "openstackext", true)                           \
  W(subroutines, "keysub", "Subroutines", "opensubs", true)                               \
  W(stack, "keystk", "stack", "openstack", true)                                          \
  W(stack2d, "keystk2d", "Stack-2d", "openstk2d", true)                                   \
  W(flags, "keyflg", "Flags", "openflags", true)                                          \
  W(xmem_file, "keyextmem", "Extended memory", "openextmem", true)                        \
  W(background, "keystatus", "Back picture/color", "openstatus", false)                   \
  W(usermap, "keyasi", "User map", "openusermap", true)                                   \
  W(printer, "keypri", "Virtual Printer", "openprint", false)                             \
  W(plotter, "keyplot", "Plotter", "openplot", false)                                     \
  W(draw, "keydraw", "Draw", "opendraw", false)                                           \
  W(tones, "keyton", "Tones", "opentones", false)                                         \
  W(config, "keycfg", "Configuration", "openconfig", false)                               \
  W(display, "keydisp", "Display", "opendisplay", false)                                  \
  W(internals, "keyinternals", "internals", "openinternals", false)                       \
  W(command_line, "keycmd", "Command", "opencmd", false)                                  \
  W(program_colors, "keypco", "Dynamic program background color", "openprgcolors", false) \
  W(turbo, "keyturbo", "Turbo levels", "openturbo", false)                                \
  W(commands, "keycommands", "Commands", "opencommands", false)                           \
  W(background_pictures, "keybackpict", "Back picture", "openbackpict", false)            \
  W(dictionary, "showdictionary", "Dictionary", "opendictionary", false)                  \
  W(character_table, "keyxtoa", "XTOA", "openxtoa", false)

enum class sidewindow {
#define ZELVAN_SIDEWINDOW_VALUE(value, opener, caption, flag, redrawn) value,
  ZELVAN_SIDEWINDOWS(ZELVAN_SIDEWINDOW_VALUE)
#undef ZELVAN_SIDEWINDOW_VALUE
};

inline constexpr std::size_t ksidewindows = 0
#define ZELVAN_SIDEWINDOW_COUNT(value, opener, caption, flag, redrawn) +1
    ZELVAN_SIDEWINDOWS(ZELVAN_SIDEWINDOW_COUNT)
#undef ZELVAN_SIDEWINDOW_COUNT
    ;

// What the engine or another window asks of a side window.
enum class windowaction {
  open,     // make it, or bring it to the front when it is open
  refresh,  // show the calculator state again (nothing when it is closed)
  close,
  focus,    // the program listing: the keyboard focus to the pointer's step
  front,    // bring it to the front when it is open, open nothing
};

struct sidewindowinfo {
  sidewindow window;
  const char* opener;
  const char* caption;
  const char* flag;
  bool redrawn;
};

// Every side window, in the order of the list.
const std::array<sidewindowinfo, ksidewindows>& sidewindowlist();
const sidewindowinfo& info(sidewindow w);
inline const char* openername(sidewindow w) { return info(w).opener; }
inline const char* caption(sidewindow w) { return info(w).caption; }
// The side window of an opener's name, exactly as written.
std::optional<sidewindow> sidewindowof(const std::string& opener);
// "open", "refresh" ...
const char* actionname(windowaction a);

// One open flag per side window: set while the window exists, cleared as
// it closes.
struct windowflags {
  std::array<bool, ksidewindows> flag{};
  bool& operator[](sidewindow w) { return flag[std::size_t(w)]; }
  bool operator[](sidewindow w) const { return flag[std::size_t(w)]; }
};

}  // namespace zelvan

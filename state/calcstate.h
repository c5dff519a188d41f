// The calculator state: every global variable the calculator keeps outside
// its stores, by the name the rest of the code uses. One X-macro list gives
// the type, name and start value, so a reset, the script runner's
// "show state NAME" and the internals window all read the same table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/sidewindows.h"

namespace zelvan {

#define ZELVAN_ALLKEYS "111111111111111111111111111111111111111"

// V(type, name, start value)
#define ZELVAN_CALCSTATE(V)                                                     \
  /* modes */                                                                   \
  V(std::string, power, "ON")                                                   \
  V(bool, prgmmode, false)                                                      \
  V(bool, alphamode, false)                                                     \
  V(bool, rpnmode, true)                                                        \
  V(bool, usermode, false)                                                      \
  V(bool, shift, false)                                                         \
  V(bool, fix, true)                                                            \
  V(bool, sci, false)                                                           \
  V(bool, eng, false)                                                           \
  V(int, numdec, 4)                                                             \
  V(bool, deg, true)                                                            \
  V(bool, rad, false)                                                           \
  V(bool, grad, false)                                                          \
  V(double, factor, 0.017453292519943295)                                       \
  V(bool, memory2d, true)                                                       \
  V(bool, allstack, true)                                                       \
  V(int, mystack, 4)                                                            \
  V(bool, turbomode, false)                                                     \
  /* entry state */                                                             \
  V(std::string, entrandonumero, "NO")                                          \
  V(std::string, dot, "NO")                                                     \
  V(std::string, exponent, "NO")                                                \
  V(int, ancho, 0)                                                              \
  V(int, anchomax, 12)                                                          \
  V(int, widthmax, 12)                                                          \
  V(int, mantisa, 0)                                                            \
  V(int, maxmantisa, 10)                                                        \
  V(int, exp_entra, 0)                                                          \
  V(int, max_e, 3)                                                              \
  V(std::string, disablestack, "NO")                                            \
  V(std::string, entrandoalfa, "NO")                                            \
  V(int, anchoalfa, 0)                                                          \
  V(int, anchomaxalfa, 24)                                                      \
  V(int, displaywide, 18)                                                       \
  V(std::string, leftalpha, "")                                                 \
  V(int, scrollalpha, 14)                                                       \
  V(bool, nuevoalfapaso, false)                                                 \
  V(std::string, entrandopar, "NO")                                             \
  V(std::string, endcommand, "NO")                                              \
  V(std::string, withstack, "NO")                                               \
  V(std::string, withindirect, "NO")                                            \
  V(bool, insto, false)                                                         \
  V(bool, inastoarcl, false)                                                    \
  V(bool, inxeq, false)                                                         \
  V(bool, inasn, false)                                                         \
  V(bool, inlbl, false)                                                         \
  V(bool, ingto, false)                                                         \
  V(bool, contxeq, false)                                                       \
  V(bool, xeq_aon, false)                                                       \
  V(std::string, preslinea, "")                                                 \
  V(std::string, allowedkeys, ZELVAN_ALLKEYS)                                   \
  V(bool, ingetkey, false)                                                      \
  V(bool, getkeynoprog, false)                                                  \
  V(bool, assigned, false)                                                      \
  V(bool, existlabel, false)                                                    \
  V(std::string, olddisplayx, "")                                               \
  V(std::string, oldx, "")                                                      \
  V(std::string, olddot, "")                                                    \
  V(std::string, oldexponent, "")                                               \
  V(std::string, oldentrandonumero, "")                                         \
  V(int, oldancho, 0)                                                           \
  V(std::string, olddisp_expo, "")                                              \
  /* display and messages */                                                    \
  V(std::string, displayx, "")                                                  \
  V(std::string, disp_expo, "")                                                 \
  V(bool, msgstatus, false)                                                     \
  V(std::string, msgsent, "")                                                   \
  V(bool, viewstatus, false)                                                    \
  V(bool, promptstatus, false)                                                  \
  V(bool, hayerror, false)                                                      \
  V(std::string, mierrmsg, "DATA ERROR")                                        \
  V(std::string, goose, "")                                                     \
  V(bool, init_calc, false)                                                     \
  V(bool, help_lower, false)                                                    \
  V(int, dispforecolor, 0)                                                      \
  V(int, dispbackcolor, 9877107)                                                \
  V(int, dispannuncolor, 0)                                                     \
  V(int, dispexpcolor, 0)                                                       \
  V(std::string, mfontname, "")                                                 \
  V(int, mfontsize, 0)                                                          \
  V(std::string, mfontstyle, "N")                                               \
  V(int, expfontsize, 22)                                                       \
  V(int, disp_left, 0)                                                          \
  V(int, disp_top, 0)                                                           \
  V(int, disp_width, 0)                                                         \
  V(int, disp_height, 0)                                                        \
  V(bool, disp_transparent, false)                                              \
  V(int, annun_top, 0)                                                          \
  V(int, exp_left, 0)                                                           \
  V(int, exp_width, 0)                                                          \
  V(bool, disp_border, true)                                                    \
  V(bool, exp_grey, false)                                                      \
  /* the exponent box shown; the annunciators follow the modes and flags */     \
  V(bool, expo_visible, true)                                                   \
  /* running programs */                                                        \
  V(std::string, run, "NO")                                                     \
  V(bool, prog, false)                                                          \
  V(int, endprog, 0)                                                            \
  V(int, retornar, 0)                                                           \
  V(bool, unsolopaso, false)                                                    \
  V(bool, archtrace, false)                                                     \
  V(bool, skiptrace, false)                                                     \
  V(int, statorigen, 11)                                                        \
  V(std::int64_t, delaycommand, 0)                                              \
  V(std::int64_t, delaygto, 0)                                                  \
  V(std::int64_t, delayview, 0)                                                 \
  V(std::int64_t, delaycld, 0)                                                  \
  V(std::int64_t, delaycat, 0)                                                  \
  V(int, psemiliseg, 1000)                                                      \
  V(std::string, beepwav, "")                                                   \
  /* time module */                                                             \
  V(bool, clock12, true)                                                        \
  V(bool, clockdate, false)                                                     \
  V(bool, datemdy, true)                                                        \
  V(double, swsecini, 0)                                                        \
  V(bool, runsw, false)                                                         \
  V(double, swsecdelta, 0)                                                      \
  V(int, mem_split, 0)                                                          \
  /* extended memory */                                                         \
  V(std::string, curfilextmem, "")                                              \
  /* look of the windows */                                                     \
  V(std::string, bkpictcalc, "")                                                \
  V(int, backred, 236)                                                          \
  V(int, backgreen, 233)                                                        \
  V(int, backblue, 216)                                                         \
  V(std::string, prgchildpicture, "")                                           \
  V(std::string, memchildpicture, "")                                           \
  V(std::string, trcchildpicture, "")                                           \
  V(std::string, flgchildpicture, "")                                           \
  V(std::string, stkchildpicture, "")                                           \
  V(std::string, usrchildpicture, "")                                           \
  V(std::string, tonchildpicture, "")                                           \
  V(std::string, cfgchildpicture, "")                                           \
  V(std::string, prcchildpicture, "")                                           \
  V(std::string, subchildpicture, "")                                           \
  V(std::string, bckflgcolor, "")                                               \
  V(bool, prgactivecolor, false)                                                \
  V(bool, flgactivecolor, false)                                                \
  V(bool, memactivecolor, false)                                                \
  /* other window state */                                                      \
  V(bool, reloadwprg, false)                                                    \
  V(int, progtop, 0)                                                            \
  V(int, progleft, 0)                                                           \
  V(std::string, txtsearch, "")                                                 \
  V(bool, mlocate, false)                                                       \
  V(std::string, formname, "Calculator")                                        \
  V(std::string, skinname, "skin3")                                             \
  V(bool, plain_skin, false)                                                    \
  V(bool, first_instance, false)                                                \
  /* default names of the save dialogs, records of the "Go" boxes */            \
  V(std::string, nameprog, "prog41c")                                           \
  V(std::string, msaveas, "prog41c")                                            \
  V(std::string, msavemem, "mem41c")                                            \
  V(std::string, msaveflg, "flags41c")                                          \
  V(std::string, msaveton, "tones41c")                                          \
  V(std::string, msavecfg, "config41")                                          \
  V(std::string, msaveasn, "user41")                                            \
  V(std::string, msavetrc, "trace41")                                           \
  V(int, mgotoprog, 1)                                                          \
  V(int, mgotomem, 1)                                                           \
  V(int, mgototone, 1)                                                          \
  V(int, mgotocfg, 1)                                                           \
  V(int, mgotocolor, 1)                                                         \
  V(int, mgototrace, 1)                                                         \
  V(std::string, mgotoasn, "11")

struct calcstate {
#define ZELVAN_DECLARE(type, name, init) type name = init;
  ZELVAN_CALCSTATE(ZELVAN_DECLARE)
#undef ZELVAN_DECLARE
  // The side windows' open flags (the windows themselves live in the window
  // layer); "show state openprogram" reads them by their flag names.
  windowflags open;
};

// The one calculator state of this instance.
extern calcstate cs;

// Returns the entry state to rest: no number, parameter or prompt being
// keyed, every key allowed.
void defaultstatus();

// Reads a variable by name as text ("true"/"false" for logical values).
// Returns false when no variable has that name.
bool calcstate_get(const std::string& name, std::string& value);
// Writes a variable by name from text; false for an unknown name or a value
// of the wrong kind.
bool calcstate_set(const std::string& name, const std::string& value);
// Every variable name, in declaration order.
std::vector<std::string> calcstate_names();

}  // namespace zelvan

// The calculator state: what the calculator keeps outside its stores. One
// X-macro list gives each variable's type, name and start value, and the
// name and text the script runner's "show state" and the internals window
// have always used for it, so a reset and every reader by name use the same
// table.
//
// The modes are not here: program, alpha and user mode, the display format
// and its digits and the angle mode are HP-41 flags (state/modes.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/sidewindows.h"
#include "state/modes.h"

namespace zelvan {

#define ZELVAN_ALLKEYS "111111111111111111111111111111111111111"

// The message of the functions that fail on their arguments.
inline const std::string kdataerror = "DATA ERROR";

// V(type, name, start value, name by which "show state" reads it, how it is
// written there): `value` as the value itself ("true"/"false" for a bool);
// `si_no`, `yes_no`, `on_off` a bool as the pair of words the state once
// held; `no_si` the same pair the other way round (the lift is enabled when
// the old switch said "NO"); `one_zero` a bool as 1 or 0.
#define ZELVAN_CALCSTATE(V)                                                                      \
  /* modes that are not flags */                                                                 \
  V(bool, powered_on, true, power, on_off)                                                       \
  V(bool, shift_pending, false, shift, value)                                                    \
  V(bool, stack2d_all_rows, true, allstack, value)                                               \
  V(int, stack_levels, 4, mystack, value)                                                        \
  V(bool, turbo_mode, false, turbomode, value)                                                   \
  /* number entry */                                                                             \
  V(bool, entering_number, false, entrandonumero, si_no)                                         \
  V(bool, number_has_point, false, dot, yes_no)                                                  \
  V(bool, number_has_exponent, false, exponent, yes_no)                                          \
  V(int, keyed_chars, 0, ancho, value)                                                           \
  V(int, keyed_chars_max, 12, anchomax, value)                                                   \
  V(int, display_chars, 12, widthmax, value)                                                     \
  V(int, mantissa_digits, 0, mantisa, value)                                                     \
  V(int, mantissa_digits_max, 10, maxmantisa, value)                                             \
  V(int, exponent_width_max, 3, max_e, value)                                                    \
  V(bool, lift_enabled, true, disablestack, no_si)                                               \
  /* alpha entry */                                                                              \
  V(bool, entering_alpha, false, entrandoalfa, si_no)                                            \
  V(int, alpha_keyed_chars, 0, anchoalfa, value)                                                 \
  V(int, alpha_keyed_chars_max, 24, anchomaxalfa, value)                                         \
  V(int, alpha_display_width, 11, displaywide, value)                                            \
  V(std::string, alpha_scrolled_out, "", leftalpha, value)                                       \
  V(int, alpha_scroll_width, 12, scrollalpha, value)                                             \
  V(bool, alpha_becomes_step, false, nuevoalfapaso, value)                                       \
  /* AON or SF 48 ran: the ALPHA key that ran a name keeps alpha mode on */                        \
  V(bool, alpha_switched_on, false, xeq_aon, value)                                              \
  /* parameter entry and prompts */                                                              \
  V(bool, entering_parameter, false, entrandopar, si_no)                                         \
  V(bool, parameter_complete, false, endcommand, si_no)                                          \
  V(bool, parameter_on_stack, false, withstack, yes_no)                                          \
  V(bool, parameter_indirect, false, withindirect, yes_no)                                       \
  V(bool, in_sto_prompt, false, insto, value)                                                    \
  V(bool, in_asto_arcl_prompt, false, inastoarcl, value)                                         \
  V(bool, in_xeq_prompt, false, inxeq, value)                                                    \
  V(bool, in_asn_prompt, false, inasn, value)                                                    \
  V(bool, in_lbl_prompt, false, inlbl, value)                                                    \
  V(bool, in_gto_prompt, false, ingto, value)                                                    \
  V(bool, xeq_awaits_parameter, false, contxeq, value)                                           \
  V(std::string, command_text, "", preslinea, value)                                             \
  V(std::string, allowed_keys, ZELVAN_ALLKEYS, allowedkeys, value)                               \
  V(bool, getkey_waiting, false, ingetkey, value)                                                \
  V(bool, getkey_from_keyboard, false, getkeynoprog, value)                                      \
  /* the key wait is GETKEYX's: key and character code, its own time-out */                        \
  V(bool, getkeyx_waiting, false, ingetkeyx, value)                                              \
  V(bool, key_was_assigned, false, assigned, value)                                              \
  V(bool, local_label_found, false, existlabel, value)                                           \
  /* the number entry kept while a prompt is open */                                             \
  V(std::string, saved_display_text, "", olddisplayx, value)                                     \
  V(std::string, saved_x, "", oldx, value)                                                       \
  V(bool, saved_number_has_point, false, olddot, yes_no)                                         \
  V(bool, saved_number_has_exponent, false, oldexponent, yes_no)                                 \
  V(bool, saved_entering_number, false, oldentrandonumero, si_no)                                \
  V(int, saved_keyed_chars, 0, oldancho, value)                                                  \
  V(std::string, saved_exponent_text, "", olddisp_expo, value)                                   \
  /* display and messages */                                                                     \
  V(std::string, display_text, "", displayx, value)                                              \
  V(std::string, exponent_text, "", disp_expo, value)                                            \
  V(bool, message_shown, false, msgstatus, value)                                                \
  V(std::string, message_text, "", msgsent, value)                                               \
  V(bool, view_shown, false, viewstatus, value)                                                  \
  V(bool, prompt_shown, false, promptstatus, value)                                              \
  V(bool, operation_failed, false, hayerror, value)                                              \
  V(std::string, running_indicator, "", goose, value)                                            \
  V(bool, first_composition, false, init_calc, value)                                            \
  V(bool, hint_labels_shown, false, help_lower, value)                                           \
  V(int, display_text_color, 0, dispforecolor, value)                                            \
  V(int, display_back_color, 9877107, dispbackcolor, value)                                      \
  V(int, annunciator_color, 0, dispannuncolor, value)                                            \
  V(int, exponent_color, 0, dispexpcolor, value)                                                 \
  V(std::string, display_font_name, "", mfontname, value)                                        \
  V(int, display_font_size, 0, mfontsize, value)                                                 \
  V(std::string, display_font_style, "N", mfontstyle, value)                                     \
  V(int, exponent_font_size, 22, expfontsize, value)                                             \
  V(int, display_box_left, 0, disp_left, value)                                                  \
  V(int, display_box_top, 0, disp_top, value)                                                    \
  V(int, display_box_width, 0, disp_width, value)                                                \
  V(int, display_box_height, 0, disp_height, value)                                              \
  V(bool, display_box_transparent, false, disp_transparent, value)                               \
  V(int, annunciators_top, 0, annun_top, value)                                                  \
  V(int, exponent_box_left, 0, exp_left, value)                                                  \
  V(int, exponent_box_width, 0, exp_width, value)                                                \
  V(bool, display_box_border, true, disp_border, value)                                          \
  V(bool, exponent_box_opaque, false, exp_grey, value)                                           \
  /* the exponent box shown; the annunciators follow the modes and flags */                       \
  V(bool, exponent_box_visible, true, expo_visible, value)                                       \
  /* running programs */                                                                         \
  V(bool, program_running, false, run, si_no)                                                    \
  V(bool, runner_active, false, prog, value)                                                     \
  V(bool, stop_requested, false, endprog, one_zero)                                              \
  V(int, return_record, 0, retornar, value)                                                      \
  V(bool, single_step, false, unsolopaso, value)                                                 \
  V(bool, trace_recording, false, archtrace, value)                                              \
  V(bool, skip_next_trace, false, skiptrace, value)                                              \
  V(int, stats_origin, 11, statorigen, value)                                                    \
  V(std::int64_t, command_pause, 0, delaycommand, value)                                         \
  V(std::int64_t, gto_pause, 0, delaygto, value)                                                 \
  V(std::int64_t, view_pause, 0, delayview, value)                                               \
  V(std::int64_t, cld_pause, 0, delaycld, value)                                                 \
  V(std::int64_t, catalogue_pause, 0, delaycat, value)                                           \
  V(bool, catalogue_on_show, false, incatalog, value)                                            \
  /* the pointer at step 00 of the program whose first record this is (0: */                    \
  /* not at such a step 00; the first program's step 00 is the top of memory) */                 \
  V(int, step_zero_record, 0, stepzero, value)                                                   \
  V(int, pse_ms, 1000, psemiliseg, value)                                                        \
  V(std::string, beep_sound_file, "", beepwav, value)                                            \
  /* time module */                                                                              \
  V(bool, clock_12_hour, true, clock12, value)                                                   \
  V(bool, clock_shows_date, false, clockdate, value)                                             \
  V(bool, date_month_day_year, true, datemdy, value)                                             \
  V(double, stopwatch_start_seconds, 0, swsecini, value)                                         \
  V(bool, stopwatch_running, false, runsw, value)                                                \
  /* the stopwatch counts, whether the SW display shows it or not */                                \
  V(bool, stopwatch_counting, false, swcounting, value)                                          \
  V(double, stopwatch_offset_seconds, 0, swsecdelta, value)                                      \
  V(int, next_split_register, 0, mem_split, value)                                               \
  /* extended memory */                                                                          \
  V(std::string, current_xmem_file, "", curfilextmem, value)                                     \
  /* look of the windows */                                                                      \
  V(std::string, calc_background_picture, "", bkpictcalc, value)                                 \
  V(int, background_red, 236, backred, value)                                                    \
  V(int, background_green, 233, backgreen, value)                                                \
  V(int, background_blue, 216, backblue, value)                                                  \
  V(std::string, program_window_picture, "", prgchildpicture, value)                             \
  V(std::string, register_window_picture, "", memchildpicture, value)                            \
  V(std::string, trace_window_picture, "", trcchildpicture, value)                               \
  V(std::string, flags_window_picture, "", flgchildpicture, value)                               \
  V(std::string, stack_window_picture, "", stkchildpicture, value)                               \
  V(std::string, usermap_window_picture, "", usrchildpicture, value)                             \
  V(std::string, tones_window_picture, "", tonchildpicture, value)                               \
  V(std::string, config_window_picture, "", cfgchildpicture, value)                              \
  V(std::string, prgcolors_window_picture, "", prcchildpicture, value)                           \
  V(std::string, subroutines_window_picture, "", subchildpicture, value)                         \
  V(std::string, set_flag_color, "", bckflgcolor, value)                                         \
  V(bool, program_line_colors, false, prgactivecolor, value)                                     \
  V(bool, flag_row_colors, false, flgactivecolor, value)                                         \
  /* other window state */                                                                       \
  V(bool, reopen_program_window, false, reloadwprg, value)                                       \
  V(int, program_window_top, 0, progtop, value)                                                  \
  V(int, program_window_left, 0, progleft, value)                                                \
  V(std::string, program_search_text, "", txtsearch, value)                                      \
  V(bool, program_search_active, false, mlocate, value)                                          \
  V(std::string, picture_target_window, "Calculator", formname, value)                           \
  V(bool, first_instance, false, first_instance, value)                                          \
  /* default names of the save dialogs, records of the "Go" boxes */                             \
  V(std::string, program_file_name, "prog41c", nameprog, value)                                  \
  V(std::string, register_file_name, "mem41c", msavemem, value)                                  \
  V(std::string, flag_file_name, "flags41c", msaveflg, value)                                    \
  V(std::string, config_file_name, "config41", msavecfg, value)                                  \
  V(std::string, keymap_file_name, "user41", msaveasn, value)                                    \
  V(std::string, trace_file_name, "trace41", msavetrc, value)                                    \
  V(int, goto_program_row, 1, mgotoprog, value)                                                  \
  V(int, goto_register_row, 1, mgotomem, value)                                                  \
  V(int, goto_tone_row, 1, mgototone, value)                                                     \
  V(int, goto_config_row, 1, mgotocfg, value)                                                    \
  V(int, goto_color_row, 1, mgotocolor, value)                                                   \
  V(int, goto_trace_row, 1, mgototrace, value)                                                   \
  V(std::string, goto_key_code, "11", mgotoasn, value)

struct calcstate {
#define ZELVAN_DECLARE(type, name, init, legacy, text) type name = init;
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

// Reads a variable by name as text. A variable answers to its own name and
// to the name it had before it was typed, with the text it was read by then:
// "SI"/"NO", "YES"/"NO", "ON"/"OFF" for the old switches, "true"/"false"
// for the others; the modes answer as well (prgmmode, fix, numdec, rad ...,
// and program_mode, display_format, display_digits, angle_mode). Returns
// false when no variable has that name.
bool calcstate_get(const std::string& name, std::string& value);
// Writes a variable by either of its names from the same texts; false for an
// unknown name or a text the variable cannot take (a switch takes only its
// two words). The internals window edits the entry state through it.
bool calcstate_set(const std::string& name, const std::string& value);
// Every variable by its own name, in declaration order, then the modes and
// the side windows' open flags; each once, though most answer to an old name
// as well.
std::vector<std::string> calcstate_names();

}  // namespace zelvan

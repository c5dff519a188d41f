/*
 * Holds the function names in one ordered table and answers two kinds of lookup on it.
 * find_xeq_name needs the whole name and goes through a hash index; match_step_row takes the first
 * row whose prefix begins a step's text and goes through buckets keyed by first character. Both
 * structures are built from ktable on first use and hold pointers into it, so the table must be
 * filled before the first lookup and must not change afterwards. Row order decides step matching
 * but has no bearing on lookup of distinct names.
 */
#include "program/xeqtable.h"

#include <string>
#include <unordered_map>

#include "base/textutil.h"

namespace zelvan {

namespace {

using F = stepflow;

// Rows: R runs as a step and is an XEQ name; S runs as a step only (GTO,
// XEQ, STOP, END come from their own keys); K is an XEQ name that does
// nothing as a step. The routine names are those of the functions' owners;
// where a function has no routine of its own the name is the lower-case
// mnemonic, so each owner registers under a name this table already uses.
#define R(name, keyboard_routine, parameter_digits, prefix, step_routine, flow) \
  {name, routine_id::keyboard_routine, parameter_digits, prefix, routine_id::step_routine, F::flow, true}
// With in_xeq_table false the row stays out of xeqindex(), so find_xeq_name("GTO") gives nullptr
// while match_step_row("GTO 01") finds the row. Both routines are none, which leaves the flow
// value as the only thing that tells the runner what to do.
#define S(name, prefix, flow) {name, routine_id::none, 0, prefix, routine_id::none, F::flow, false}
// The nullptr prefix keeps the row out of the buckets, so match_step_row cannot return it: the
// text "PEEK" finds no row at all. F::none here merely fills the field, unlike in the RCLSTEP row,
// which is matched and then does nothing.
#define K(name, keyboard_routine, parameter_digits) \
  {name, routine_id::keyboard_routine, parameter_digits, nullptr, routine_id::none, F::none, true}
// The usual case: the name doubles as the prefix, and step_routine none with flow call means that
// the keyboard routine also serves as the step. A function that must act differently inside a
// program needs T, TP or R instead.
#define C(name, keyboard_routine) R(name, keyboard_routine, 0, name, none, call)
// As C, but XEQ asks for the given number of digits first. The digits are not part of the prefix,
// so "RCL 05" matches on "RCL" and the parameter is left in the text for whoever executes the
// step.
#define P(name, keyboard_routine, parameter_digits) R(name, keyboard_routine, parameter_digits, name, none, call)
// For tests, which need two routines: XEQ from the keyboard runs the show_ routine, while a
// program step runs the skip_unless_ one. Swapping the two arguments still compiles, so keep the
// keyboard routine first.
#define T(name, keyboard_routine, step_routine) R(name, keyboard_routine, 0, name, step_routine, call)
// A test with a two-digit parameter, used for the flag tests. As with P, the digits stay outside
// the prefix: "FS?C 05" matches on "FS?C".
#define TP(name, keyboard_routine, step_routine) R(name, keyboard_routine, 2, name, step_routine, call)

// When adding a row, put a name before any shorter name that begins it; otherwise the shorter row
// takes its steps. "X<>Y" and "X<>F" stand before "X<>", "CLRGX" before "CLRG", "FC?C" before
// "FC?". The same holds for a row that does nothing: RCLSTEP has flow none, yet it must precede
// RCL, or the step would be matched as RCL. Only rows with the same first character compete, so
// the order between other rows is free. Rows made with K are never matched as steps and can stand
// anywhere.
const std::vector<command_row> ktable = {
    // Matched in this order: a step runs the first row whose prefix begins it.
    C("POKE", store_alpha_in_step),
    C("STOSTEP", store_alpha_in_step),
    // The X-Functions' and the Time module's further functions. They come
    // first: RCLFLAG must not run as RCL, CLALMA as CLA, STOPSW as STOP,
    // GETKEYX as GETKEY, EMDIRX as EMDIR.
    C("RCLFLAG", recall_flags),
    C("STOFLAG", store_flags),
    C("PCLPS", clear_programs_below),
    C("EMDIRX", directory_entry),
    C("EMDIR", list_directory),
    C("EMROOM", extended_memory_room),
    C("ASROOM", ascii_room),
    C("FLSIZE", file_size),
    C("SAVEAS", save_ascii_file),
    C("GETAS", get_ascii_file),
    C("GETKEYX", wait_for_key_with_code),
    C("ED", edit_ascii_file),
    C("SETDATE", set_clock_date),
    C("SETIME", set_clock_time),
    C("T+X", add_hours_to_clock),
    C("CORRECT", correct_clock),
    C("SETAF", set_accuracy_factor),
    C("RCLAF", recall_accuracy_factor),
    C("SETSW", set_stopwatch),
    C("RCLSW", recall_stopwatch),
    C("RUNSW", run_stopwatch),
    C("STOPSW", stop_stopwatch),
    C("XYZALM", set_alarm),
    C("ALMCAT", alarm_catalog),
    C("ALMNOW", run_past_due_alarm),
    C("RCLALM", recall_alarm),
    C("CLALMA", clear_alarm_by_message),
    C("CLALMX", clear_alarm_x),
    C("CLRALMS", clear_all_alarms),
    C("DOT", plot_dot),
    C("PENCOLOR", set_pen_colour),
    C("BACKCOLOR", set_back_colour),
    C("RGBBACK", set_back_rgb),
    C("TEXT", plot_text),
    C("RGBPEN", set_pen_rgb),
    C("FONTNAME", set_font_name),
    C("FONTSIZE", set_font_size),
    C("LINE", plot_line),
    C("BOX", plot_box),
    C("CIRCLE", plot_circle),
    C("ELLIPSE", plot_ellipse),
    C("WIDTH", set_pen_width),
    C("CLEAR", clear_plot),
    C("DRAW?", read_draw_cell),
    C("DRAW", set_draw_cell),
    // The printer module. PRAXIS and PRPLOTP come before PRA and PRPLOT,
    // whose names begin theirs.
    C("ACA", accumulate_alpha),
    C("ACCHR", accumulate_character),
    C("ACCOL", accumulate_column),
    C("ACSPEC", accumulate_special),
    C("ACX", accumulate_x),
    C("BLDSPEC", build_special_character),
    C("FMT", mark_right_justified),
    C("LIST", list_program_steps),
    C("PRAXIS", print_plot_axis),
    C("PRBUF", print_buffer_line),
    C("PRFLAGS", print_flags),
    C("PRKEYS", print_key_assignments),
    C("PRPLOTP", print_plot_from_registers),
    C("PRPLOT", print_plot_interactive),
    C("REGPLOT", plot_point_from_registers),
    C("SKPCHR", skip_characters),
    C("SKPCOL", skip_columns),
    C("STKPLOT", plot_point_from_stack),
    C("+", add),
    // A lone "-" step, not the sign of a number.
    R("-", subtract, 0, "- ", none, call),
    C("*", multiply),
    C("/", divide),
    C("%CH", percent_change),
    C("%", percent),
    C("1/X", reciprocal),
    C("10^X", ten_to_the_x),
    C("ABS", absolute_value),
    C("ACOS", arccosine),
    C("ADATE", append_date_to_alpha),
    C("ADV", advance_paper),
    C("ALENG", alpha_length),
    C("ANUM", alpha_number_to_x),
    C("AOFF", alpha_mode_off),
    C("AON", alpha_mode_on),
    C("APPCHR", append_characters),
    C("APPREC", append_record),
    C("APPSTEP", append_alpha_step),
    C("ARCLREC", append_record_to_alpha),
    P("ARCL", append_register_to_alpha, 2),
    C("AROT", rotate_alpha),
    C("ASHF", shift_alpha),
    C("ASIN", arcsine),
    P("ASTO", store_alpha, 2),
    C("ATAN", arctangent),
    C("ATIME24", append_24_hour_time_to_alpha),
    C("ATIME", append_time_to_alpha),
    C("ATOX", alpha_char_to_x),
    R("AVIEW", view_alpha, 0, "AVIEW", none, aview),
    C("ALLON", columns_move_whole),
    C("ALLOFF", columns_move_x_row),
    C("BEEP", sound_beep),
    P("CF", clear_flag, 2),
    C("CHS", change_sign),
    C("CLA", clear_alpha),
    R("CLD", none, 0, "CLD", none, cld),
    C("CLFLAGS", clear_all_flags),
    C("CLFL", clear_file),
    C("CLK12", set_12_hour_clock),
    C("CLK24", set_24_hour_clock),
    C("CLKTD", clock_shows_date),
    C("CLKT", clock_shows_time_only),
    C("CLKEYS", clear_key_assignments),
    C("CLRGX", clear_register_block),
    C("CLRG", clear_registers),
    C("CLST", clear_stack),
    C("CLS", clear_sigma),
    C("CLX", clear_x),
    C("COS", cosine),
    C("CRFLAS", create_ascii_file),
    C("CRFLD", create_data_file),
    C("D-R", degrees_to_radians),
    C("DATE+", add_days_to_date),
    C("DATE", recall_date),
    C("DEC", to_decimal),
    C("DEG", set_degrees),
    C("DELCHR", delete_characters),
    C("DELREC", delete_record),
    C("DDAYS", days_between_dates),
    C("DMY", set_day_month_year),
    C("DOW", day_of_week),
    P("DSE", decrement_skip_if_less_or_equal, 2),
    C("E^X-1", e_to_the_x_minus_1),
    C("E^X", e_to_the_x),
    P("ENG", set_eng, 1),
    C("ENTER>", shift_columns_right),
    C("ENTER^", enter),
    C("ENTER", enter),
    C("EVAL", evaluate_alpha),
    C("FACT", factorial),
    TP("FC?C", show_flag_clear_then_clear, skip_unless_flag_clear_then_clear),
    TP("FC?", show_flag_clear, skip_unless_flag_clear),
    P("FIX", set_fix, 1),
    C("FRC", fraction_part),
    TP("FS?C", show_flag_set_then_clear, skip_unless_flag_set_then_clear),
    TP("FS?", show_flag_set, skip_unless_flag_set),
    R("GETKEY", none, 0, "GETKEY", none, getkey),
    R("GETP", get_program, 0, "GETP", none, getp),
    C("GETREC", get_record_into_alpha),
    C("GETRX", get_register_block),
    C("GETR", get_all_registers),
    C("GETSUB", load_file_as_program),
    C("GETX", get_file_register),
    C("GRAD", set_grads),
    S("GTO", "GTO", gto),
    C("HMS+", hms_add),
    C("HMS-", hms_subtract),
    C("HMS", to_hms),
    C("HR", to_hours),
    C("INT", integer_part),
    C("INSCHR", insert_characters),
    C("INSREC", insert_record),
    P("ISG", increment_skip_if_greater, 2),
    C("LASTX", last_x),
    R("LBL", none, 2, "LBL", none, lbl),
    C("LN1+X", ln_1_plus_x),
    C("LN", natural_log),
    C("LOG", common_log),
    C("MDY", set_month_day_year),
    C("MEAN", mean),
    C("MOD", modulo),
    R("OFF", none, 0, "OFF", none, off),
    C("OCT", to_octal),
    C("P-R", polar_to_rectangular),
    C("PASN", assign_key_from_alpha),
    C("PI", recall_pi),
    C("POSA", position_in_alpha),
    C("POSFL", find_in_file),
    R("PROMPT", prompt_alpha, 0, "PROMPT", none, prompt),
    C("PRA", print_alpha),
    C("PRX", print_x),
    C("PRREGX", print_register_block),
    C("PRREG", print_registers),
    C("PRSTK", print_stack),
    C("PRS", print_statistics),
    R("PSE", none, 0, "PSE", none, pse),
    C("PSIZE", size_from_x),
    C("PURFL", purge_file),
    C("R-D", radians_to_degrees),
    C("R-P", rectangular_to_polar),
    C("RAD", set_radians),
    C("REGMOVE", move_registers),
    C("REGSWAP", swap_registers),
    C("RESZFL", resize_file),
    C("RCLPTA", recall_pointer_by_name),
    C("RCLPT", recall_pointer),
    R("RCLSTEP", recall_step_to_alpha, 0, "RCLSTEP", none, none),
    P("RCL", recall_register, 2),
    C("RDN", roll_down),
    C("RND", round_x),
    C("R^", roll_up),
    C("RUP", roll_up),
    R("RTN", go_to_top, 0, "RTN", none, rtn),
    S("END", "END", rtn),
    C("S+", sigma_plus),
    C("S-", sigma_minus),
    C("SAVEP", save_program),
    C("SAVERX", save_register_block),
    C("SAVER", save_all_registers),
    C("SAVEX", save_x_to_file),
    P("SCI", set_sci, 1),
    C("SDEV", standard_deviation),
    C("SEEKPTA", seek_pointer_by_name),
    C("SEEKPT", seek_pointer),
    C("SECONDS", recall_seconds_since_midnight),
    C("SEED", seed_random),
    C("RAND", random_number),
    C("SIZE?", size_query),
    P("SIZE", set_size, 3),
    P("SF", set_flag, 2),
    C("SIGN", sign_of_x),
    C("SIN", sine),
    C("SREG?", sigma_register_query),
    P("SREG", set_sigma_register, 2),
    S("STOP", "STOP", stop),
    // "STO" and its parameter; a bare "STO" has nothing to store into.
    R("STO", store_register, 2, "STO ", none, call),
    P("ST+", store_add, 2),
    P("ST-", store_subtract, 2),
    P("ST*", store_multiply, 2),
    P("ST/", store_divide, 2),
    P("ST^", store_power, 2),
    C("SWAP>", swap_first_columns),
    C("SQRT", square_root),
    C("TAN", tangent),
    P("TONE", sound_tone, 1),
    C("TIME", recall_time),
    P("VIEW", view_register, 2),
    C("XTOA", x_char_to_alpha),
    T("X=0?", show_x_eq_0, skip_unless_x_eq_0),
    T("X#0?", show_x_ne_0, skip_unless_x_ne_0),
    T("X<0?", show_x_lt_0, skip_unless_x_lt_0),
    T("X<=0?", show_x_le_0, skip_unless_x_le_0),
    T("X>0?", show_x_gt_0, skip_unless_x_gt_0),
    T("X=NN?", show_x_eq_nn, skip_unless_x_eq_nn),
    T("X=Y?", show_x_eq_y, skip_unless_x_eq_y),
    T("X#NN?", show_x_ne_nn, skip_unless_x_ne_nn),
    T("X#Y?", show_x_ne_y, skip_unless_x_ne_y),
    T("X<Y?", show_x_lt_y, skip_unless_x_lt_y),
    T("X<=NN?", show_x_le_nn, skip_unless_x_le_nn),
    T("X<NN?", show_x_lt_nn, skip_unless_x_lt_nn),
    T("X<=Y?", show_x_le_y, skip_unless_x_le_y),
    T("X>Y?", show_x_gt_y, skip_unless_x_gt_y),
    T("X>=NN?", show_x_ge_nn, skip_unless_x_ge_nn),
    T("X>NN?", show_x_gt_nn, skip_unless_x_gt_nn),
    C("X<>Y", swap_xy),
    C("X<>F", swap_x_flags),
    P("X<>", swap_x_register, 2),
    C("X^2", square),
    S("XEQ", "XEQ", xeq),
    C("Y^X", power),

    // Names XEQ runs from the keyboard that do nothing as program steps.
    K("CLLAST", clear_last_x, 0),
    K("EEX", start_exponent, 0),
    K("PEEK", recall_step_to_alpha, 0),
    K("DELSTEP", delete_step_x, 0),
    K("INSSTEP", insert_alpha_step, 0),
    K("STACK", set_stack_depth, 0),
    K("BST", step_back, 0),
    K("CAT", show_catalog, 1),
    K("CL*", clear_all, 0),
    K("CLOCK", start_clock_display, 0),
    K("CLP", clear_program, 0),
    K("DEL", delete_steps, 3),
    K("PACK", pack_program_memory, 0),
    K("PRP", print_program, 0),
    K("SW", enter_stopwatch_mode, 0),
};

#undef R
#undef S
#undef K
#undef C
#undef P
#undef T
#undef TP

// Maps each XEQ name to its row. The keys are views of the string literals in ktable and the
// values point at its elements; both stay valid because the literals are static and the const
// vector never reallocates.
const std::unordered_map<std::string_view, const command_row*>& xeqindex() {
  static const auto m = [] {
    std::unordered_map<std::string_view, const command_row*> r;
    // emplace leaves an existing key alone, so if a name were entered twice the earlier row would
    // win, as it does in step matching.
    for (auto& row : ktable)
      if (row.in_xeq_table) r.emplace(row.name, &row);
    return r;
  }();
  return m;
}

// Runner rows grouped by the first character of their prefix, kept in run
// order, so a step is compared with a handful of prefixes instead of all.
const std::vector<const command_row*>& runbucket(unsigned char c) {
  static const auto buckets = [] {
    // One bucket for each value of an unsigned char, so runbucket can index with its argument
    // unchecked; a character that begins no prefix gets an empty bucket.
    std::vector<std::vector<const command_row*>> b(256);
    // The cast matters where char is signed: a character above 127 would otherwise become a
    // negative index. Appending in table order keeps the longer-name-first rule inside each
    // bucket.
    for (auto& row : ktable)
      if (row.prefix) b[static_cast<unsigned char>(row.prefix[0])].push_back(&row);
    return b;
  }();
  return buckets[c];
}

}  // namespace

const std::vector<command_row>& command_table() { return ktable; }

// Builds a new vector on each call, in table order, leaving out the rows made with S. The pointers
// refer to ktable itself and outlive the returned vector.
std::vector<const command_row*> xeq_table_rows() {
  std::vector<const command_row*> r;
  for (auto& row : ktable)
    if (row.in_xeq_table) r.push_back(&row);
  return r;
}

// Trims only the end of the view and copies nothing, so "SIN  " finds SIN, while " SIN" and "sin"
// do not. An empty or blank name gives nullptr, since no row has an empty name.
const command_row* find_xeq_name(std::string_view name) {
  name = rtrim_view(name);
  auto& m = xeqindex();
  auto it = m.find(name);
  return it == m.end() ? nullptr : it->second;
}

// Tries the bucket of the text's first character in table order and stops at the first hit. For
// "X<>Y" the row X<>Y is met before X<>, so the swap with Y wins; "X<> 05" passes it by and lands
// on X<>. Only the beginning is compared, so text after the prefix does not prevent a match:
// "SINE" would return the SIN row. The caller must check the rest if it matters.
const command_row* match_step_row(std::string_view prepared) {
  // Guards prepared[0] below, which may not be read on an empty view.
  if (prepared.empty()) return nullptr;
  for (const command_row* row : runbucket(static_cast<unsigned char>(prepared[0]))) {
    std::string_view p = row->prefix;
    // For the prefix "- " this accepts "- " with anything after it, and the test below accepts a
    // bare "-". "-5" fails both, so a negative number is not taken for a subtraction.
    if (begins_with(prepared, p)) return row;
    // A prefix that ends in a blank also matches the whole text.
    if (p.back() == ' ' && prepared == p.substr(0, p.size() - 1)) return row;
  }
  return nullptr;
}

}  // namespace zelvan

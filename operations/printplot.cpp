#include "operations/printplot.h"

#include <array>

#include "base/host.h"
#include "base/textutil.h"
#include "operations/alphafns.h"
#include "operations/flags.h"
#include "operations/numtext.h"
#include "operations/printbuffer.h"
#include "operations/printer.h"
#include "operations/registers.h"
#include "operations/stack.h"
#include "state/calcstate.h"
#include "state/modes.h"
#include "state/value.h"

namespace zelvan {

namespace {

const char* const kalphadata = "ALPHA DATA";
const char* const knonexistent = "NONEXISTENT";

bool (*g_run_function)(const std::string&) = nullptr;

struct scale {
  decimal ymin, ymax, axis;
};

struct plotrange {
  scale s;
  decimal xmin, xmax, xinc;
};

// The column of y on the scale, -1 when it lies outside it.
int column_of(const scale& s, const decimal& y) {
  if (y < s.ymin || y > s.ymax) return -1;
  const decimal c = ((y - s.ymin) * decimal(kprintcolumns - 1) / (s.ymax - s.ymin)).roundplaces(0);
  return int(c.toint());
}

bool valid(const scale& s) { return s.ymin < s.ymax; }

// A line of dot columns, each with the glyph the text form shows for it.
struct dotline {
  std::array<unsigned char, kprintcolumns> dots{};
  std::array<char, kprintcolumns> glyph{};
  void put(int c, unsigned char d, char g) {
    if (c < 0 || c >= kprintcolumns) return;
    dots[size_t(c)] |= d;
    glyph[size_t(c)] = g;
  }
  // One item for each run of columns with the same glyph.
  void print() const {
    printedline line;
    for (int c = 0; c < kprintcolumns;) {
      printitem it;
      it.glyph = glyph[size_t(c)] ? glyph[size_t(c)] : ' ';
      int e = c;
      while (e < kprintcolumns && glyph[size_t(e)] == glyph[size_t(c)]) it.dots.push_back(dots[size_t(e++)]);
      line.items.push_back(std::move(it));
      c = e;
    }
    print_built_line(line);
  }
};

constexpr unsigned char kfullcolumn = 127;

void print_axis(const scale& s) {
  const std::string lo = trim(printed_value(fixedtext(s.ymin))), hi = trim(printed_value(fixedtext(s.ymax)));
  std::string head = lo;
  const size_t room = kprintcells > int(lo.size() + hi.size()) ? kprintcells - lo.size() - hi.size() : 1;
  head += std::string(room, ' ') + hi;
  print_text_line(head);
  dotline rule;
  for (int c = 0; c < kprintcolumns; ++c) rule.put(c, 64, '-');
  rule.put(column_of(s, s.axis), kfullcolumn, '|');
  // Ticks at the ends and the quarters of the scale.
  for (int q = 0; q <= 4; ++q) rule.put(q * (kprintcolumns - 1) / 4, kfullcolumn, '+');
  rule.print();
}

void print_point(const scale& s, const decimal& y) {
  dotline line;
  line.put(column_of(s, s.axis), kfullcolumn, '|');
  const int c = column_of(s, y);
  if (c >= 0) {
    // A small cross, centred on the point's column.
    line.put(c - 1, 8, '*');
    line.put(c, 28, '*');
    line.put(c + 1, 8, '*');
  }
  line.print();
}

bool number_in(const value& v, decimal& d, outcome& fail) {
  if (v.is_alpha()) {
    fail = outcome::fail(kalphadata);
    return false;
  }
  d = v.number();
  return true;
}

// The block Rbb ... Rbb+count-1 named by the value in `at`.
bool block_of(stack_register at, int count, int& first, outcome& fail) {
  decimal bb;
  if (!number_in(stack_value(at), bb, fail)) return false;
  bb = bb.abs().trunc();
  if (!bb.finite() || bb + decimal(count) > decimal(regcount())) {
    fail = outcome::fail(knonexistent);
    return false;
  }
  first = int(bb.toint());
  return true;
}

bool read_registers(int first, int count, decimal* out, outcome& fail) {
  for (int i = 0; i < count; ++i)
    if (!number_in(register_value(first + i), out[i], fail)) return false;
  return true;
}

bool scale_from_registers(stack_register at, scale& s, outcome& fail) {
  int first = 0;
  decimal v[3];
  if (!block_of(at, 3, first, fail) || !read_registers(first, 3, v, fail)) return false;
  s = {v[0], v[1], v[2]};
  if (!valid(s)) {
    fail = outcome::fail(kdataerror);
    return false;
  }
  return true;
}

// The whole plot of the function at `label`: its name, the axis, a line for
// each x. The function gets x in X and leaves its value there.
outcome plot_function(const std::string& label, const plotrange& r) {
  if (!valid(r.s) || r.xmax < r.xmin || !(r.xinc > decimal(0))) return outcome::fail(kdataerror);
  if (!g_run_function) return outcome::fail(knonexistent);
  if (!printer_open()) return outcome::ok();
  prepare_printing();
  print_pending_buffer();
  print_text_line(label);
  print_axis(r.s);
  for (long long n = 0;; ++n) {
    const decimal x = r.xmin + decimal(n) * r.xinc;
    if (x > r.xmax) break;
    value xv;
    if (!result_value(x, form::fixed, xv)) return outcome::fail(kdataerror);
    set_stack_value(stack_register::x, xv);
    // The function's own failure (or the user's stop) is on show already.
    if (!g_run_function(label)) return cs.operation_failed ? outcome::fail(cs.message_text) : outcome::stoprun();
    decimal y;
    outcome fail;
    if (!number_in(stack_value(stack_register::x), y, fail)) return fail;
    print_point(r.s, y);
    current_host().run_progress();
  }
  return outcome::ok();
}

// --- PRPLOT's prompts ---------------------------------------------------------------

const char* const kprompts[] = {"NAME?", "Y MIN?", "Y MAX?", "AXIS?", "X MIN?", "X MAX?", "X INC?"};
constexpr int kpromptcount = 7;

int g_stage = -1;  // the prompt on show, -1 for none
std::string g_name;
decimal g_answers[kpromptcount - 1];

void show_prompt() {
  cs.message_text = kprompts[g_stage];
  cs.message_shown = true;
  // Kept on show after a run stops, as a VIEW message is.
  cs.view_shown = true;
  cs.exponent_text = "";
  // The name is typed in alpha mode; the ALPHA key that ended XEQ's name
  // must not take it away again.
  set_alpha_mode(g_stage == 0);
  notealphaswitch();
  if (g_stage == 0) {
    // The name typed replaces alpha, whatever XEQ's own name entry left.
    clear_alpha_register();
    cs.entering_alpha = false;
    cs.alpha_keyed_chars = 0;
    cs.display_text = kprompts[0];
  }
}

}  // namespace

void set_function_runner(bool (*run)(const std::string&)) { g_run_function = run; }

outcome print_plot_axis(const argument&) {
  scale s;
  outcome fail;
  if (!scale_from_registers(stack_register::x, s, fail)) return fail;
  if (!printer_open()) return outcome::ok();
  prepare_printing();
  print_pending_buffer();
  print_axis(s);
  return outcome::ok();
}

outcome plot_point_from_registers(const argument&) {
  scale s;
  decimal y;
  outcome fail;
  if (!number_in(stack_value(stack_register::x), y, fail)) return fail;
  if (!scale_from_registers(stack_register::y, s, fail)) return fail;
  if (!printer_open()) return outcome::ok();
  prepare_printing();
  print_pending_buffer();
  print_point(s, y);
  return outcome::ok();
}

outcome plot_point_from_stack(const argument&) {
  decimal v[4];
  outcome fail;
  const stack_register regs[] = {stack_register::x, stack_register::y, stack_register::z, stack_register::t};
  for (int i = 0; i < 4; ++i)
    if (!number_in(stack_value(regs[i]), v[i], fail)) return fail;
  const scale s{v[3], v[2], v[1]};
  if (!valid(s)) return outcome::fail(kdataerror);
  if (!printer_open()) return outcome::ok();
  prepare_printing();
  print_pending_buffer();
  print_point(s, v[0]);
  return outcome::ok();
}

outcome print_plot_from_registers(const argument&) {
  const std::string label = alpha_trimmed();
  if (label.empty()) return outcome::fail(knonexistent);
  int first = 0;
  decimal v[6];
  outcome fail;
  if (!block_of(stack_register::x, 6, first, fail) || !read_registers(first, 6, v, fail)) return fail;
  return plot_function(label, {{v[0], v[1], v[2]}, v[3], v[4], v[5]});
}

outcome print_plot_interactive(const argument&) {
  g_stage = 0;
  g_name.clear();
  show_prompt();
  // In a program the prompts stop the run, as PROMPT does.
  return cs.runner_active ? outcome::stoprun() : outcome::ok();
}

bool plot_prompt_waiting() {
  if (g_stage < 0) return false;
  const bool on_show = cs.message_shown && cs.message_text == kprompts[g_stage];
  if (on_show || cs.entering_number || cs.entering_alpha) return true;
  // Anything else done since the prompt ends the plot's questions.
  g_stage = -1;
  return false;
}

outcome answer_plot_prompt() {
  if (g_stage == 0) {
    g_name = alpha_trimmed();
    if (g_name.empty()) {
      show_prompt();
      return outcome::ok();
    }
  } else {
    outcome fail;
    if (!number_in(stack_value(stack_register::x), g_answers[g_stage - 1], fail)) {
      g_stage = -1;
      set_alpha_mode(false);
      return fail;
    }
  }
  if (++g_stage < kpromptcount) {
    show_prompt();
    return outcome::ok();
  }
  g_stage = -1;
  set_alpha_mode(false);
  cs.message_shown = cs.view_shown = false;
  const decimal* a = g_answers;
  return plot_function(g_name, {{a[0], a[1], a[2]}, a[3], a[4], a[5]});
}

}  // namespace zelvan

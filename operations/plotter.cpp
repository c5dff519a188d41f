#include "operations/plotter.h"

#include <algorithm>
#include <cmath>

#include "state/calcstate.h"
#include "base/host.h"
#include "base/textutil.h"
#include "operations/alphafns.h"
#include "operations/stack.h"

namespace zelvan {

namespace {

bool g_cell_on[kdraw_cells + 1] = {};

// A stack register as a drawing argument: alpha data counts as the number
// its text begins with. Values no surface can take are held at a million
// pixels either way.
double drawing_value(const char* f) {
  double v = stack_value(stack_register_at(f[0])).number().todouble();
  if (std::isnan(v)) return 0;
  return std::clamp(v, -1e6, 1e6);
}

double rounded(double v) { return std::round(v); }

// A colour part, 0 to 255.
double colour_part(const char* f) { return std::clamp(rounded(drawing_value(f)), 0.0, 255.0); }

double colour_number(const char* f) {
  double v = stack_value(stack_register_at(f[0])).number().todouble();
  if (std::isnan(v)) v = 0;
  return std::clamp(rounded(v), 0.0, 16777215.0);
}

double rgb_colour() { return colour_part("z") + 256 * colour_part("y") + 65536 * colour_part("x"); }

// Every plotter function does nothing while the plotter window is closed.
outcome send_to_plotter(const char* op, std::vector<double> args, std::string text = {}) {
  if (!cs.open[sidewindow::plotter]) return outcome::ok();
  plot_command c;
  c.op = op;
  c.args = std::move(args);
  c.text = std::move(text);
  current_host().plot(c);
  return outcome::ok();
}

// The alpha register without its trailing blanks.
std::string alpha_without_trailing_blanks() { return rtrim(alpha_stored()); }

// The cell a stack register names (rounded); 0 when none.
int cell_named_by(const char* f) {
  double v = rounded(stack_value(stack_register_at(f[0])).number().todouble());
  return v >= 1 && v <= kdraw_cells ? int(v) : 0;
}

}  // namespace

void open_plotter() { cs.open[sidewindow::plotter] = true; }
void close_plotter() { cs.open[sidewindow::plotter] = false; }

void open_draw_grid() {
  std::fill(std::begin(g_cell_on), std::end(g_cell_on), false);
  cs.open[sidewindow::draw] = true;
}

// A closed grid has no cell on: DRAW? then reads 0.
void close_draw_grid() {
  std::fill(std::begin(g_cell_on), std::end(g_cell_on), false);
  cs.open[sidewindow::draw] = false;
}

bool draw_cell_is_on(int n) { return n >= 1 && n <= kdraw_cells && g_cell_on[n]; }

outcome plot_dot(const argument&) { return send_to_plotter("DOT", {drawing_value("y"), drawing_value("x")}); }

outcome plot_line(const argument&) {
  return send_to_plotter("LINE", {drawing_value("t"), drawing_value("z"), drawing_value("y"), drawing_value("x")});
}

outcome plot_box(const argument&) {
  return send_to_plotter("BOX", {drawing_value("t"), drawing_value("z"), drawing_value("y"), drawing_value("x")});
}

outcome plot_circle(const argument&) {
  return send_to_plotter("CIRCLE", {drawing_value("z"), drawing_value("y"), std::fabs(drawing_value("x"))});
}

outcome plot_ellipse(const argument&) {
  return send_to_plotter("ELLIPSE", {drawing_value("t"), drawing_value("z"), std::fabs(drawing_value("y")),
                                     std::fabs(drawing_value("x"))});
}

outcome plot_text(const argument&) {
  return send_to_plotter("TEXT", {drawing_value("y"), drawing_value("x")}, alpha_without_trailing_blanks());
}

outcome set_pen_colour(const argument&) { return send_to_plotter("PENCOLOR", {colour_number("x")}); }
outcome set_back_colour(const argument&) { return send_to_plotter("BACKCOLOR", {colour_number("x")}); }
outcome set_pen_rgb(const argument&) { return send_to_plotter("PENCOLOR", {rgb_colour()}); }
outcome set_back_rgb(const argument&) { return send_to_plotter("BACKCOLOR", {rgb_colour()}); }

outcome set_pen_width(const argument&) {
  return send_to_plotter("WIDTH", {std::clamp(rounded(drawing_value("x")), 1.0, 1000.0)});
}

outcome set_font_size(const argument&) {
  return send_to_plotter("FONTSIZE", {std::clamp(rounded(drawing_value("x")), 1.0, 1000.0)});
}

outcome set_font_name(const argument&) {
  std::string n = alpha_without_trailing_blanks();
  for (char& c : n)
    if (static_cast<unsigned char>(c) == 160 || static_cast<unsigned char>(c) == 255) c = ' ';
  return send_to_plotter("FONTNAME", {}, trim(n));
}

outcome clear_plot(const argument&) { return send_to_plotter("CLEAR", {}); }

// A cell number outside the grid is an error even while the grid is
// closed; with the grid closed a good one changes nothing.
outcome set_draw_cell(const argument&) {
  int n = cell_named_by("y");
  if (!n) return outcome::fail(kdataerror);
  if (!cs.open[sidewindow::draw]) return outcome::ok();
  g_cell_on[n] = rounded(stack_value(stack_register::x).number().todouble()) == 1;
  current_host().window(sidewindow::draw, windowaction::refresh);
  return outcome::ok();
}

// DRAW? lifts the stack whatever the lift says.
outcome read_draw_cell(const argument&) {
  int n = cell_named_by("x");
  if (!n) return outcome::fail(kdataerror);
  lift_stack();
  set_stack_text(stack_register::x, draw_cell_is_on(n) ? "1" : "0");
  return outcome::ok();
}

}  // namespace zelvan

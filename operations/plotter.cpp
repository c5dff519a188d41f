#include "operations/plotter.h"

#include <algorithm>
#include <cmath>

#include "state/calcstate.h"
#include "base/host.h"
#include "state/commands.h"
#include "base/textutil.h"
#include "operations/stack.h"

namespace zelvan {

namespace {

bool g_cells[kdrawcells + 1] = {};

// A stack register as a drawing argument: alpha data counts as the number
// its text begins with. Values no surface can take are held at a million
// pixels either way.
double arg(const char* f) {
  double v = stackval(f).todouble();
  if (std::isnan(v)) return 0;
  return std::clamp(v, -1e6, 1e6);
}

double whole(double v) { return std::round(v); }

// A colour part, 0 to 255.
double part(const char* f) { return std::clamp(whole(arg(f)), 0.0, 255.0); }

double colournumber(const char* f) {
  double v = stackval(f).todouble();
  if (std::isnan(v)) v = 0;
  return std::clamp(whole(v), 0.0, 16777215.0);
}

void send(const char* op, std::vector<double> args, std::string text = {}) {
  if (!cs.open[sidewindow::plotter]) return;
  plotcmd c;
  c.op = op;
  c.args = std::move(args);
  c.text = std::move(text);
  plat().plot(c);
}

// The alpha register without its trailing blanks.
std::string alpha() { return rtrim(stackget("alpha")); }

// The cell a stack register names (rounded); 0 when none.
int cellof(const char* f) {
  double v = whole(stackval(f).todouble());
  return v >= 1 && v <= kdrawcells ? int(v) : 0;
}

}  // namespace

void plotteropen() { cs.open[sidewindow::plotter] = true; }
void plotterclose() { cs.open[sidewindow::plotter] = false; }

void drawopen() {
  std::fill(std::begin(g_cells), std::end(g_cells), false);
  cs.open[sidewindow::draw] = true;
}

// A closed grid has no cell on: DRAW? then reads 0.
void drawclose() {
  std::fill(std::begin(g_cells), std::end(g_cells), false);
  cs.open[sidewindow::draw] = false;
}

bool drawcell(int n) { return n >= 1 && n <= kdrawcells && g_cells[n]; }

void plotdot() { send("DOT", {arg("y"), arg("x")}); }
void plotline() { send("LINE", {arg("t"), arg("z"), arg("y"), arg("x")}); }
void plotbox() { send("BOX", {arg("t"), arg("z"), arg("y"), arg("x")}); }
void plotcircle() { send("CIRCLE", {arg("z"), arg("y"), std::fabs(arg("x"))}); }
void plotellipse() { send("ELLIPSE", {arg("t"), arg("z"), std::fabs(arg("y")), std::fabs(arg("x"))}); }

void plottext() { send("TEXT", {arg("y"), arg("x")}, alpha()); }

void pencolor() { send("PENCOLOR", {colournumber("x")}); }
void backcolor() { send("BACKCOLOR", {colournumber("x")}); }
void rgbpen() { send("PENCOLOR", {part("z") + 256 * part("y") + 65536 * part("x")}); }
void rgbback() { send("BACKCOLOR", {part("z") + 256 * part("y") + 65536 * part("x")}); }
void penwidth() { send("WIDTH", {std::clamp(whole(arg("x")), 1.0, 1000.0)}); }
void fontsize() { send("FONTSIZE", {std::clamp(whole(arg("x")), 1.0, 1000.0)}); }

void fontname() {
  std::string n = alpha();
  for (char& c : n)
    if (static_cast<unsigned char>(c) == 160 || static_cast<unsigned char>(c) == 255) c = ' ';
  send("FONTNAME", {}, trim(n));
}

void plotclear() { send("CLEAR", {}); }

void draw() {
  int n = cellof("y");
  if (!n) {
    seterror(cs.mierrmsg);
    return;
  }
  if (!cs.open[sidewindow::draw]) return;
  g_cells[n] = whole(stackval("x").todouble()) == 1;
  plat().window(sidewindow::draw, windowaction::refresh);
}

void drawquery() {
  int n = cellof("x");
  if (!n) {
    seterror(cs.mierrmsg);
    return;
  }
  subestac();
  stackput("x", drawcell(n) ? "1" : "0");
  cs.disablestack = "NO";
}

}  // namespace zelvan

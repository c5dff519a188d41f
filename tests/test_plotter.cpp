// The plotter's functions as the drawing surface receives them (arguments
// from the stack and alpha, brought into range), silence while the plotter
// is closed, and the draw grid's DRAW and DRAW?.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "state/calcstate.h"
#include "app/headless.h"
#include "store/stores.h"
#include "base/textutil.h"
#include "operations/plotter.h"
#include "tests/support.h"

using namespace zelvan;
using zelvan::testing::runlines;
using zelvan::testing::shown;
using folder = zelvan::testing::tempfolder;

namespace {

// The plotter and draw grid functions by their routine names, as XEQ
// runs them.
void plotdot() { callroutine(rid::plot_dot); }
void plotline() { callroutine(rid::plot_line); }
void plotbox() { callroutine(rid::plot_box); }
void plotcircle() { callroutine(rid::plot_circle); }
void plotellipse() { callroutine(rid::plot_ellipse); }
void plottext() { callroutine(rid::plot_text); }
void pencolor() { callroutine(rid::set_pen_colour); }
void backcolor() { callroutine(rid::set_back_colour); }
void rgbpen() { callroutine(rid::set_pen_rgb); }
void rgbback() { callroutine(rid::set_back_rgb); }
void penwidth() { callroutine(rid::set_pen_width); }
void fontsize() { callroutine(rid::set_font_size); }
void fontname() { callroutine(rid::set_font_name); }
void plotclear() { callroutine(rid::clear_plot); }
void draw() { callroutine(rid::set_draw_cell); }
void drawquery() { callroutine(rid::read_draw_cell); }

class Plotter : public zelvan::testing::calctest {
 protected:
  void SetUp() override {
    calctest::SetUp();
    open_plotter();
  }
  void stack(std::initializer_list<const char*> txyz) {
    const char* f[] = {"t", "z", "y", "x"};
    int i = 0;
    for (const char* v : txyz) db::stack.setat(1, db::stack.fieldindex(f[i++]), v);
  }
  std::string get(const char* f) { return trim(db::stack.rawat(1, db::stack.fieldindex(f))); }
  std::string drawn(void (*fn)()) {
    h.plotted.clear();
    fn();
    return h.plotted.empty() ? "" : h.plotted.back();
  }
};

TEST_F(Plotter, ArgumentsComeFromTheStack) {
  stack({"10", "20", "30", "40"});
  db::stack.setat(1, db::stack.fieldindex("alpha"), "HELLO   ");
  cs.disablestack = "SI";
  struct {
    void (*fn)();
    const char* want;
  } cases[] = {
      {plotdot, "DOT 30 40"},
      {plotline, "LINE 10 20 30 40"},
      {plotbox, "BOX 10 20 30 40"},
      {plotcircle, "CIRCLE 20 30 40"},
      {plotellipse, "ELLIPSE 10 20 30 40"},
      {plottext, "TEXT 30 40 \"HELLO\""},
      {pencolor, "PENCOLOR 40"},
      {backcolor, "BACKCOLOR 40"},
      {penwidth, "WIDTH 40"},
      {fontsize, "FONTSIZE 40"},
      {plotclear, "CLEAR"},
  };
  for (auto& c : cases) EXPECT_EQ(drawn(c.fn), c.want);
  // Nothing of the stack, alpha or the lift flag moved.
  EXPECT_EQ(get("t") + get("z") + get("y") + get("x"), "10203040");
  EXPECT_EQ(get("alpha"), "HELLO");
  EXPECT_EQ(cs.disablestack, "SI");
}

TEST_F(Plotter, ColoursAndRanges) {
  stack({"0", "255", "0", "0"});
  EXPECT_EQ(drawn(rgbpen), "PENCOLOR 255");  // the same pen as PENCOLOR 255
  stack({"0", "1", "2", "3"});
  EXPECT_EQ(drawn(rgbback), "BACKCOLOR " + std::to_string(1 + 2 * 256 + 3 * 65536));
  stack({"0", "300", "-5", "127.6"});  // parts held within 0 to 255, rounded
  EXPECT_EQ(drawn(rgbpen), "PENCOLOR " + std::to_string(255 + 128 * 65536));
  stack({"0", "0", "0", "99999999"});
  EXPECT_EQ(drawn(pencolor), "PENCOLOR 16777215");
  stack({"0", "0", "0", "-3"});
  EXPECT_EQ(drawn(penwidth), "WIDTH 1");
  EXPECT_EQ(drawn(pencolor), "PENCOLOR 0");
  // Alpha data counts as the number it begins with, 0 when none.
  stack({"0", "0", "ABC", "12AB"});
  EXPECT_EQ(drawn(plotdot), "DOT 0 12");
  stack({"0", "0", "1E300", "-1E300"});
  EXPECT_EQ(drawn(plotdot), "DOT 1000000 -1000000");
  stack({"5", "6", "-7", "-2"});
  EXPECT_EQ(drawn(plotellipse), "ELLIPSE 5 6 7 2") << "radius and aspect are sizes";
}

TEST_F(Plotter, FontNameTurnsKeyedBlanksIntoBlanks) {
  db::stack.setat(1, db::stack.fieldindex("alpha"), "DEJAVU\xA0SANS\xFFMONO\xA0 ");
  EXPECT_EQ(drawn(fontname), "FONTNAME \"DEJAVU SANS MONO\"");
}

TEST_F(Plotter, NothingWhileClosed) {
  close_plotter();
  stack({"1", "2", "3", "4"});
  h.plotted.clear();
  for (auto fn : {plotdot, plotline, plotbox, plotcircle, plotellipse, plottext, pencolor, backcolor,
                  rgbpen, rgbback, penwidth, fontsize, fontname, plotclear})
    fn();
  EXPECT_TRUE(h.plotted.empty());
  EXPECT_FALSE(cs.hayerror);
}

TEST_F(Plotter, DrawGrid) {
  open_draw_grid();
  stack({"0", "0", "5", "1"});
  draw();
  EXPECT_TRUE(draw_cell_is_on(5));
  EXPECT_FALSE(draw_cell_is_on(4));
  stack({"0", "0", "9", "5"});
  drawquery();
  EXPECT_EQ(get("x"), "1");
  EXPECT_EQ(get("y"), "5") << "DRAW? lifts the stack";
  EXPECT_EQ(get("z"), "9");
  stack({"0", "0", "5", "2"});
  draw();
  EXPECT_FALSE(draw_cell_is_on(5)) << "any state but 1 is off";
  stack({"0", "0", "4.6", "0.6"});  // both rounded
  draw();
  EXPECT_TRUE(draw_cell_is_on(5));
  // Cells outside the grid.
  for (const char* bad : {"0", "101", "-3", "ABC"}) {
    cs.hayerror = false;
    stack({"0", "0", bad, "1"});
    draw();
    EXPECT_TRUE(cs.hayerror) << bad;
    cs.hayerror = false;
    stack({"0", "0", "7", bad});
    drawquery();
    EXPECT_TRUE(cs.hayerror) << bad;
    EXPECT_EQ(get("y"), "7") << "no lift on an error";
  }
  // Reopening starts with every cell off; a closed grid reads 0 and DRAW
  // does nothing.
  open_draw_grid();
  EXPECT_FALSE(draw_cell_is_on(5));
  stack({"0", "0", "5", "1"});
  draw();
  close_draw_grid();
  EXPECT_FALSE(draw_cell_is_on(5));
  cs.hayerror = false;
  stack({"0", "0", "5", "1"});
  draw();
  EXPECT_FALSE(cs.hayerror);
  stack({"0", "0", "0", "5"});
  drawquery();
  EXPECT_EQ(get("x"), "0");
}

TEST(PlotterScript, ProgramDrawsOnlyWhileOpen) {
  folder f;
  auto r = runlines(f.str(),
                    "key 03\nkey 31 33 04\ntype FIG\nkey 04\n"
                    "xeq DOT\nxeq LINE\nxeq CLEAR\nkey 72\n"
                    "key 03\n"
                    "key 74 41 62 41 63 41 64\n"
                    "xeq FIG\nshow x\nshow plotted\n"
                    "window plotter open\n"
                    "key 74 41 62 41 63 41 64\n"
                    "xeq FIG\nshow plotted\n"
                    "window draw open\nkey 63 41 72\nxeq DRAW\nkey 63\nxeq DRAW?\nshow x\nshow y\n");
  ASSERT_EQ(r.status, 0) << r.err;
  size_t a = r.out.find("plotted:\n");
  ASSERT_NE(a, std::string::npos);
  EXPECT_EQ(r.out.compare(a, 17, "plotted:\nplotted:"), 0) << r.out;
  EXPECT_NE(r.out.find("plotted:\nDOT 5 6\nLINE 3 4 5 6\nCLEAR\n"), std::string::npos) << r.out;
  EXPECT_EQ(shown(r.out, "x"), "1");
  EXPECT_EQ(shown(r.out, "y"), "5");
}

// The figure program of the screenshots draws what it says, and prints.
TEST(PlotterScript, FigureProgram) {
  std::ifstream in(std::string(ZELVAN_SOURCE_DIR) + "/scripts/figure.keys");
  ASSERT_TRUE(in);
  std::stringstream keys;
  keys << in.rdbuf();
  folder f;
  auto r = runlines(f.str(), keys.str() + "window plotter open\nwindow printer open\nkey 84\nshow plotted\nshow printed\n");
  ASSERT_EQ(r.status, 0) << r.err;
  std::string plotted = r.out.substr(r.out.find("plotted:\n"));
  int circles = 0;
  for (size_t p = plotted.find("CIRCLE 320 240 "); p != std::string::npos; p = plotted.find("CIRCLE 320 240 ", p + 1))
    ++circles;
  EXPECT_EQ(circles, 20);
  for (const char* l : {"PENCOLOR 16711680\nWIDTH 3\nBOX 20 20 620 460\nCIRCLE 320 240 10\n",
                        "CIRCLE 320 240 200\n", "ELLIPSE 320 240 290 0.25\n", "LINE 40 440 600 40\n",
                        "TEXT 44 400 \"ZELVAN\"\nprinted:\nZELVAN\nT= 40.0000\n"})
    EXPECT_NE(plotted.find(l), std::string::npos) << l << "\n" << plotted;
}

}  // namespace

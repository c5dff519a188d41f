// The plotter's functions as the drawing surface receives them (arguments
// from the stack and alpha, brought into range), silence while the plotter
// is closed, and the draw grid's DRAW and DRAW?.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/headless.h"
#include "operations/plotter.h"
#include "tests/observe.h"

using namespace zelvan;
using zelvan::testing::runlines;
using zelvan::testing::shown;
using folder = zelvan::testing::tempfolder;
using zelvan::testing::calcfolder;
using zelvan::testing::errorshown;
using zelvan::testing::livecalc;
using zelvan::testing::storefile;

namespace {

// A calculator running on a folder with the plotter window open; the
// stack and alpha are set as the stack window sets them, the functions run
// by XEQ, and the host's drawing surface gets the commands.
class Plotter : public ::testing::Test {
 protected:
  void SetUp() override {
    c_ = std::make_unique<livecalc>(f_.str(), h);
    c_->menu(open_plotter);
  }
  void TearDown() override { c_.reset(); }
  void stack(std::initializer_list<const char*> txyz) {
    const char* f[] = {"t", "z", "y", "x"};
    storefile s(f_.file("dat/stack.41c"));
    int i = 0;
    for (const char* v : txyz) s.set(1, f[i++], v);
  }
  void setalpha(const std::string& a) { storefile(f_.file("dat/stack.41c")).set(1, "alpha", a); }
  std::string get(const char* f) { return zelvan::testing::value(c_->stack(f)); }
  std::string drawn(const std::string& fn) {
    h.plotted.clear();
    c_->xeq(fn);
    return h.plotted.empty() ? "" : h.plotted.back();
  }
  // Whether grid cell n is on, as DRAW? tells it (the stack is set anew).
  bool cell(int n) {
    stack({"0", "0", "0", std::to_string(n).c_str()});
    c_->xeq("DRAW?");
    return get("x") == "1";
  }
  std::string error() { return errorshown(livecalc::display()); }
  calcfolder f_;
  headless h;
  std::unique_ptr<livecalc> c_;
};

TEST_F(Plotter, ArgumentsComeFromTheStack) {
  // Right after ENTER; the plotter leaves the lift disabled.
  c_->keys("41");
  stack({"10", "20", "30", "40"});
  setalpha("HELLO   ");
  struct {
    const char* fn;
    const char* want;
  } cases[] = {
      {"DOT", "DOT 30 40"},
      {"LINE", "LINE 10 20 30 40"},
      {"BOX", "BOX 10 20 30 40"},
      {"CIRCLE", "CIRCLE 20 30 40"},
      {"ELLIPSE", "ELLIPSE 10 20 30 40"},
      {"TEXT", "TEXT 30 40 \"HELLO\""},
      {"PENCOLOR", "PENCOLOR 40"},
      {"BACKCOLOR", "BACKCOLOR 40"},
      {"WIDTH", "WIDTH 40"},
      {"FONTSIZE", "FONTSIZE 40"},
      {"CLEAR", "CLEAR"},
  };
  for (auto& c : cases) EXPECT_EQ(drawn(c.fn), c.want);
  // Nothing of the stack, alpha or the lift flag moved.
  EXPECT_EQ(get("t") + get("z") + get("y") + get("x"), "10203040");
  EXPECT_EQ(get("alpha"), "HELLO");
  EXPECT_EQ(c_->lift(), "no lift");
}

TEST_F(Plotter, ColoursAndRanges) {
  stack({"0", "255", "0", "0"});
  EXPECT_EQ(drawn("RGBPEN"), "PENCOLOR 255");  // the same pen as PENCOLOR 255
  stack({"0", "1", "2", "3"});
  EXPECT_EQ(drawn("RGBBACK"), "BACKCOLOR " + std::to_string(1 + 2 * 256 + 3 * 65536));
  stack({"0", "300", "-5", "127.6"});  // parts held within 0 to 255, rounded
  EXPECT_EQ(drawn("RGBPEN"), "PENCOLOR " + std::to_string(255 + 128 * 65536));
  stack({"0", "0", "0", "99999999"});
  EXPECT_EQ(drawn("PENCOLOR"), "PENCOLOR 16777215");
  stack({"0", "0", "0", "-3"});
  EXPECT_EQ(drawn("WIDTH"), "WIDTH 1");
  EXPECT_EQ(drawn("PENCOLOR"), "PENCOLOR 0");
  // Alpha data counts as the number it begins with, 0 when none.
  stack({"0", "0", "ABC", "12AB"});
  EXPECT_EQ(drawn("DOT"), "DOT 0 12");
  stack({"0", "0", "1E300", "-1E300"});
  EXPECT_EQ(drawn("DOT"), "DOT 1000000 -1000000");
  stack({"5", "6", "-7", "-2"});
  EXPECT_EQ(drawn("ELLIPSE"), "ELLIPSE 5 6 7 2") << "radius and aspect are sizes";
}

TEST_F(Plotter, FontNameTurnsKeyedBlanksIntoBlanks) {
  setalpha("DEJAVU\xA0SANS\xFFMONO\xA0 ");
  EXPECT_EQ(drawn("FONTNAME"), "FONTNAME \"DEJAVU SANS MONO\"");
}

TEST_F(Plotter, NothingWhileClosed) {
  c_->menu(close_plotter);
  stack({"1", "2", "3", "4"});
  h.plotted.clear();
  for (const char* fn : {"DOT", "LINE", "BOX", "CIRCLE", "ELLIPSE", "TEXT", "PENCOLOR", "BACKCOLOR", "RGBPEN",
                         "RGBBACK", "WIDTH", "FONTSIZE", "FONTNAME", "CLEAR"}) {
    c_->xeq(fn);
    EXPECT_EQ(error(), "") << fn;
  }
  EXPECT_TRUE(h.plotted.empty());
}

TEST_F(Plotter, DrawGrid) {
  c_->menu(open_draw_grid);
  stack({"0", "0", "5", "1"});
  c_->xeq("DRAW");
  EXPECT_TRUE(cell(5));
  EXPECT_FALSE(cell(4));
  stack({"0", "0", "9", "5"});
  c_->xeq("DRAW?");
  EXPECT_EQ(get("x"), "1");
  EXPECT_EQ(get("y"), "5") << "DRAW? lifts the stack";
  EXPECT_EQ(get("z"), "9");
  stack({"0", "0", "5", "2"});
  c_->xeq("DRAW");
  EXPECT_FALSE(cell(5)) << "any state but 1 is off";
  stack({"0", "0", "4.6", "0.6"});  // both rounded
  c_->xeq("DRAW");
  EXPECT_TRUE(cell(5));
  // Cells outside the grid.
  for (const char* bad : {"0", "101", "-3", "ABC"}) {
    SCOPED_TRACE(bad);
    c_->keys("44");
    stack({"0", "0", bad, "1"});
    c_->xeq("DRAW");
    EXPECT_NE(error(), "");
    c_->keys("44");
    stack({"0", "0", "7", bad});
    c_->xeq("DRAW?");
    EXPECT_NE(error(), "");
    EXPECT_EQ(get("y"), "7") << "no lift on an error";
  }
  c_->keys("44");
  // Reopening starts with every cell off; a closed grid reads 0 and DRAW
  // does nothing.
  c_->menu(open_draw_grid);
  EXPECT_FALSE(cell(5));
  stack({"0", "0", "5", "1"});
  c_->xeq("DRAW");
  c_->menu(close_draw_grid);
  EXPECT_FALSE(cell(5));
  stack({"0", "0", "5", "1"});
  c_->xeq("DRAW");
  EXPECT_EQ(error(), "");
  stack({"0", "0", "0", "5"});
  c_->xeq("DRAW?");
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
  EXPECT_VALUE(shown(r.out, "x"), "1");
  EXPECT_VALUE(shown(r.out, "y"), "5");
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

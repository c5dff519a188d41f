// The plotter (a drawing surface in a window of its own) and the draw grid
// of 100 cells. Both draw only while their window is open.
#pragma once

namespace zelvan {

// The plotter window opens or closes (`openplot`). The surface itself, and
// its pen, colours and font, belong to the window.
void plotteropen();
void plotterclose();

// The draw grid window opens (every cell off) or closes (`opendraw`).
void drawopen();
void drawclose();
// Cell n (1 to 100) is on; false outside the grid.
bool drawcell(int n);
inline constexpr int kdrawcells = 100;

void plotdot();
void plotline();
void plotbox();
void plotcircle();
void plotellipse();
void plottext();
void pencolor();
void backcolor();
void rgbpen();
void rgbback();
void penwidth();
void fontsize();
void fontname();
void plotclear();
void draw();
void drawquery();

}  // namespace zelvan

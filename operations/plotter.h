// The plotter (a drawing surface in a window of its own) and the draw grid
// of 100 cells. Both draw only while their window is open.
#pragma once

#include "state/commands.h"

namespace zelvan {

// The plotter window opens or closes (`openplot`). The surface itself, and
// its pen, colours and font, belong to the window.
void open_plotter();
void close_plotter();

// The draw grid window opens (every cell off) or closes (`opendraw`).
void open_draw_grid();
void close_draw_grid();
// Cell n (1 to 100) is on; false outside the grid.
bool draw_cell_is_on(int n);
inline constexpr int kdraw_cells = 100;

outcome plot_dot(const argument&);          // DOT
outcome plot_line(const argument&);         // LINE
outcome plot_box(const argument&);          // BOX
outcome plot_circle(const argument&);       // CIRCLE
outcome plot_ellipse(const argument&);      // ELLIPSE
outcome plot_text(const argument&);         // TEXT
outcome set_pen_colour(const argument&);    // PENCOLOR
outcome set_back_colour(const argument&);   // BACKCOLOR
outcome set_pen_rgb(const argument&);       // RGBPEN
outcome set_back_rgb(const argument&);      // RGBBACK
outcome set_pen_width(const argument&);     // WIDTH
outcome set_font_size(const argument&);     // FONTSIZE
outcome set_font_name(const argument&);     // FONTNAME
outcome clear_plot(const argument&);        // CLEAR
outcome set_draw_cell(const argument&);     // DRAW
outcome read_draw_cell(const argument&);    // DRAW?

}  // namespace zelvan

// The zoom steps of the calculator window and the choice of a step that
// fits the screen. The chosen step is kept in configuration record 34.
#pragma once

#include <QRect>
#include <QSize>
#include <string>
#include <vector>

#include "state/instance.h"

namespace zelvan {

// The configuration record that remembers the zoom, in percent.
inline constexpr cfg kzoomrecord = cfg::zoom;

// 50 % to 300 %, smallest first.
const std::vector<int>& zoomsteps();
// The step next to `percent` upwards (+1) or downwards (-1); the same step at
// either end. A value between steps goes to the nearest step that way.
int nextzoom(int percent, int direction);
// The remembered zoom of a record value: a step, else 100.
int zoomofrecord(const std::string& value);
// The largest step up to `wanted` at which a window of `body` pixels at 100 %
// (plus `frame` for the title bar and borders) fits into `available`; the
// smallest step when none fits.
int fitzoom(int wanted, QSize body, QSize frame, QSize available);
// A rectangle in body pixels at 100 % scaled to `percent`, edges rounded so
// that neighbours stay neighbours.
QRect zoomrect(const QRect& r, int percent);

}  // namespace zelvan

/*
 * Chooses zoom percentages from one step table and scales rectangles by them. nextzoom and fitzoom
 * rely on the table being in ascending order.
 */
#include "ui/zoom.h"

#include <algorithm>
#include <cmath>

#include "base/textutil.h"

namespace zelvan {

const std::vector<int>& zoomsteps() {
  static const std::vector<int> s = {50, 67, 75, 90, 100, 110, 125, 150, 175, 200, 250, 300};
  return s;
}

int nextzoom(int percent, int direction) {
  const auto& s = zoomsteps();
  if (direction > 0) {
    for (int z : s)
      if (z > percent) return z;
    return s.back();
  }
  if (direction < 0) {
    // Walks from the largest step down, so 105 gives 100 here and 110 in the upward search.
    for (auto it = s.rbegin(); it != s.rend(); ++it)
      if (*it < percent) return *it;
    return s.front();
  }
  return percent;
}

int zoomofrecord(const std::string& value) {
  std::string v = trim(value);
  // Three digits at most keep n below 1000, so the sum cannot overflow.
  if (v.empty() || v.size() > 3) return 100;
  int n = 0;
  for (char c : v) {
    if (c < '0' || c > '9') return 100;
    n = n * 10 + (c - '0');
  }
  const auto& s = zoomsteps();
  return std::find(s.begin(), s.end(), n) != s.end() ? n : 100;
}

int fitzoom(int wanted, QSize body, QSize frame, QSize available) {
  const auto& s = zoomsteps();
  int best = s.front();
  for (int z : s) {
    if (z > wanted) break;
    // Only the body scales; the frame keeps its pixel size at every step.
    QSize need = QSize(int(std::lround(body.width() * z / 100.0)), int(std::lround(body.height() * z / 100.0))) + frame;
    if (need.width() <= available.width() && need.height() <= available.height()) best = z;
  }
  return best;
}

QRect zoomrect(const QRect& r, int percent) {
  auto sc = [percent](int v) { return int(std::lround(v * percent / 100.0)); };
  int l = sc(r.x()), t = sc(r.y());
  // The right and bottom edges are scaled, not the size. At 150 %, x 3 with width 3 spans 5 to 9,
  // and a neighbour at 6 starts at 9; a scaled width of 5 would overlap it.
  int rr = sc(r.x() + r.width()), b = sc(r.y() + r.height());
  return QRect(l, t, std::max(1, rr - l), std::max(1, b - t));
}

}  // namespace zelvan

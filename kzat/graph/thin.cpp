/*
 * Walks the points once, holding the current column's extremes by index, and reports a column when
 * the next starts.
 */
#include "kzat/graph/thin.h"

#include <algorithm>

void graph_thin(size_t n, const std::function<thin_point(size_t)> &at, const std::function<void(size_t)> &keep) {
  size_t first = 0, low = 0, high = 0;
  double lo = 0, hi = 0;
  long column = 0;
  // The four points of the column that ends before point `end`, in order, once each.
  auto emit = [&](size_t end) {
    size_t k[4] = {first, low, high, end - 1};
    // Sorting brings equal indexes together: 4, 6, 4, 6 becomes 4, 4, 6, 6, so 4 and 6 are kept.
    std::sort(k, k + 4);
    for (int i = 0; i < 4; i++)
      if (i == 0 || k[i] != k[i - 1]) keep(k[i]);
  };
  for (size_t i = 0; i < n; i++) {
    thin_point p = at(i);
    if (i > 0 && p.column == column) {
      if (p.height < lo) {
        lo = p.height;
        low = i;
      }
      if (p.height > hi) {
        hi = p.height;
        high = i;
      }
      continue;
    }
    if (i > 0) emit(i);
    first = low = high = i;
    lo = hi = p.height;
    column = p.column;
  }
  // No later point closes the last column; with n 0, end - 1 would wrap.
  if (n > 0) emit(n);
}

// Axis drawing: one axis of a graph, its side line, subticks, ticks, number
// labels and title, from its axis_rec. The tick spacing is chosen here, also
// for logarithmic axes.
#pragma once
#include "kzat/graph/gstate.h"

// Draws axis a at the current point (its origin); the current point is the
// origin again on return, except when the axis is off, has no title or has
// too many places. Label colour, width, style, font and height stay set.
void axis_draw(axis_rec &a);
// The tick values of a linear axis on min..max (min, max and dticks adjusted
// as the tick choice does); an empty list after "too many places".
struct axis_ticks {
  double dticks;              // spacing, axis units
  double min, max;            // range after the range check
  std::vector<double> places; // tick values
  bool too_many;              // more than graph_max_places
};
// report false: no message about the spacing or the range.
axis_ticks axis_linear_ticks(const axis_rec &a, bool report = true);
// The places of a logarithmic axis (sets the log density flags of a).
std::vector<double> axis_log_places(axis_rec &a, bool report = true);
// What axis a would draw with its origin at (ox, oy): side line, outward
// ticks, labels and title, as a rectangle in page cm (xmin > xmax when the
// axis draws nothing). Nothing is drawn or reported; a is a copy.
struct axis_ink {
  double xmin = 1e30, ymin = 1e30, xmax = -1e30, ymax = -1e30;
};
axis_ink axis_measure(axis_rec a, double ox, double oy);
// Label text of place v on a linear axis with spacing dticks.
std::string axis_label(double v, double dticks, int dpoints);

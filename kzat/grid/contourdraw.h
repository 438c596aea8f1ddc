// Contour plots drawn: the lines of a grid at its levels, with the level's
// value written along each line where it runs straight enough, and the bands
// between the levels painted. Drawn through the graphics core and the text
// engine into a box of the page that shows a given range of x and y (a
// graph's axes box), so the caller owns axes and range.
#pragma once

#include <string>
#include <vector>

#include "kzat/device/device.h"
#include "kzat/grid/contour.h"

// Where grid coordinates land on the page: the box shows xmin..xmax across
// and ymin..ymax up, logarithmically along an axis whose flag is set.
struct GridFrame {
  double left = 0, right = 0, bottom = 0, top = 0; // the box, page cm
  double xmin = 0, xmax = 1, ymin = 0, ymax = 1;   // the range it shows
  int xlog = 0, ylog = 0;                          // 1 = that axis is logarithmic
  double px(double x) const;                       // grid x to page cm
  double py(double y) const;                       // grid y to page cm
};

// How a contour plot's lines are drawn.
struct ContourStyle {
  std::vector<double> levels;  // ascending
  bool labels = false;         // write each level's value on its lines
  std::string format = "%g";   // the labels' printf format (one number)
  double label_hei = 0;        // label height, cm; 0 = the current height
  colortyp color = 0;          // line colour; 0 = the current one
  std::string lstyle;          // line style; empty = the current one
  double lwidth = -1;          // line width; negative = the current one
};

// A label's text box on the page: centred on (cx, cy), its baseline along
// the unit vector (ux, uy), half as long as the text (hw) and half as high (hh).
struct ContourLabelBox {
  double cx = 0, cy = 0, ux = 1, uy = 0, hw = 0, hh = 0;
};

// contour_draw_lines(g, f, s, taken): the lines of g at s.levels, cut at the
//   box, labelled when s.labels is set: a label sits on a stretch of its line
//   as long as the text and a little more that strays from a straight chord
//   by less than a fifth of the text height, the line broken under it, turned
//   along the chord and kept upright. Its text lies inside the box and clear
//   of every label placed before (those in taken, to which it is added, when
//   given): failing that at the middle of its share of the line it moves
//   along it, and a line with no such stretch, too short or too bent, is
//   drawn whole. The graphics state is the same on return.
void contour_draw_lines(const Grid &g, const GridFrame &f, const ContourStyle &s,
                        std::vector<ContourLabelBox> *taken = nullptr);

// contour_draw_bands(g, f, levels, colors): paints each band between
//   neighbouring levels, and the two beyond the first and the last, in
//   colors (levels.size() + 1 of them, lowest band first) as areas of the
//   device (hatched on the plotter). Holes stay unpainted. The graphics state
//   is the same on return.
void contour_draw_bands(const Grid &g, const GridFrame &f, const std::vector<double> &levels,
                        const std::vector<colortyp> &colors);

// contour_format_ok(fmt): fmt holds exactly one conversion of a number
//   (%e, %f, %g, %E, %G with flags, width and precision) and otherwise only
//   text and "%%".
// contour_label(fmt, v): the label text of level v (fmt checked first).
bool contour_format_ok(const std::string &fmt);
std::string contour_label(const std::string &fmt, double v);

// Curves and the flattening of composite primitives.
//
// A device that draws only straight lines fills its slots for arcs, circles,
// Bézier curves, rounded corners, boxes and box fills with these routines.
// They work in user coordinates and reach the device only through g_move,
// g_line, g_bezier and g_closepath, so the current transformation applies.
// The step counts, the 60-degree arc pieces and the control distances are
// fixed so that every device draws the same lines.
//
// g_flat_bezier(x1, y1, x2, y2, x3, y3): the cubic from the current point as
//   lines: 3, 5, 10 or 20 steps by the end-point distance |dx| + |dy|, one
//   line below 0.1 cm.
// g_flat_arc(r, t1, t2, cx, cy): the counter-clockwise arc in pieces of at
//   most 60 degrees, each a Bézier; outside path mode each piece starts with a
//   move and the pen ends at the centre. An arc of more than 100 turns is
//   drawn as one turn.
// g_flat_narc(r, t1, t2, cx, cy): the same for the clockwise arc from t1 to
//   t2 (for a device that draws NARC as it is meant; the plotter draws ARC).
// g_arc_pieces(r, t1, t2, cx, cy, clockwise): the pieces those two draw, each
//   a Bézier from (x0, y0) to (x3, y3), so that a device filling an arc or a
//   circle fills exactly the curve it strokes.
// g_bezier_bounds(x1, y1, x2, y2, x3, y3): adds the points the Bézier from the
//   current point is flattened into to the bounds, without drawing: a device
//   drawing curves itself keeps the bounds the plotter would have.
// g_flat_circle(r): the arc 0 to 360 about the current point.
// g_flat_arcto(x1, y1, x2, y2, r): line towards corner (x1, y1), rounded with
//   radius r, on to (x2, y2).
// g_flat_box_stroke / g_flat_box_fill: the outline as four lines; the fill as
//   diagonal hatching in the fill colour, spacing by its luminance. Both leave
//   the current point where it was.
// g_flat_area_fill(rings): the area inside the rings (non-zero winding) as
//   hatching at 45 degrees in the fill colour, spaced as a box's; the current
//   point is kept. Pale colours are left blank, as for boxes.
// g_hatch_spacing(c): the distance of hatching lines in colour c (a fill
//   pattern's parameter bytes alike), cm: (L + 50) / 700 for the luminance
//   L = 3 red + 2 green + blue, as the plotter spaces them; the picture
//   devices hatch their pattern fills with it too.
// g_flat_image(x1, y1, x2, y2, img): the image as filled boxes, one a run of
//   equal pixels along a row, in the pixel's colour; a pixel of opacity 0 is
//   left out. The fill colour is kept.
// g_curve_begin(), g_curve_add(dx, dy), g_curve_end(): the CURVE command's
//   smooth curve through points given relative to each other; add returns
//   false (after the message) once 28 points are held.
// g_curve_full(): true (after the same message) once 28 points are held; the
//   reader asks before it evaluates a displacement, so that one past the
//   limit is never evaluated.
// clip_segment(x1, y1, x2, y2, xmin, ymin, xmax, ymax): clips the segment to
//   the box in place; returns 1 when nothing of it is left, else 0.
#pragma once
#include <vector>

#include "kzat/device/device.h"

struct g_arc_piece {
  double x0, y0, x1, y1, x2, y2, x3, y3; // start, two control points, end
};

void g_flat_bezier(double x1, double y1, double x2, double y2, double x3, double y3);
void g_flat_arc(double r, double t1, double t2, double cx, double cy);
void g_flat_narc(double r, double t1, double t2, double cx, double cy);
std::vector<g_arc_piece> g_arc_pieces(double r, double t1, double t2, double cx, double cy, bool clockwise);
void g_bezier_bounds(double x1, double y1, double x2, double y2, double x3, double y3);
void g_flat_circle(double r);
void g_flat_arcto(double x1, double y1, double x2, double y2, double r);
void g_flat_box_stroke(double x1, double y1, double x2, double y2);
void g_flat_box_fill(double x1, double y1, double x2, double y2);
void g_flat_area_fill(const std::vector<d_ring> &rings);
double g_hatch_spacing(colortyp c);
void g_flat_image(double x1, double y1, double x2, double y2, const d_image &img);

void g_curve_begin();
bool g_curve_add(double dx, double dy);
bool g_curve_full();
void g_curve_end();

int clip_segment(double *x1, double *y1, double *x2, double *y2, double xmin, double ymin, double xmax, double ymax);

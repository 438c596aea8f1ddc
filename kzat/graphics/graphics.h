// The graphics core: the device-independent drawing layer of kzat.
//
// The core keeps the graphics state (matrix, current point, pen and text
// attributes), tracks the bounding box of what has been drawn in user
// coordinates, and forwards every primitive to the device in use
// (kzat/device/device.h). Lengths are centimetres on a page whose origin is
// the lower-left corner; angles are degrees counter-clockwise. A user point
// (x, y) reaches the page as (m0·x + m1·y + m2, m3·x + m4·y + m5), the matrix
// held row by row. A new transformation is given in user terms, turned into
// page terms and multiplied on the left, so mapping a point is always one
// 2 by 3 multiply however many transformations were given.
//
// Messages go through msg_printf; none of them stops the run.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kzat/device/device.h"

// The saved part of the graphics state: GSAVE copies it whole, GRESTORE back,
// so the current point and the polyline flags return with it.
struct g_record {
  double matrix[9];  // user-to-page matrix, row by row
  double font;       // current font number (a whole number)
  double hei;        // text height, cm
  colortyp color;    // drawing colour
  colortyp fill;     // fill colour
  double lwidth;     // line width, cm
  double dash_len;   // length of one dash unit, cm
  double cur_x;      // current point, user coordinates
  double cur_y;
  int16_t cap;       // 0 butt, 1 round, 2 projecting square
  int16_t join;      // 0 mitre, 1 round, 2 bevel
  int16_t just;      // justification code (below)
  int16_t in_line;   // 1 while a polyline is being drawn since the last move
  int16_t in_path;   // 1 between BEGIN PATH and END PATH
  char lstyle[9];    // line style, at most 8 characters and a zero
  double alpha = 1;  // opacity of what is drawn (SET ALPHA), 1 opaque
};

// Justification code: bits 0-3 vertical (0 bottom, 1 centre, 2 top), bits 4-7
// horizontal (0 left, 1 centre, 2 right), bits 8-11 non-zero: on the baseline.
constexpr int g_just_default = 0x100; // left, on the baseline
constexpr colortyp g_black = 0x01000000;
constexpr double g_pi = 3.141592653; // the core's pi in every degree conversion

// Page and device.
// g_open(w, h): opens the page once (a second call before g_close does nothing);
//   a zero-area page becomes 10 by 10 cm with a message; resets the state.
// g_close(): ends the polyline, closes the page and the device.
// g_clear(): every attribute and the matrix back to the defaults.
void g_open(double width, double height);
void g_close();
void g_clear();
void g_get_usersize(double *width, double *height);
void g_set_usersize(double width, double height); // the device confirms the page size
int g_page_open();
std::string g_get_type();        // the device description
// g_device_clips(): whether the device cuts its drawing at a clipping path
// (the devices that fill paths do; the plotter draws all it is sent).
bool g_device_clips();
// g_inside_page(x1, y1, x2, y2): on a device whose picture ends at the page
// edge (every picture format; the plotter draws a line on the edge whole),
// moves the sides of the upright rectangle that would lie on or beyond the
// edge inward, so that a line of the current width round it lies wholly on
// the page.
void g_inside_page(double &x1, double &y1, double &x2, double &y2);
void g_comment(const char *text); // a trace line for the device
bool g_keeps_comments();           // whether the device reads g_comment's lines
// g_set_thin(n, straight): the device has n columns per page cm, and curves
//   of more points than it can show may be thinned to them (0: never, the
//   default); a point the curve passes within `straight` columns of without
//   it may be left out too (0: none). A device sets both when it opens.
//   g_get_thin(), g_get_thin_straight(): those numbers.
void g_set_thin(double columns_per_cm, double straight = 0);
double g_get_thin();
double g_get_thin_straight();
void g_dfont(const char *name);   // a device-font name
void g_message(const char *text); // the text and a newline through msg_printf

// Path control.
// g_set_path(on): path mode on (1) or off (anything else); a change ends the
//   polyline. g_closepath(): back to the path start (see the .cpp).
void g_set_path(int on);
int g_get_path();
void g_newpath();
void g_closepath();
void g_stroke();
void g_fill();
void g_clip();
void g_beginclip();
void g_endclip();
void g_reverse();

// Current point and primitives (user coordinates).
// g_move ends a polyline in progress; g_line extends or starts one.
void g_move(double x, double y);
void g_rmove(double dx, double dy);
void g_line(double x, double y);
void g_rline(double dx, double dy);
void g_get_xy(double *x, double *y);
void g_arc(double r, double t1, double t2, double cx, double cy);
void g_narc(double r, double t1, double t2, double cx, double cy);
void g_arcto(double x1, double y1, double x2, double y2, double r);
void g_bezier(double x1, double y1, double x2, double y2, double x3, double y3);
void g_box_stroke(double x1, double y1, double x2, double y2); // current point kept
void g_box_fill(double x1, double y1, double x2, double y2);   // current point kept
void g_area_fill(const std::vector<d_ring> &rings);            // fill colour, current point kept
// The image over the box (x1, y1)-(x2, y2), pixel rows from the top (see
// d_image in kzat/device/device.h); current point kept, bounds widened.
void g_image(double x1, double y1, double x2, double y2, const d_image &img, int smooth);
void g_circle_stroke(double r);                                 // about the current point
void g_circle_fill(double r);
void g_char(int font, int code);  // one glyph at the current point and height
void g_text(const char *text);    // typeset with the current justification

// What devices and the fallbacks read and change of the state directly.
int g_get_in_line();
void g_set_in_line(int on);
void g_set_xy(double x, double y); // moves the current point without a device call
void g_get_path_start(double *x, double *y);
void g_flush();                    // ends the polyline: d_flush, in_line := 0

// Attributes. Ignored without a message: colour 0, font 0, a negative line
// width, dash length 0. Cap and join outside 0..2 are reported but kept;
// height 0 is reported and refused.
void g_set_color(colortyp c);
colortyp g_get_color();
void g_set_fill(colortyp c);
colortyp g_get_fill();
colortyp g_grey_to_color(double grey);
// g_set_alpha(a): the opacity of what follows, 0 transparent to 1 opaque; it
//   multiplies the alpha of the colours themselves. Taken as given (callers
//   check the range); the device hears only of a change.
void g_set_alpha(double a);
double g_get_alpha();
// g_alpha_ok(a): whether a is an opacity (0 to 1); "Alpha {%g} not in 0 to 1,
//   ignored" when it is not.
bool g_alpha_ok(double a);
// g_group(step): d_group after the polyline so far is ended (a BEGIN BOX fill
//   painted beneath the box's content).
void g_group(int step);
void g_set_line_cap(int cap);
int g_get_line_cap();
void g_set_line_join(int join);
int g_get_line_join();
void g_set_line_width(double w);
double g_get_line_width();
void g_set_dash_len(double d);
double g_get_dash_len();
void g_set_line_style(const char *style); // the device sees it all, lstyle keeps 8
std::string g_get_line_style();
void g_set_font_width(double w);
double g_get_font_width();        // negative: glyph strokes keep the line width
void g_set_font(int font);
int g_get_font();
void g_set_hei(double h);
double g_get_hei();
void g_set_just(int just);
int g_get_just();

// Transformation.
// g_dev / g_undev: user point to page point and back; g_undev reports a
//   singular matrix and leaves the outputs as they were.
// g_set_matrix(m): installs m, carrying the bounds into the new coordinates.
// g_translate / g_rotate / g_scale: in user terms; rotation and scaling keep
//   the current point fixed on the page, scaling acts along the rotated axes.
void g_dev(double x, double y, double *px, double *py);
void g_undev(double px, double py, double *x, double *y);
void g_dev_rel(double dx, double dy, double *pdx, double *pdy);
void g_undev_rel(double pdx, double pdy, double *dx, double *dy);
void g_set_matrix(const double m[9]);
void g_get_matrix(double m[9]);
void g_translate(double x, double y);
void g_rotate(double angle);
void g_scale(double sx, double sy);

// Bounds (user coordinates of the current matrix) and justification.
void g_init_bounds();
void g_get_bounds(double *xmin, double *ymin, double *xmax, double *ymax);
void g_update_bounds(double x, double y);
void g_dojust(double *x1, double *y1, double *x2, double *y2, int just);
void g_dotjust(double *x, double *y, double left, double right, double top, double bottom, int just);

// The whole saved record, for the state stack (kzat/graphics/gstack.h).
// g_record_put installs r as it stands, matrix included, and recomputes the
// identity flag; it calls no device operation.
const g_record &g_record_get();
void g_record_put(const g_record &r);

// g_reset(): back to the start-up state, page closed (for tests and a new run).
void g_reset();

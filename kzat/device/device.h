// The output device: one table of d_ operations behind the graphics core.
//
// The core reaches a device only through the d_ functions below, which call
// the slot of the device in use. A device fills every slot; what it cannot
// draw itself (arcs, circles, Bézier curves, rounded corners, boxes, box and
// area fills) it hands back to the core's fallbacks in kzat/graphics/curves.h,
// which draw through g_move, g_line and g_bezier. Every coordinate a device
// receives is in user coordinates; it maps points with g_dev.
//
// Devices: the HPGL plotter (kzat/device/hpgl.h, in use from the start), the
// picture devices drawn by cairo (PDF, SVG, PNG, EPS, PS: kzat/device/cairo.h,
// in the module kzat loads when a picture is asked for, kzat/device/pictures.h)
// and the recording device (kzat/device/record.h) that keeps what it receives.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kzat/device/colour.h" // colortyp, and what a colour paints

// One closed outline of an area: its points x0, y0, x1, y1, ... in user
// coordinates, the last joined back to the first.
using d_ring = std::vector<double>;
// An image for the image slot: width x height pixels of 8-bit red, green,
// blue and opacity, row by row from the top row down; a pixel of opacity 0
// leaves the page as it was (a hole of a grid). The bytes lie in the order
// cairo's pixels have on a little-endian machine, so that a picture device
// can draw an opaque image without a copy; d_pixel makes one.
struct d_rgba {
  uint8_t b, g, r, a; // blue, green, red, opacity
};
static_assert(sizeof(d_rgba) == 4, "a pixel is four bytes");
constexpr d_rgba d_pixel(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return {b, g, r, a}; }
struct d_image {
  long width = 0, height = 0;  // pixels across and down
  std::vector<d_rgba> pixels;  // width * height, row 0 at the top
};

// One slot per device operation, in the order of the device interface.
struct zat_device {
  void (*raw_output)(const char *text);          // a page-description line (EPS inclusion)
  void (*dfont)(const char *name);               // a device-font name (DFONT)
  void (*message)(const char *text);             // a text for the user
  void (*comment)(const char *text);             // a trace line
  std::string (*get_type)();                     // the device description
  void (*set_path)(int on);                      // path mode on or off
  void (*newpath)();                             // a new path begins
  void (*open)(double width, double height);     // the page opens (cm)
  void (*exit_close)();                          // close on the abort and exit paths
  void (*close)();                               // the page ends
  void (*set_line_cap)(int cap);                 // 0 butt, 1 round, 2 square
  void (*set_line_join)(int join);               // 0 mitre, 1 round, 2 bevel
  void (*set_line_width)(double width);          // cm
  void (*set_dash_len)(double len);              // cm per dash unit
  void (*set_line_style)(const char *style);     // the whole style text
  void (*fill)();                                // fill the path
  void (*stroke)();                              // stroke the path
  void (*clip)();                                // clip to the path
  void (*set_matrix)(const double m[9]);         // the new user-to-page matrix
  void (*move)(double x, double y);              // the current point moved
  void (*reverse)();                             // reverse the path
  void (*closepath)();                           // close the path (path mode)
  void (*line)(double x, double y);              // line from the current point
  void (*clear)();                               // the state was reset
  void (*flush)();                               // the polyline ends
  void (*arcto)(double x1, double y1, double x2, double y2, double r); // rounded corner
  void (*arc)(double r, double t1, double t2, double cx, double cy);   // counter-clockwise arc
  void (*narc)(double r, double t1, double t2, double cx, double cy);  // clockwise arc
  void (*box_fill)(double x1, double y1, double x2, double y2);        // filled rectangle
  void (*box_stroke)(double x1, double y1, double x2, double y2);      // rectangle outline
  void (*circle_stroke)(double r);               // circle about the current point
  void (*circle_fill)(double r);                 // filled circle about the current point
  void (*bezier)(double x1, double y1, double x2, double y2, double x3, double y3); // cubic
  void (*set_color)(colortyp color);             // drawing colour
  void (*set_fill)(colortyp color);              // fill colour
  void (*set_alpha)(double alpha);               // opacity 0..1 of what follows, times the colours' own
  void (*group)(int step);                       // d_group_*: content painted over a fill made after it
  void (*beginclip)();                           // a clipping group begins
  void (*endclip)();                             // the clipping group ends
  void (*draw_char)(int font, int code);         // one glyph at the current point
  void (*postscript)(const char *file, double width, double height); // an EPS file in a box (POSTSCRIPT)
  void (*area_fill)(const std::vector<d_ring> &rings); // the area the rings enclose (non-zero winding), fill colour
  // The image stretched over the box (x1, y1) lower left to (x2, y2) upper
  // right, each pixel one cell; smooth 1 blends between the pixels' centres.
  void (*image)(double x1, double y1, double x2, double y2, const d_image &img, int smooth);
};

// Whether a table fills every slot. Tables are written with the slot names
// (designated initializers), so that no slot can shift into its neighbour's
// place; d_use refuses a table with an empty slot, and the tests check every
// device's.
constexpr bool d_complete(const zat_device &d) {
  return d.raw_output && d.dfont && d.message && d.comment && d.get_type && d.set_path && d.newpath &&
         d.open && d.exit_close && d.close && d.set_line_cap && d.set_line_join &&
         d.set_line_width && d.set_dash_len && d.set_line_style && d.fill && d.stroke && d.clip &&
         d.set_matrix && d.move && d.reverse && d.closepath && d.line && d.clear && d.flush &&
         d.arcto && d.arc && d.narc && d.box_fill && d.box_stroke && d.circle_stroke &&
         d.circle_fill && d.bezier && d.set_color && d.set_fill && d.set_alpha && d.group && d.beginclip &&
         d.endclip && d.draw_char && d.postscript && d.area_fill && d.image;
}

// d_use(dev): makes dev the device in use and returns the one it replaces; a
//   table with an empty slot is a fault in the program, which stops there. d_current(): the device in use.
const zat_device *d_use(const zat_device *dev);
const zat_device *d_current();

// The devices by name. d_named(name): the device called name (any case:
// "hpgl", "pdf", "svg", "png", "eps", "ps"), nullptr for no such device; a
// picture format's name loads the picture module (kzat/device/pictures.h).
// d_names(): those names, as "hpgl, pdf, ...", for messages.
// d_for_file(name): the device a picture name's extension asks for (any
//   case), the plotter for every other name.
// d_choose(named): the run's device: named (the device the command line
//   named, nullptr for none), else the one the output name asks for, else the
//   plotter.
// d_output_name(script, out, ext): out when given, else the script name with
//   the extension of its last path component replaced by ext, "out" + ext
//   when it has none.
const zat_device *d_named(const std::string &name);
std::string d_names();
const zat_device *d_for_file(const std::string &name);
const zat_device *d_choose(const zat_device *named);
std::string d_output_name(const std::string &script, const std::string &out, const std::string &ext);

// The operations, each calling the slot of the device in use.
void d_raw_output(const char *text);
void d_dfont(const char *name);
void d_message(const char *text);
void d_comment(const char *text);
// d_ignore_comment: the comment slot of a device that throws comments away.
// d_keeps_comments(): false when the device in use has that slot, so the core
//   need not build comments nobody reads.
void d_ignore_comment(const char *text);
bool d_keeps_comments();
std::string d_get_type();
void d_set_path(int on);
void d_newpath();
void d_open(double width, double height);
void d_exit_close(); // also called by the fatal path; harmless when nothing is open
void d_close();
void d_set_line_cap(int cap);
void d_set_line_join(int join);
void d_set_line_width(double width);
void d_set_dash_len(double len);
void d_set_line_style(const char *style);
void d_fill();
void d_stroke();
void d_clip();
void d_set_matrix(const double m[9]);
void d_move(double x, double y);
void d_reverse();
void d_closepath();
void d_line(double x, double y);
void d_clear();
void d_flush();
void d_arcto(double x1, double y1, double x2, double y2, double r);
void d_arc(double r, double t1, double t2, double cx, double cy);
void d_narc(double r, double t1, double t2, double cx, double cy);
void d_box_fill(double x1, double y1, double x2, double y2);
void d_box_stroke(double x1, double y1, double x2, double y2);
void d_circle_stroke(double r);
void d_circle_fill(double r);
void d_bezier(double x1, double y1, double x2, double y2, double x3, double y3);
void d_set_color(colortyp color);
void d_set_fill(colortyp color);
void d_set_alpha(double alpha);
// A BEGIN BOX with a fill: the device keeps what is drawn after d_group_begin
// apart, paints what comes between d_group_under and d_group_end beneath it,
// and then the kept content over that. A device that draws in order (the
// plotter) does nothing, and the fill comes over the content.
constexpr int d_group_begin = 0, d_group_under = 1, d_group_end = 2;
void d_group(int step);
void d_beginclip();
void d_endclip();
void d_char(int font, int code);
void d_postscript(const char *file, double width, double height);
void d_area_fill(const std::vector<d_ring> &rings);
void d_image_draw(double x1, double y1, double x2, double y2, const d_image &img, int smooth);

// The recording device.
#include "kzat/device/record.h"

#include <cstdio>
#include <initializer_list>

#include "kzat/graphics/curves.h"
#include "kzat/graphics/eps.h"
#include "kzat/graphics/graphics.h"

namespace {

// Keeps every table entry's state in one shared instance, rc, because the table holds plain
// functions that can carry none of their own. An operation is first appended to log as text; a
// composite one then goes to the core's g_flat_ routines while flatten is on. Opening or closing a
// picture resets none of these fields, so a test that changes them must put them back itself.
struct Record {
  std::vector<std::string> log; // the operations received, in order
  std::string type = "RECORD";  // what get_type answers
  bool flatten = true;          // composite primitives go on to the fallbacks
};
Record rc;

// Twelve significant digits hide rounding noise: 0.1 + 0.2 is logged as 0.3, and 1e12 as 1e+12.
// The longest such number, with its leading space, fits well within the 32 bytes.
void rec(const char *name, std::initializer_list<double> args) {
  std::string e = name;
  for (double a : args) {
    char t[32];
    std::snprintf(t, sizeof t, " %.12g", a);
    e += t;
  }
  rc.log.push_back(e);
}
// The text goes in unescaped, so a brace or line break inside it stays in the entry. It must not
// be null.
void rec_text(const char *name, const char *text) { rc.log.push_back(std::string(name) + " {" + text + "}"); }
// Hex digits come without padding: 0x00ff00 is logged as ff00.
void rec_color(const char *name, colortyp c) {
  char t[48];
  std::snprintf(t, sizeof t, "%s %x", name, static_cast<unsigned>(c));
  rc.log.push_back(t);
}

// get_type and postscript add no entry of their own; the rest log before they call the core, so a
// composite's name precedes whatever its fallback sends back.
constexpr zat_device record = {
    .raw_output = [](const char *t) { rec_text("raw_output", t); },
    .dfont = [](const char *t) { rec_text("dfont", t); },
    .message = [](const char *t) { rec_text("message", t); },
    .comment = [](const char *t) { rec_text("comment", t); },
    .get_type = []() { return rc.type; },
    .set_path = [](int on) { rec("set_path", {double(on)}); },
    .newpath = []() { rec("newpath", {}); },
    .open = [](double w, double h) {
      rec("open", {w, h});
      // Done whatever flatten says, since the core needs the page size in both modes.
      g_set_usersize(w, h);
    },
    .exit_close = []() { rec("exit_close", {}); },
    .close = []() {
      rec("close", {});
      g_set_in_line(0);
    },
    .set_line_cap = [](int v) { rec("set_line_cap", {double(v)}); },
    .set_line_join = [](int v) { rec("set_line_join", {double(v)}); },
    .set_line_width = [](double v) { rec("set_line_width", {v}); },
    .set_dash_len = [](double v) { rec("set_dash_len", {v}); },
    .set_line_style = [](const char *t) { rec_text("set_line_style", t); },
    .fill = []() { rec("fill", {}); },
    .stroke = []() { rec("stroke", {}); },
    .clip = []() { rec("clip", {}); },
    .set_matrix = [](const double *m) { rec("set_matrix", {m[0], m[1], m[2], m[3], m[4], m[5]}); },
    .move = [](double x, double y) { rec("move", {x, y}); },
    .reverse = []() { rec("reverse", {}); },
    .closepath = []() {
      rec("closepath", {});
      double x, y;
      g_get_path_start(&x, &y);
      // The closing side goes through the core rather than straight into the log, so the core's
      // current point follows it.
      if (rc.flatten) g_line(x, y);
    },
    .line = [](double x, double y) { rec("line", {x, y}); },
    .clear = []() { rec("clear", {}); },
    .flush = []() { rec("flush", {}); },
    .arcto = [](double x1, double y1, double x2, double y2, double r) {
      rec("arcto", {x1, y1, x2, y2, r});
      if (rc.flatten) g_flat_arcto(x1, y1, x2, y2, r);
    },
    .arc = [](double r, double t1, double t2, double cx, double cy) {
      rec("arc", {r, t1, t2, cx, cy});
      if (rc.flatten) g_flat_arc(r, t1, t2, cx, cy);
    },
    .narc = [](double r, double t1, double t2, double cx, double cy) {
      rec("narc", {r, t1, t2, cx, cy});
      if (rc.flatten) g_flat_arc(r, t1, t2, cx, cy);
    },
    .box_fill = [](double x1, double y1, double x2, double y2) {
      rec("box_fill", {x1, y1, x2, y2});
      if (rc.flatten) g_flat_box_fill(x1, y1, x2, y2);
    },
    .box_stroke = [](double x1, double y1, double x2, double y2) {
      rec("box_stroke", {x1, y1, x2, y2});
      if (rc.flatten) g_flat_box_stroke(x1, y1, x2, y2);
    },
    .circle_stroke = [](double r) {
      rec("circle_stroke", {r});
      if (rc.flatten) g_flat_circle(r);
    },
    .circle_fill = [](double r) {
      rec("circle_fill", {r});
      if (rc.flatten) g_flat_circle(r);
    },
    .bezier = [](double x1, double y1, double x2, double y2, double x3, double y3) {
      rec("bezier", {x1, y1, x2, y2, x3, y3});
      if (rc.flatten) g_flat_bezier(x1, y1, x2, y2, x3, y3);
    },
    .set_color = [](colortyp c) { rec_color("set_color", c); },
    .set_fill = [](colortyp c) { rec_color("set_fill", c); },
    .set_alpha = [](double a) { rec("set_alpha", {a}); },
    .group = [](int step) { rec("group", {double(step)}); },
    .beginclip = []() { rec("beginclip", {}); },
    .endclip = []() { rec("endclip", {}); },
    .draw_char = [](int font, int code) { rec("char", {double(font), double(code)}); },
    .postscript = g_flat_postscript,
    .area_fill = [](const std::vector<d_ring> &rings) {
      std::string t = "area_fill";
      // A ring stores x and y in turn, so its size is halved: rings of 8 and 6 numbers give
      // "area_fill 4 3", and no rings just "area_fill". The coordinates are not logged.
      for (const d_ring &r : rings) t += " " + std::to_string(r.size() / 2);
      rc.log.push_back(t);
      if (rc.flatten) g_flat_area_fill(rings);
    },
    .image = [](double x1, double y1, double x2, double y2, const d_image &img, int smooth) {
      rec("image", {x1, y1, x2, y2, double(img.width), double(img.height), double(smooth)});
      // The fallback is not given smooth; only the entry above shows it.
      if (rc.flatten) g_flat_image(x1, y1, x2, y2, img);
    },
};

} // namespace

const zat_device *record_device() { return &record; }
// This is the live log, not a copy: later operations extend it and record_clear empties it, so
// copy entries that must outlast either.
const std::vector<std::string> &record_log() { return rc.log; }
// Leaves the type and the flatten setting as they are.
void record_clear() { rc.log.clear(); }
void record_set_type(const std::string &type) { rc.type = type; }
// Takes effect from the next operation; entries already logged stay.
void record_set_flatten(bool on) { rc.flatten = on; }

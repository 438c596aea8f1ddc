// The HPGL plotter device.
#include "kzat/device/hpgl.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "kzat/device/outfile.h"
#include "kzat/base/mem.h"
#include "kzat/base/msg.h"
#include "kzat/base/config.h"
#include "kzat/graphics/curves.h"
#include "kzat/graphics/eps.h"
#include "kzat/graphics/graphics.h"
#include "kzat/graphics/links.h"

namespace {

constexpr const char *device_type = "HARDCOPY, HPGL, VAX, PC";
constexpr const char *default_open = "^[.(^[.I;;17:^[.N;19:IN;IP ;PU;VS10;SP1;PA;PU;";
constexpr const char *default_close = "SP0;IN;AF;^[.)";
constexpr double default_width = 38;  // plotter size, cm
constexpr double default_height = 25;
constexpr long units_x = 15200; // the plotter area in plotter units
constexpr long units_y = 10000;
constexpr size_t write_above = 70;  // a longer buffer is written out after a point
constexpr size_t buffer_max = 400;  // the buffer never holds more than this
constexpr int max_segments = 10;    // dash segments a pattern may have
constexpr double no_position = -1000; // the first line always starts with a pen-up move
constexpr double dash_repeats_max = 1e6; // a line longer than this many patterns is drawn solid
constexpr double dash_pages_max = 100; // so is one longer on the page than this many plotter diagonals

// Dash patterns of the one-character styles "0" to "=", by character - '0'.
constexpr std::array<std::string_view, 14> style_table = {
    "",     // 0 solid
    "",     // 1 solid
    "12",   // 2
    "42",   // 3
    "14",   // 4
    "92",   // 5
    "1282", // 6
    "9229", // 7
    "4114", // 8
    "54",   // 9
    "73",   // :
    "7337", // ;
    "6261", // <
    "2514", // =
};
static_assert(style_table.size() == '=' - '0' + 1);

constexpr size_t point_max = 24;    // "x y " of one point, with room to spare

// The HPGL not written yet. It never holds more than buffer_max (the pen
// selections see to that) and a point past write_above, so it is an array
// the points are formatted straight into: appending them to a string copied
// each one once more, a tenth of a drawing loop's time.
struct Pending {
  std::array<char, buffer_max + 4 * point_max> text{};
  size_t size = 0;
  char *end() { return text.data() + size; }
  bool room(size_t n) const { return size + n <= text.size(); }
  void add(std::string_view s) {
    if (!room(s.size())) return; // cannot happen: see buffer_max
    std::memcpy(end(), s.data(), s.size());
    size += s.size();
  }
};

struct Hpgl {
  zat_outfile out;              // the plotter file from d_open until the close string is written
  double xscale = 400;          // plotter units per page cm
  double yscale = 400;
  double shrink = 1;            // the factor a large page was shrunk by
  double width = default_width; // plotter size, cm
  double height = default_height;
  std::string open_str;         // open and close strings after caret conversion
  std::string close_str;
  int env_read = 0;             // 1 once the environment has been read
  Pending buf;                  // HPGL not written yet
  double last_x = no_position;  // page position of the last pair written
  double last_y = no_position;
  double seg[max_segments] = {}; // dash segment lengths, cm
  int nseg = 0;                 // segments in the pattern, 0 solid
  double pattern_len = 0;       // length of the whole pattern, cm
  int index = 0;                // the segment the pattern is in
  double used = 0;              // length used of that segment
  int pen = 1;                  // 1 the pattern draws, 0 it skips
  int plsr = 0;                 // number of the plotter font, 0 until looked up
};
Hpgl hp;

double env_number(const char *name, double fallback) {
  std::string v = env_get(name);
  if (v.empty()) return fallback;
  // A size that is not a positive number would make the scale meaningless.
  double d = std::strtod(v.c_str(), nullptr);
  return std::isfinite(d) && d > 0 ? d : fallback;
}

void read_env() {
  hp.env_read = 1;
  std::string o = env_get("HPGL_OPEN");
  hp.open_str = hpgl_caret(o.empty() ? default_open : o);
  hp.width = env_number("HPGL_WIDTH", default_width);
  hp.height = env_number("HPGL_HEIGHT", default_height);
  std::string c = env_get("HPGL_CLOSE");
  hp.close_str = hpgl_caret(c.empty() ? default_close : c);
}

long to_units(double v, long max) {
  // Clamped before the conversion, so that no page position is out of range.
  if (!(v > 0)) return 0;
  if (v >= static_cast<double>(max)) return max;
  return static_cast<long>(v);
}

// "%ld %ld " without the formatter: every point of every line comes here.
// The digits of a position in plotter units (0 to units_x), then a blank.
char *put_units(char *p, long v) {
  static_assert(units_x < 100000 && units_y < 100000);
  p = std::to_chars(p, p + 5, v).ptr;
  *p = ' ';
  return p + 1;
}

void put_point(double px, double py) {
  if (hp.buf.room(point_max)) {
    char *start = hp.buf.end();
    char *end = put_units(put_units(start, to_units(px * hp.xscale, units_x)), to_units(py * hp.yscale, units_y));
    hp.buf.size += static_cast<size_t>(end - start);
  }
  hp.last_x = px;
  hp.last_y = py;
}

void put(const std::string &text) { outfile_write(hp.out, text.data(), text.size()); }

void write_buffer() {
  if (hp.out.f) {
    outfile_write(hp.out, hp.buf.text.data(), hp.buf.size);
    outfile_write(hp.out, ";\n PA ", 6);
  }
  hp.buf.size = 0;
}

void solid_line(double x, double y) {
  double px, py;
  if (g_get_in_line() == 0) {
    double cx, cy;
    g_get_xy(&cx, &cy);
    g_dev(cx, cy, &px, &py);
    if (px != hp.last_x || py != hp.last_y) {
      hp.buf.add("; PU ; PA ");
      put_point(px, py);
    }
    hp.buf.add("; PD ; PA ");
    g_set_in_line(1);
  }
  g_dev(x, y, &px, &py);
  put_point(px, py);
  // The polyline goes on after the " PA " the write leaves.
  if (hp.buf.size > write_above) write_buffer();
}

void dashed_line(double x, double y) {
  double cx, cy;
  g_get_xy(&cx, &cy);
  double dx = x - cx, dy = y - cy;
  double len = std::sqrt(dx * dx + dy * dy);
  if (len == 0) {
    // A line of no length opens the polyline where it stands, as a solid
    // line does; otherwise the next dash would join the pen's old position.
    if (hp.pen == 1 && g_get_in_line() == 0) solid_line(x, y);
    return;
  }
  // A line that would take millions of dashes (or has no finite length) is
  // far beyond any plotter; it is drawn solid rather than dash by dash.
  // Dashes off the plotter all land on its edge, so a line many plotters long
  // (a huge circle, a point far off the page) would write countless dashes
  // there: it is drawn solid too.
  double psx, psy, pex, pey;
  g_dev(cx, cy, &psx, &psy);
  g_dev(x, y, &pex, &pey);
  double page_len = std::hypot(pex - psx, pey - psy);
  // A line wholly beyond one edge of the plotter is only ever that edge.
  double ux1 = psx * hp.xscale, ux2 = pex * hp.xscale, uy1 = psy * hp.yscale, uy2 = pey * hp.yscale;
  bool off_plotter = (ux1 < 0 && ux2 < 0) || (uy1 < 0 && uy2 < 0) || (ux1 > units_x && ux2 > units_x) ||
                     (uy1 > units_y && uy2 > units_y);
  if (off_plotter || !(len <= dash_repeats_max * hp.pattern_len) ||
      !(page_len <= dash_pages_max * std::hypot(hp.width, hp.height))) {
    solid_line(x, y);
    return;
  }
  double remaining = len;
  while (remaining > 0) {
    double available = std::max(0.0, hp.seg[hp.index] - hp.used);
    double step;
    int next = hp.pen;
    if (available >= remaining) {
      step = remaining;
      hp.used += step;
    } else {
      step = available;
      hp.index++;
      hp.used = 0;
      next = 1 - hp.pen;
      if (hp.index >= hp.nseg) {
        hp.index = 0;
        next = 1;
      }
    }
    remaining -= step;
    g_get_xy(&cx, &cy);
    double ex = cx + dx * step / len, ey = cy + dy * step / len;
    if (hp.pen == 1) solid_line(ex, ey);
    else g_set_in_line(0);
    g_set_xy(ex, ey);
    hp.pen = next;
  }
}

// ---- the device operations ----

void op_text(const char *) {}
void op_message(const char *text) { std::printf("%s\n", text); }
std::string op_get_type() { return device_type; }
void op_int(int) {}
void op_double(double) {}
void op_none() {}
void op_matrix(const double *) {}
void op_move(double, double) {}
void op_color(colortyp) {}

void op_flush() { write_buffer(); }

void op_open(double w, double h) {
  std::string name = hpgl_output_name(script_file_name(), out_file_name());
  std::printf("\n Writing output to file (%s) \n", name.c_str());
  outfile_close(hp.out); // a page left open by an earlier run
  outfile_open_page(hp.out, name, "w", "Unable to hp output file {%s} \n", "Unable to open HP output file \n");
  read_env();
  put(hp.open_str + "\n");
  double sx = hp.width / w, sy = hp.height / h;
  double s = sy < sx ? sy : sx;
  // The factor is a fraction, so it is shown as one ("0.76") rather than as a whole number.
  if (s < 1) msg_printf("Shrinking picture to fit by factor %g \n", s);
  if (s > 1) s = 1; // the plotter never enlarges a picture
  hp.shrink = s;
  hp.xscale = s * units_x / hp.width;
  hp.yscale = s * units_y / hp.height;
  // A plotter file is what the script describes unless --thin asks for less.
  g_set_thin(thin_wanted(false) ? hp.xscale : 0);
  g_set_usersize(w, h);
  link_font_plotter();
}

void write_close() {
  if (!hp.env_read) read_env();
  put(";\n " + hp.close_str + " \n");
  outfile_close(hp.out);
}

void op_close() {
  write_buffer();
  g_set_in_line(0);
  if (hp.out.f) write_close();
}

// On the abort and exit paths the pending buffer is dropped; only an open
// page gets its close string.
void op_exit_close() {
  if (hp.out.f) write_close();
}

void op_set_line_style(const char *style) {
  if (!g_get_path()) {
    write_buffer();
    g_set_in_line(0);
  }
  std::string pattern = hpgl_pattern(style);
  // Segments beyond the tenth are dropped; a character below "0" counts as
  // no length, and a pattern of no length at all is a solid line, so the
  // dash loop always advances.
  int n = std::min<int>(static_cast<int>(pattern.size()), max_segments);
  double total = 0;
  for (int i = 0; i < n; i++) {
    hp.seg[i] = std::max(0, pattern[i] - '0') * g_get_dash_len();
    total += hp.seg[i];
  }
  hp.nseg = total > 0 ? n : 0;
  hp.pattern_len = total;
  // The pattern position runs on, also across solid styles, unless the new
  // pattern has no such segment.
  if (hp.nseg > 0 && hp.index >= hp.nseg) {
    hp.index = 0;
    hp.used = 0;
    hp.pen = 1;
  }
}

void op_closepath() {
  double x, y;
  g_get_path_start(&x, &y);
  g_line(x, y);
}

void op_line(double x, double y) {
  if (hp.nseg > 0) dashed_line(x, y);
  else solid_line(x, y);
}

void op_arc(double r, double t1, double t2, double cx, double cy) { g_flat_arc(r, t1, t2, cx, cy); }

void op_set_color(colortyp c) {
  char t[32];
  std::snprintf(t, sizeof t, "; SP%d ; PA ", hpgl_pen(c));
  // Pen selections add no coordinates; should they pile up, the buffer is
  // written out first so that it never passes its size.
  if (hp.buf.size + std::strlen(t) > buffer_max) write_buffer();
  hp.buf.add(t);
}

void op_char(int font, int code) {
  if (font < 2) {
    if (hp.plsr == 0) hp.plsr = link_font_number("PLSR");
    font = hp.plsr;
  }
  link_draw_glyph(font, code);
}

// An image as boxes filled by the nearest pen (RA), one a run of pixels of
// one pen along a row; holes are left out. Under a rotation the boxes are no
// longer upright and the core's boxes are drawn instead.
void op_image(double x1, double y1, double x2, double y2, const d_image &img, int) {
  double ax, ay, bx, by, cx, cy;
  g_dev(x1, y1, &ax, &ay);
  g_dev(x2, y1, &bx, &by);
  g_dev(x1, y2, &cx, &cy);
  if (ay != by || ax != cx) {
    g_flat_image(x1, y1, x2, y2, img);
    return;
  }
  write_buffer();
  auto ux = [&](double f) { return to_units((ax + (bx - ax) * f) * hp.xscale, units_x); };
  auto uy = [&](double f) { return to_units((ay + (cy - ay) * f) * hp.yscale, units_y); };
  int pen = 0;
  char t[96];
  for (long j = 0; j < img.height; j++) {
    const d_rgba *row = img.pixels.data() + size_t(j) * size_t(img.width);
    long top = uy(1 - double(j) / double(img.height)), bottom = uy(1 - double(j + 1) / double(img.height));
    for (long i = 0; i < img.width;) {
      auto pen_of = [](d_rgba p) {
        return p.a == 0 ? 0 : hpgl_pen(colortyp(p.r) << 16 | colortyp(p.g) << 8 | p.b);
      };
      int p = pen_of(row[i]);
      long e = i + 1;
      while (e < img.width && pen_of(row[e]) == p) e++;
      if (p != 0) {
        int n = 0;
        if (p != pen) n = std::snprintf(t, sizeof t, "; SP%d ", p);
        pen = p;
        std::snprintf(t + n, sizeof t - size_t(n), "; PU ; PA %ld %ld ; RA %ld %ld \n", ux(double(i) / double(img.width)),
                      bottom, ux(double(e) / double(img.width)), top);
        put(t);
      }
      i = e;
    }
  }
  // The lines after it start with a move, in the pen they were drawn with.
  std::snprintf(t, sizeof t, "; SP%d ; PA ", hpgl_pen(g_get_color()));
  put(t);
  hp.last_x = hp.last_y = no_position;
  g_set_in_line(0);
}

constexpr zat_device hpgl = {
    .raw_output = op_text,
    .dfont = op_text,
    .message = op_message,
    .comment = d_ignore_comment,
    .get_type = op_get_type,
    .set_path = op_int,
    .newpath = op_none,
    .open = op_open,
    .exit_close = op_exit_close,
    .close = op_close,
    .set_line_cap = op_int,
    .set_line_join = op_int,
    .set_line_width = op_double,
    .set_dash_len = op_double, // read when a style is set
    .set_line_style = op_set_line_style,
    .fill = op_none,
    .stroke = op_none,
    .clip = op_none,
    .set_matrix = op_matrix, // the core maps every point itself
    .move = op_move, // the next line writes the pen-up move
    .reverse = op_none,
    .closepath = op_closepath,
    .line = op_line,
    .clear = op_none,
    .flush = op_flush,
    .arcto = g_flat_arcto,
    .arc = op_arc,
    .narc = op_arc, // drawn over the same angles as an arc
    .box_fill = g_flat_box_fill,
    .box_stroke = g_flat_box_stroke,
    .circle_stroke = g_flat_circle,
    .circle_fill = g_flat_circle, // outlined, the plotter does not fill
    .bezier = g_flat_bezier,
    .set_color = op_set_color,
    .set_fill = op_color,
    .set_alpha = op_double, // pens are opaque
    .group = op_int,        // drawn in order: a box's fill comes over its content, as always
    .beginclip = op_none,
    .endclip = op_none,
    .draw_char = op_char,
    .postscript = g_flat_postscript, // only the box's outline: the plotter reads no PostScript
    .area_fill = g_flat_area_fill,   // hatched in the pen nearest the fill colour
    .image = op_image,
};

} // namespace

const zat_device *hpgl_device() { return &hpgl; }

std::string hpgl_output_name(const std::string &script, const std::string &out) {
  return d_output_name(script, out, ".hp");
}

std::string hpgl_caret(const std::string &text) {
  std::string s = text;
  for (size_t k; (k = s.find('^')) != std::string::npos;) {
    // A caret at the very end has no character to change and is dropped.
    if (k + 1 < s.size()) s[k + 1] = static_cast<char>(static_cast<unsigned char>(s[k + 1]) - 64);
    s.erase(k, 1);
  }
  return s;
}

int hpgl_pen(colortyp c) {
  int r = c >> 16 & 0xff, g = c >> 8 & 0xff, b = c & 0xff;
  int pen = 1;
  if (r > 100) pen = 2;
  if (g > 100) pen = 3;
  if (b > 100) pen = 4;
  if (r > 100 && g > 100) pen = 5;
  if (r > 250 && g > 250 && b > 250) pen = 6;
  return pen;
}

std::string hpgl_pattern(const char *style) {
  size_t n = std::strlen(style);
  if (n != 1) return style;
  // A single character with no table entry is a solid line.
  unsigned k = static_cast<unsigned>(static_cast<unsigned char>(style[0]) - '0');
  return k < style_table.size() ? std::string(style_table[k]) : std::string();
}

void hpgl_reset() {
  outfile_close(hp.out);
  hp = Hpgl{};
}

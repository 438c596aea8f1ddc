// Dispatch of the device operations to the device in use.
#include "kzat/device/device.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>

#include "kzat/device/cairo.h"
#include "kzat/device/hpgl.h"
#include "kzat/device/pictures.h"
#include "kzat/base/config.h"
#include "lib/platform/format.h"

namespace {

// The two fields belong together: keeps_comments is worked out from dev's comment slot and says
// nothing while dev is null, so whatever sets one must set the other.
struct DeviceState {
  const zat_device *dev = nullptr; // the device in use; the plotter until d_use says otherwise
  bool keeps_comments = false;     // it has a comment slot of its own (asked for every line run)
};
DeviceState ds;

// Chooses the plotter on first need rather than at program start, so no device function is called
// while static objects are still being set up. Everything below that needs the device goes through
// here, which is why an operation may come before any d_use.
const zat_device &dev() {
  if (!ds.dev) {
    ds.dev = hpgl_device();
    ds.keeps_comments = ds.dev->comment != d_ignore_comment;
  }
  return *ds.dev;
}

} // namespace

// The table is kept by pointer, not copied, so it must outlive its use. The old device is returned
// so that a caller can switch for a while and then put it back with a second call.
const zat_device *d_use(const zat_device *d) {
  if (!d || !d_complete(*d)) {
    std::fprintf(stderr, "kzat: a device table with an empty slot\n");
    std::abort();
  }
  // Has to come before the assignment. Going through dev() also means that the first call returns
  // the plotter and not nullptr, so the result can be handed back to d_use.
  const zat_device *old = &dev();
  ds.dev = d;
  ds.keeps_comments = d->comment != d_ignore_comment;
  return old;
}
const zat_device *d_current() { return &dev(); }

const zat_device *d_named(const std::string &name) {
  if (strcasecmp(name.c_str(), "hpgl") == 0) return hpgl_device();
  std::string lower = ascii_lower(name);
  // Only a picture format's name loads the picture module.
  for (std::string_view f : cairodev_formats) {
    // The formats are compared in lower case, so the name is lowered first: "PDF" matches "pdf".
    if (f == lower) return pictures_device(f);
  }
  return nullptr;
}

// Built from the same array that d_named searches, so a format added there is both listed and
// found.
std::string d_names() {
  std::string names = "hpgl";
  for (std::string_view f : cairodev_formats) names += ", " + std::string(f);
  return names;
}

// An extension counts only in the last path component: in "plots.v2/out" the dot comes before the
// slash, so the plotter is used, while "plots.v2/out.PDF" asks for the PDF device.
const zat_device *d_for_file(const std::string &name) {
  size_t slash = name.rfind('/');
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return hpgl_device();
  // .hp, .hpgl, .plt and every name the picture formats do not claim keep the plotter.
  const zat_device *d = d_named(name.substr(dot + 1));
  // d_named gives nullptr for an extension it does not know, and this turns it into the plotter.
  return d ? d : hpgl_device();
}

// A device named on the command line wins over the output name's extension.
const zat_device *d_choose(const zat_device *named) { return named ? named : d_for_file(out_file_name()); }

// ext carries its own dot. With ".hp", "runs/fig.a.txt" becomes "runs/fig.a.hp", as only the last
// extension is replaced; "runs.1/fig" has none and becomes "out.hp", without its directory.
std::string d_output_name(const std::string &script, const std::string &out, const std::string &ext) {
  if (!out.empty()) return out;
  size_t slash = script.rfind('/');
  size_t dot = script.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "out" + ext;
  return script.substr(0, dot) + ext;
}

// The operations from here on look up the device at each call, so a d_use takes effect with the
// next one. They call slots without testing them, relying on d_use to have refused an incomplete
// table.
void d_raw_output(const char *text) { dev().raw_output(text); }
void d_dfont(const char *name) { dev().dfont(name); }
void d_message(const char *text) { dev().message(text); }
void d_comment(const char *text) { dev().comment(text); }
// Its address is the mark that d_use and dev() compare with. A device with an empty comment
// function of its own would count as keeping comments, and they would be built for it.
void d_ignore_comment(const char *) {}
// Before any device is chosen the flag still has its initial false, so that case goes through
// dev(), which picks the plotter, and compares its slot directly.
bool d_keeps_comments() { return ds.dev ? ds.keeps_comments : dev().comment != d_ignore_comment; }
std::string d_get_type() { return dev().get_type(); }
void d_set_path(int on) { dev().set_path(on); }
void d_newpath() { dev().newpath(); }
void d_open(double width, double height) { dev().open(width, height); }
void d_exit_close() { dev().exit_close(); }
void d_close() { dev().close(); }
void d_set_line_cap(int cap) { dev().set_line_cap(cap); }
void d_set_line_join(int join) { dev().set_line_join(join); }
void d_set_line_width(double width) { dev().set_line_width(width); }
void d_set_dash_len(double len) { dev().set_dash_len(len); }
void d_set_line_style(const char *style) { dev().set_line_style(style); }
void d_fill() { dev().fill(); }
void d_stroke() { dev().stroke(); }
void d_clip() { dev().clip(); }
// An array parameter is a pointer, so the slot receives the caller's own nine values, not a copy.
void d_set_matrix(const double m[9]) { dev().set_matrix(m); }
void d_move(double x, double y) { dev().move(x, y); }
void d_reverse() { dev().reverse(); }
void d_closepath() { dev().closepath(); }
void d_line(double x, double y) { dev().line(x, y); }
void d_clear() { dev().clear(); }
void d_flush() { dev().flush(); }
void d_arcto(double x1, double y1, double x2, double y2, double r) { dev().arcto(x1, y1, x2, y2, r); }
void d_arc(double r, double t1, double t2, double cx, double cy) { dev().arc(r, t1, t2, cx, cy); }
void d_narc(double r, double t1, double t2, double cx, double cy) { dev().narc(r, t1, t2, cx, cy); }
void d_box_fill(double x1, double y1, double x2, double y2) { dev().box_fill(x1, y1, x2, y2); }
void d_box_stroke(double x1, double y1, double x2, double y2) { dev().box_stroke(x1, y1, x2, y2); }
void d_circle_stroke(double r) { dev().circle_stroke(r); }
void d_circle_fill(double r) { dev().circle_fill(r); }
void d_bezier(double x1, double y1, double x2, double y2, double x3, double y3) {
  dev().bezier(x1, y1, x2, y2, x3, y3);
}
void d_set_color(colortyp color) { dev().set_color(color); }
void d_set_fill(colortyp color) { dev().set_fill(color); }
void d_set_alpha(double alpha) { dev().set_alpha(alpha); }
void d_group(int step) { dev().group(step); }
void d_beginclip() { dev().beginclip(); }
void d_endclip() { dev().endclip(); }
void d_char(int font, int code) { dev().draw_char(font, code); }
void d_postscript(const char *file, double width, double height) { dev().postscript(file, width, height); }
void d_area_fill(const std::vector<d_ring> &rings) { dev().area_fill(rings); }
void d_image_draw(double x1, double y1, double x2, double y2, const d_image &img, int smooth) {
  dev().image(x1, y1, x2, y2, img, smooth);
}

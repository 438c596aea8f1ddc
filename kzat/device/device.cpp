// Dispatch of the device operations to the device in use.
#include "kzat/device/device.h"

#include "kzat/device/hpgl.h"

namespace {

struct DeviceState {
  const zat_device *dev = nullptr; // the device in use; the plotter until d_use says otherwise
};
DeviceState ds;

const zat_device &dev() {
  if (!ds.dev) ds.dev = hpgl_device();
  return *ds.dev;
}

} // namespace

const zat_device *d_use(const zat_device *d) {
  const zat_device *old = &dev();
  ds.dev = d;
  return old;
}
const zat_device *d_current() { return &dev(); }

void d_raw_output(const char *text) { dev().raw_output(text); }
void d_dfont(const char *name) { dev().dfont(name); }
void d_message(const char *text) { dev().message(text); }
void d_comment(const char *text) { dev().comment(text); }
void d_ignore_comment(const char *) {}
bool d_keeps_comments() { return dev().comment != d_ignore_comment; }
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
void d_beginclip() { dev().beginclip(); }
void d_endclip() { dev().endclip(); }
void d_char(int font, int code) { dev().draw_char(font, code); }

// The PNG encoder reads back as cairo's own writer's file does, pixel for pixel.
#include "kzat/device/pngwrite.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The closure must point to a std::string. Bytes are added at its end, so a file handed over in
// several pieces comes out whole and in order.
cairo_status_t append(void *closure, const unsigned char *data, unsigned int n) {
  static_cast<std::string *>(closure)->append(reinterpret_cast<const char *>(data), n);
  return CAIRO_STATUS_SUCCESS;
}
// Fails on the first call and ignores its closure, which is why a null one can be passed with it.
cairo_status_t refuse(void *, const unsigned char *, unsigned int) { return CAIRO_STATUS_WRITE_ERROR; }

// Holds a reference, not a copy, so the string has to outlive the reader; at counts the bytes
// already handed out.
struct Reader {
  const std::string &data;
  size_t at = 0;
};
cairo_status_t take(void *closure, unsigned char *out, unsigned int n) {
  auto *r = static_cast<Reader *>(closure);
  // A request past the end fails whole: nothing is copied and at stays put, so a truncated file
  // shows up as a read error.
  if (r->at + n > r->data.size()) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(out, r->data.data() + r->at, n);
  r->at += n;
  return CAIRO_STATUS_SUCCESS;
}

// The file read back by cairo: its format, then its pixels row by row.
std::string decoded(const std::string &png) {
  Reader r{png};
  cairo_surface_t *s = cairo_image_surface_create_from_png_stream(take, &r);
  EXPECT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
  // The format leads the string, so two images with equal pixel bytes but different formats still
  // compare unequal.
  std::string out = std::to_string(cairo_image_surface_get_format(s)) + ":";
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  int stride = cairo_image_surface_get_stride(s);
  const unsigned char *d = cairo_image_surface_get_data(s);
  // Both formats used here take 4 bytes a pixel, so a row of 37 gives 148 bytes. Stepping by
  // stride but copying only w * 4 keeps any row padding out of the comparison.
  for (int y = 0; y < h; y++) out.append(reinterpret_cast<const char *>(d + y * stride), static_cast<size_t>(w) * 4);
  cairo_surface_destroy(s);
  return out;
}

// A little scene with opacity everywhere from none to whole.
cairo_surface_t *scene(cairo_format_t format, bool background) {
  cairo_surface_t *s = cairo_image_surface_create(format, 37, 23);
  cairo_t *cr = cairo_create(s);
  if (background) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
  }
  // Opacity rises from 0 at x = 0 to 1 at x = 37, so the circle, from x = 8 to 28, runs from about
  // 0.22 to 0.76. The caller must destroy the returned surface.
  cairo_pattern_t *g = cairo_pattern_create_linear(0, 0, 37, 0);
  cairo_pattern_add_color_stop_rgba(g, 0, 0.9, 0.2, 0.1, 0);
  cairo_pattern_add_color_stop_rgba(g, 1, 0.1, 0.3, 0.8, 1);
  cairo_set_source(cr, g);
  cairo_arc(cr, 18, 11, 10, 0, 6.3);
  cairo_fill(cr);
  cairo_set_source_rgba(cr, 0.2, 0.7, 0.3, 0.5);
  cairo_set_line_width(cr, 1.3);
  cairo_move_to(cr, 1, 20);
  cairo_line_to(cr, 35, 2);
  cairo_stroke(cr);
  cairo_pattern_destroy(g);
  cairo_destroy(cr);
  return s;
}

TEST(PngWrite, ReadsBackAsCairosOwnFile) {
  struct Case {
    const char *name;
    cairo_format_t format;
    bool background; // white under the scene: every pixel opaque
  };
  for (Case c : {Case{"translucent", CAIRO_FORMAT_ARGB32, false}, Case{"opaque", CAIRO_FORMAT_ARGB32, true},
                 Case{"rgb", CAIRO_FORMAT_RGB24, false}}) {
    SCOPED_TRACE(c.name);
    cairo_surface_t *s = scene(c.format, c.background);
    std::string ours, cairos;
    EXPECT_EQ(pngwrite_surface(s, 150, append, &ours), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_surface_write_to_png_stream(s, append, &cairos), CAIRO_STATUS_SUCCESS);
    // Pixels are compared, not file bytes, since two valid encodings of one picture may differ.
    EXPECT_EQ(decoded(ours), decoded(cairos));
    // The colour type (byte 25 of the header) follows the opacity: RGB, or RGBA.
    ASSERT_GT(ours.size(), 26u);
    // Offset 25 follows 8 signature bytes, 8 of chunk length and type, 8 of width and height and 1
    // of bit depth. Only the translucent case expects 6; an ARGB32 surface that is wholly opaque
    // expects 2, as RGB24 does.
    EXPECT_EQ(ours[25], c.format == CAIRO_FORMAT_ARGB32 && !c.background ? 6 : 2);
    cairo_surface_destroy(s);
  }
}

TEST(PngWrite, RecordsTheResolutionAndReportsAFailedWrite) {
  cairo_surface_t *s = scene(CAIRO_FORMAT_ARGB32, true);
  std::string png;
  ASSERT_EQ(pngwrite_surface(s, 300, append, &png), CAIRO_STATUS_SUCCESS);
  // 300 dpi is 11811 pixels a metre, across and down.
  const unsigned char phys[] = {'p', 'H', 'Y', 's', 0, 0, 0x2e, 0x23, 0, 0, 0x2e, 0x23, 1};
  // The length is passed explicitly because the pattern contains zero bytes, at which a plain C
  // string would end.
  EXPECT_NE(png.find(std::string(reinterpret_cast<const char *>(phys), sizeof phys)), std::string::npos);
  EXPECT_EQ(pngwrite_surface(s, 300, refuse, nullptr), CAIRO_STATUS_WRITE_ERROR);
  cairo_surface_destroy(s);
}

} // namespace

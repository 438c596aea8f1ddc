// PNG files through libpng.
#include "kzat/device/pngwrite.h"

#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct Sink {
  cairo_write_func_t write; // where the bytes go
  void *closure;
  bool failed = false;      // write refused some
};

void put_bytes(png_structp png, png_bytep data, size_t n) {
  auto *s = static_cast<Sink *>(png_get_io_ptr(png));
  if (s->write(s->closure, data, static_cast<unsigned int>(n)) == CAIRO_STATUS_SUCCESS) return;
  s->failed = true;
  png_error(png, "write");
}
void no_flush(png_structp) {}
// libpng reports through these before it gives up (longjmp); the caller reports the failure.
void quiet_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void quiet_warning(png_structp, png_const_charp) {}

bool opaque(const unsigned char *data, int w, int h, int stride) {
  for (int y = 0; y < h; y++) {
    const auto *row = reinterpret_cast<const uint32_t *>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < w; x++)
      if (row[x] >> 24 != 0xff) return false;
  }
  return true;
}

// One row of cairo's pixels (native-endian words, colours multiplied by
// their opacity) as PNG bytes: RGB, or RGBA with the colours divided back
// by the opacity, rounded as cairo's writer rounds them.
void png_row(const uint32_t *px, int w, bool alpha, unsigned char *out) {
  for (int x = 0; x < w; x++) {
    uint32_t p = px[x];
    unsigned r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
    if (!alpha) {
      out[0] = static_cast<unsigned char>(r);
      out[1] = static_cast<unsigned char>(g);
      out[2] = static_cast<unsigned char>(b);
      out += 3;
      continue;
    }
    unsigned a = p >> 24;
    if (a == 0) {
      r = g = b = 0;
    } else {
      r = (r * 255 + a / 2) / a;
      g = (g * 255 + a / 2) / a;
      b = (b * 255 + a / 2) / a;
    }
    out[0] = static_cast<unsigned char>(r);
    out[1] = static_cast<unsigned char>(g);
    out[2] = static_cast<unsigned char>(b);
    out[3] = static_cast<unsigned char>(a);
    out += 4;
  }
}

// The libpng calls, alone in a function that holds nothing needing a
// destructor, since an error returns here by longjmp.
bool encode(png_structp png, png_infop info, const unsigned char *data, int w, int h, int stride, bool alpha,
            double dpi, unsigned char *row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
               alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color_16 white = {0, 255, 255, 255, 255};
  png_set_bKGD(png, info, &white);
  auto ppm = static_cast<png_uint_32>(std::lround(dpi / 0.0254));
  png_set_pHYs(png, info, ppm, ppm, PNG_RESOLUTION_METER);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_write_info(png, info);
  for (int y = 0; y < h; y++) {
    png_row(reinterpret_cast<const uint32_t *>(data + static_cast<size_t>(y) * stride), w, alpha, row);
    png_write_row(png, row);
  }
  png_write_end(png, info);
  return true;
}

} // namespace

cairo_status_t pngwrite_surface(cairo_surface_t *image, double dpi, cairo_write_func_t write, void *closure) {
  cairo_surface_flush(image);
  const unsigned char *data = cairo_image_surface_get_data(image);
  int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
  int stride = cairo_image_surface_get_stride(image);
  if (!data || w <= 0 || h <= 0) return CAIRO_STATUS_INVALID_SIZE;
  bool alpha = cairo_image_surface_get_format(image) == CAIRO_FORMAT_ARGB32 && !opaque(data, w, h, stride);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quiet_error, quiet_warning);
  if (!png) return CAIRO_STATUS_NO_MEMORY;
  png_infop info = png_create_info_struct(png);
  Sink sink = {write, closure};
  std::vector<unsigned char> row(static_cast<size_t>(w) * (alpha ? 4 : 3));
  bool ok = false;
  if (info) {
    png_set_write_fn(png, &sink, put_bytes, no_flush);
    ok = encode(png, info, data, w, h, stride, alpha, dpi, row.data());
  }
  png_destroy_write_struct(&png, info ? &info : nullptr);
  if (ok) return CAIRO_STATUS_SUCCESS;
  return sink.failed ? CAIRO_STATUS_WRITE_ERROR : CAIRO_STATUS_NO_MEMORY;
}

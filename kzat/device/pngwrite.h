// PNG files of the pictures cairo draws, encoded with libpng.
//
// cairo's own PNG writer has libpng try all five row filters on every row
// and keep the best, which is half the time of a whole PNG run on a page of
// 1417 x 1063 pixels. On line drawings and graphs the Up filter alone (each
// byte less the one above it) makes files within a few per cent of the best
// one, so it is the one used; all else is as cairo writes it: RGB when
// every pixel is opaque, otherwise RGBA with the colours divided by their
// opacity (cairo keeps them multiplied), a white bKGD, 8 bits a channel.
// The pixels read back are cairo's own exactly. A pHYs chunk records the
// resolution, so that a word processor places the picture at its size.
//
// pngwrite_surface(image, dpi, write, closure): the image surface (ARGB32 or
//   RGB24) as a PNG drawn at dpi, handed to write(closure, data, length) in
//   pieces, as cairo_surface_write_to_png_stream does, and with its
//   statuses: CAIRO_STATUS_WRITE_ERROR once write failed, NO_MEMORY when
//   libpng could not go on.
#pragma once
#include <cairo.h>

cairo_status_t pngwrite_surface(cairo_surface_t *image, double dpi, cairo_write_func_t write, void *closure);

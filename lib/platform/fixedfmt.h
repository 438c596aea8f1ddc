// Numbers as printf's "%f" writes them, without printf's cost: the picture
// writers format every coordinate of a page with snprintf("%f") or
// "%.Nf", which spends most of a small SVG or PDF run in the C library's
// multiple-precision digit loop. std::to_chars gives the same correctly
// rounded digits (ties to even, as printf in the default rounding mode) in a
// fraction of the time.
#pragma once
#include <cstddef>

// The precision of fmt when it is one fixed conversion and nothing else:
// "%f" gives 6, "%.N" + "f" gives N, "%.*f" gives fixed_star; -1 for any
// other format.
constexpr int fixed_star = -2;
int fixed_spec(const char *fmt);

// Writes d with prec digits after the point into s (n bytes, cut and ended
// with a NUL as snprintf does) and returns the whole length, or -1 where the
// number is left to printf (not finite, very large, a precision past 60, a
// locale whose decimal point is not '.').
int fixed_write(char *s, std::size_t n, double d, int prec);

// Plain decimals read without a general conversion. A decimal whose digits
// make an integer of at most 2^53, with a power of ten of at most 22 either
// way, is that integer times or divided by an exact power of ten: one
// correctly rounded operation, the value strtod and from_chars give. Nearly
// every number of a data file is such a decimal, and this is several times
// cheaper than the general conversion.
#pragma once
#include <cstdint>

// Reads [-]digits[.digits][(e|E)[sign]digits] from p (at most to end) and
// returns where it ends, with v set; nullptr where the text is no such
// decimal or the fast reading is not exact (the caller then takes the
// general conversion, which reads it the same way).
inline const char *decimal_exact(const char *p, const char *end, double &v) {
  static constexpr double tens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  auto digit = [&](const char *at) { return at < end && static_cast<unsigned char>(*at - '0') < 10; };
  bool minus = p < end && *p == '-';
  p += minus;
  // More than 19 digits overflow m: such a decimal is refused below.
  std::uint64_t m = 0;
  const char *from = p;
  for (; digit(p); p++) m = m * 10 + static_cast<std::uint64_t>(*p - '0');
  long digits = p - from, scale = 0;
  if (p < end && *p == '.') {
    const char *point = ++p;
    for (; digit(p); p++) m = m * 10 + static_cast<std::uint64_t>(*p - '0');
    scale = point - p;
    digits -= scale;
  }
  if (digits == 0 || digits > 19 || m > (std::uint64_t{1} << 53)) return nullptr;
  if (p < end && (*p == 'e' || *p == 'E')) {
    p++;
    bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) p++;
    if (!digit(p)) return nullptr;
    long e = 0;
    for (; digit(p) && e < 1000; p++) e = e * 10 + (*p - '0');
    if (digit(p)) return nullptr;
    scale += negative ? -e : e;
  }
  if (scale > 22 || scale < -22) return nullptr;
  double d = static_cast<double>(m);
  d = scale >= 0 ? d * tens[scale] : d / tens[-scale];
  v = minus ? -d : d;
  return p;
}

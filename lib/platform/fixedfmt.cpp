#include "lib/platform/fixedfmt.h"

#include <langinfo.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

int fixed_spec(const char *fmt) {
  if (fmt[0] != '%') return -1;
  if (fmt[1] == 'f' && fmt[2] == '\0') return 6;
  if (fmt[1] != '.') return -1;
  if (fmt[2] == '*') return fmt[3] == 'f' && fmt[4] == '\0' ? fixed_star : -1;
  int prec = 0;
  const char *p = fmt + 2;
  // "%.f" is precision 0; more than two digits is no format a writer uses.
  for (int k = 0; *p >= '0' && *p <= '9'; ++p, ++k) {
    if (k == 2) return -1;
    prec = prec * 10 + (*p - '0');
  }
  return p[0] == 'f' && p[1] == '\0' ? prec : -1;
}

namespace {

// Two decimal digits at a time: "00" to "99".
constexpr char digit_pairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                               "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                               "8081828384858687888990919293949596979899";

// The n digits of v (v < 10^n), most significant first; in 32 bits while
// they hold it, which halves the cost of "%f"'s six.
template <typename Int> void put_digits(char *out, Int v, int n) {
  for (; n >= 2; n -= 2, v /= 100) std::memcpy(out + n - 2, digit_pairs + 2 * (v % 100), 2);
  if (n == 1) out[0] = static_cast<char>('0' + v % 10);
}

// d exactly as prec digits after the point where d is a whole number of
// 2^-16 below 2^36 (the writers' coordinates are 1/256ths): such a d has at
// most 16 decimals, F / 2^16 = F * 5^16 / 10^16, so integers round it as
// printf does (half to even); end of the text, or nullptr for any other d.
char *dyadic(char *out, double d, int prec) {
  double a = std::fabs(d);
  if (!(a < 68719476736.0)) return nullptr;
  double scaled = a * 65536.0;
  auto m = static_cast<std::uint64_t>(scaled);
  if (static_cast<double>(m) != scaled) return nullptr;
  std::uint64_t whole = m >> 16, frac = (m & 0xffff) * 152587890625ULL;  // 16 decimals
  static constexpr std::uint64_t ten[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000,
                                          1000000000, 10000000000, 100000000000, 1000000000000,
                                          10000000000000, 100000000000000, 1000000000000000,
                                          10000000000000000};
  int kept = prec < 16 ? prec : 16;
  std::uint64_t cut = ten[16 - kept], q, r;
  if (kept == 6) {  // "%f": a constant divisor is a multiplication
    q = frac / 10000000000ULL;
    r = frac % 10000000000ULL;
  } else {
    q = frac / cut;
    r = frac % cut;
  }
  std::uint64_t last = kept == 0 ? whole : q;
  if (r > cut / 2 || (r == cut / 2 && r != 0 && (last & 1))) ++q;
  if (q == ten[kept]) {  // carried into the whole part
    q = 0;
    ++whole;
  }
  if (std::signbit(d)) *out++ = '-';
  if (whole < 10) *out++ = static_cast<char>('0' + whole);
  else out = std::to_chars(out, out + 24, whole).ptr;
  if (prec == 0) return out;
  *out++ = '.';
  if (kept <= 9) put_digits(out, static_cast<std::uint32_t>(q), kept);
  else put_digits(out, q, kept);
  out += kept;
  if (prec == kept) return out;
  std::memset(out, '0', static_cast<std::size_t>(prec - kept));
  return out + (prec - kept);
}

}  // namespace

int fixed_write(char *s, std::size_t n, double d, int prec) {
  // 1e17 and 60 digits keep the text within the buffer below; the writers
  // never pass larger numbers, and printf still writes them if they come.
  if (!std::isfinite(d) || std::fabs(d) >= 1e17 || prec < 0 || prec > 60) return -1;
  // The locale's decimal point as printf reads it (localeconv fills a whole
  // record, several times the cost of the rest).
  const char *point = nl_langinfo(RADIXCHAR);
  if (point[0] != '.' || point[1] != '\0') return -1;
  // Straight into s where it surely holds the text: the common case.
  constexpr std::size_t most = 96;
  char text[most];
  char *to = n >= most ? s : text;
  char *end = dyadic(to, d, prec);
  if (!end) {
    auto [at, ec] = std::to_chars(to, to + most, d, std::chars_format::fixed, prec);
    if (ec != std::errc()) return -1;
    end = at;
  }
  std::size_t len = static_cast<std::size_t>(end - to);
  if (to == s) {
    s[len] = '\0';
  } else if (n > 0) {
    std::size_t put = len < n ? len : n - 1;
    std::memcpy(s, text, put);
    s[put] = '\0';
  }
  return static_cast<int>(len);
}

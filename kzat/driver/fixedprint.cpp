// kzat's own snprintf for the fixed-point formats the picture writers use
// for every coordinate ("%f", "%.Nf", "%.*f" and one number): the same bytes
// as the C library's, from fixed_write. Defined in the program, these bind
// before the C library's for every library kzat loads; any other format goes
// on to the C library unchanged. Left out of the sanitizer and fuzz builds,
// whose runtimes intercept these functions themselves.
//
// No <cstdio> here: its declarations (fortified inline wrappers among them)
// would clash with the definitions.
#include <cstdarg>
#include <cstddef>

#include "lib/platform/fixedfmt.h"

extern "C" {
int vsnprintf(char *s, std::size_t n, const char *fmt, va_list ap) noexcept;
int __vsnprintf_chk(char *s, std::size_t n, int flag, std::size_t slen, const char *fmt, va_list ap) noexcept;
[[noreturn]] void __chk_fail() noexcept;

int snprintf(char *s, std::size_t n, const char *fmt, ...) noexcept;
int __snprintf_chk(char *s, std::size_t n, int flag, std::size_t slen, const char *fmt, ...) noexcept;
}

namespace {

// The fixed conversion of fmt with its arguments, or -1 to leave it to the
// C library (ap is then untouched: the caller starts its own copy).
int fixed_from(char *s, std::size_t n, const char *fmt, va_list ap) {
  int prec = fixed_spec(fmt);
  if (prec == -1) return -1;
  va_list args;
  va_copy(args, ap);
  if (prec == fixed_star) prec = va_arg(args, int);
  double d = va_arg(args, double);
  va_end(args);
  return fixed_write(s, n, d, prec);
}

}  // namespace

int snprintf(char *s, std::size_t n, const char *fmt, ...) noexcept {
  va_list ap;
  va_start(ap, fmt);
  int len = fixed_from(s, n, fmt, ap);
  if (len < 0) len = vsnprintf(s, n, fmt, ap);
  va_end(ap);
  return len;
}

int __snprintf_chk(char *s, std::size_t n, int flag, std::size_t slen, const char *fmt, ...) noexcept {
  // The check the C library makes: the buffer the compiler saw is smaller
  // than the size the call claims.
  if (slen < n) __chk_fail();
  va_list ap;
  va_start(ap, fmt);
  int len = fixed_from(s, n, fmt, ap);
  if (len < 0) len = __vsnprintf_chk(s, n, flag, slen, fmt, ap);
  va_end(ap);
  return len;
}

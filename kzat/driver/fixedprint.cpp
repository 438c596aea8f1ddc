// kzat's own snprintf for the fixed-point formats the picture writers use
// for every coordinate ("%f", "%.Nf", "%.*f" and one number): the same bytes
// as the C library's, from fixed_write. Defined in the program, these bind
// before the C library's for every library kzat loads; any other format goes
// on to the C library unchanged. With them localeconv, which the writers
// ask for the decimal point before each number. Left out of the sanitizer
// and fuzz builds, whose runtimes intercept these functions themselves.
//
// No <cstdio> here: its declarations (fortified inline wrappers among them)
// would clash with the definitions.
#include <cstdarg>
#include <cstddef>
#include <cstring>

#include <dlfcn.h>
#include <langinfo.h>
#include <locale.h>

#include "lib/platform/fixedfmt.h"

extern "C" {
int vsnprintf(char *s, std::size_t n, const char *fmt, va_list ap) noexcept;
int __vsnprintf_chk(char *s, std::size_t n, int flag, std::size_t slen, const char *fmt, va_list ap) noexcept;
[[noreturn]] void __chk_fail() noexcept;

int snprintf(char *s, std::size_t n, const char *fmt, ...) noexcept;
struct lconv *localeconv() noexcept;
int __snprintf_chk(char *s, std::size_t n, int flag, std::size_t slen, const char *fmt, ...) noexcept;
}

namespace {

// The fixed conversion of fmt with its one number, or -1 to leave it to the
// C library. It reads the number from the caller's own va_list, which the
// caller then starts again for the C library: a va_copy costs a stall on
// every call.
int fixed_from(char *s, std::size_t n, const char *fmt, va_list ap) {
  int prec = fixed_spec(fmt);
  if (prec == -1) return -1;
  if (prec == fixed_star) prec = va_arg(ap, int);
  return fixed_write(s, n, va_arg(ap, double), prec);
}

}  // namespace

int snprintf(char *s, std::size_t n, const char *fmt, ...) noexcept {
  va_list ap;
  va_start(ap, fmt);
  int len = fixed_from(s, n, fmt, ap);
  va_end(ap);
  if (len >= 0) return len;
  va_start(ap, fmt);
  len = vsnprintf(s, n, fmt, ap);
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
  va_end(ap);
  if (len >= 0) return len;
  va_start(ap, fmt);
  len = __vsnprintf_chk(s, n, flag, slen, fmt, ap);
  va_end(ap);
  return len;
}

namespace {

using LocaleRecord = struct lconv *(*)();

LocaleRecord library_localeconv() {
  static const auto real = reinterpret_cast<LocaleRecord>(dlsym(RTLD_NEXT, "localeconv"));
  return real;
}

bool is_c_locale(int category) {
  const char *name = nl_langinfo(_NL_LOCALE_NAME(category));
  return (name[0] == 'C' && name[1] == '\0') || std::strcmp(name, "POSIX") == 0;
}

}  // namespace

// The C library fills its whole record on every call. In the C locale (kzat
// never leaves it; a library might) the record never changes: it is read once,
// under the C locale, and handed out from then on. Any other locale gets the
// C library's own answer.
struct lconv *localeconv() noexcept {
  static struct lconv c_record = [] {
    locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    locale_t was = uselocale(c);
    struct lconv r = *library_localeconv()();
    uselocale(was);
    freelocale(c);
    return r;
  }();
  if (is_c_locale(LC_NUMERIC) && is_c_locale(LC_MONETARY)) return &c_record;
  return library_localeconv()();
}

/*
 * Holds the one variant record that the library consults, with the message, conversion and heap
 * helpers that depend on it. A program takes a record from one of the three constructors, may
 * adjust it, and passes it to general_install, which copies it into gs. From then on general_msg,
 * general_debug, xy_polar and the heap helpers read gs on each call, so installing another record
 * changes their behaviour at once.
 */
#include "lib/expr/general.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lib/expr/fn.h"
#include "lib/platform/format.h"

namespace {

void console_message(const char *text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}

// Without a fatal routine of the program's own the heap helpers still stop.
void plain_fatal(const char *text) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s", text);
  std::exit(1);
}

// The braces clear the record first, so a flag that a constructor does not set is false, and debug
// and the hooks are null.
ExprVariant base_variant(ExprProgram program, const FnTable &table) {
  ExprVariant v{};
  v.program = program;
  v.functions = &table;
  v.message = console_message;
  v.fatal = plain_fatal;
  v.angle_pi = 3.14159265;
  return v;
}

struct GeneralState {
  ExprVariant variant = general_kzat(); // the variant in force
};
GeneralState gs;

constexpr double polar_pi = 3.14159265; // the polar helpers' own eight-decimal pi

} // namespace

ExprVariant general_kzat() {
  ExprVariant v = base_variant(ExprProgram::kzat, fn_kzat());
  v.append = true;
  v.subroutines = true;
  v.string_equal = true;
  v.angle_pi = M_PI;
  return v;
}

ExprVariant general_eqmatch() {
  ExprVariant v = base_variant(ExprProgram::eqmatch, fn_eqmatch());
  v.strict_types = true;
  v.subroutines = true;
  return v;
}

ExprVariant general_surfgen() {
  ExprVariant v = base_variant(ExprProgram::surfgen, fn_surfgen());
  v.strict_types = true;
  v.undefined_fails = true;
  v.operator_fails = true;
  v.count_errors = true;
  return v;
}

void general_install(const ExprVariant &v) {
  // The function table and the debug word stay pointers inside the copy, so both must outlive the
  // installation.
  gs.variant = v;
  if (!gs.variant.message) gs.variant.message = console_message;
  if (!gs.variant.fatal) gs.variant.fatal = plain_fatal;
  fn_select(*gs.variant.functions);
}

namespace {
void install_with(ExprVariant v, void (*fatal)(const char *text)) {
  v.fatal = fatal;
  general_install(v);
}
} // namespace

void general_use_eqmatch(void (*fatal)(const char *text)) { install_with(general_eqmatch(), fatal); }
void general_use_surfgen(void (*fatal)(const char *text)) { install_with(general_surfgen(), fatal); }

const ExprVariant &general_variant() { return gs.variant; }

void general_msg(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string text = format_v(fmt, ap);
  va_end(ap);
  gs.variant.message(text.c_str());
}

bool general_debug(int bit) { return gs.variant.debug && (*gs.variant.debug & bit) != 0; }

void polar_xy(double radius, double angle, double *dx, double *dy) {
  *dx = radius * std::cos(angle * polar_pi / 180);
  *dy = radius * std::sin(angle * polar_pi / 180);
}

void xy_polar(double dx, double dy, double *radius, double *angle) {
  if (dx == 0 && dy == 0) {
    general_msg("Cannot work out angle of zero length vector\n");
    return;
  }
  // This gives exactly 90 or -90 whatever the pi. Below, dx = -1 and dy = 0 give 180 with M_PI but
  // about 180.0000002 with the eight-decimal pi.
  if (dx == 0) *angle = dy < 0 ? -90 : 90;
  else *angle = std::atan2(dy, dx) * 180 / gs.variant.angle_pi;
  *radius = std::sqrt(std::pow(dx, 2) + std::pow(dy, 2));
}

void ncpy(char *dest, const char *src, size_t n) {
  std::strncpy(dest, src, n);
  dest[n] = '\0';
}

void ncat(char *dest, const char *src, size_t n) {
  // With old 3, n 5 and src "ab" the text ends at 5, yet dest[8] is written too, so dest needs old
  // + n + 1 bytes.
  size_t old = std::strlen(dest);
  std::strncat(dest, src, n);
  dest[old + n] = '\0';
}

char *sdup(const char *text) {
  size_t n = std::strlen(text) + 1;
  char *p = static_cast<char *>(std::malloc(n));
  if (!p) gs.variant.fatal("Memory gone\n");
  std::memcpy(p, text, n);
  return p;
}

void *myallocz(size_t size) {
  // A request for zero bytes still takes one, so a null result can only mean that memory ran out.
  void *p = std::calloc(size ? size : 1, 1);
  if (!p) gs.variant.fatal("Memory gone\n");
  return p;
}

void mystrcpy(char **slot, const char *text) {
  // The old text goes before the copy is made, so text must not point into it; *slot must be null
  // or a malloc block.
  std::free(*slot);
  *slot = nullptr;
  *slot = sdup(text);
}

void general_pointer_trace(const void *a, const void *b, const void *c, const void *d) {
  std::string line = "GP> ";
  char part[32];
  for (const void *p : {a, b, c, d}) {
    // Only the low 32 bits are shown, without leading zeros: 0x00010002 prints as "1 2".
    auto v = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
    std::snprintf(part, sizeof part, "%x %x  ", static_cast<unsigned>(v >> 16), static_cast<unsigned>(v & 0xFFFF));
    line += part;
  }
  general_msg("%s\n", line.c_str());
}

// ZAT_CHECK(cond, what): a check of the program's own invariants (a record's
// layout, where an item or an area lies), which a script can never break. It
// stays on where it matters: in Debug builds, and in the sanitizer and fuzz
// builds (ZAT_CHECKS, set by CMake), whatever NDEBUG says, since the fuzz
// build is optimised and so defines NDEBUG. Elsewhere it costs nothing: the
// condition is not evaluated, only named, so that its operands stay used.
//
// A failed check prints "internal check failed" with the place, what should
// have held and the condition on stderr, then aborts.
// check_on: whether checks are compiled in.
#pragma once

#if defined(ZAT_CHECKS) || !defined(NDEBUG)
constexpr bool check_on = true;
#define ZAT_CHECK(cond, what) ((cond) ? void(0) : check_failed(__FILE__, __LINE__, what, #cond))
#else
constexpr bool check_on = false;
#define ZAT_CHECK(cond, what) ((void)sizeof(!(cond)))
#endif

[[noreturn]] void check_failed(const char *file, int line, const char *what, const char *cond);

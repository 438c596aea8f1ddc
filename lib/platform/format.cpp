/*
 * Builds printf-style text by measuring first and writing second, and lowers ASCII letters
 * whatever the locale.
 */
#include "lib/platform/format.h"

#include <cstdio>

std::string format_v(const char *fmt, va_list ap) {
  va_list again;
  // Measuring consumes ap; writing needs this copy.
  va_copy(again, ap);
  int n = std::vsnprintf(nullptr, 0, fmt, ap);
  std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, fmt, again);
  va_end(again);
  return text;
}

std::string ascii_lower(std::string s) {
  for (char &c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// format_v(fmt, ap): the whole printf-style text of fmt and its arguments, of
// any length (the callers cut it to their own limits afterwards).
// ascii_lower(s): s with A to Z in lower case (names of files, devices and
// palettes, which the script's words bring upper-cased).
#pragma once
#include <cstdarg>
#include <string>

std::string format_v(const char *fmt, va_list ap);
std::string ascii_lower(std::string s);

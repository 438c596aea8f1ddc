// format_v(fmt, ap): the whole printf-style text of fmt and its arguments, of
// any length (the callers cut it to their own limits afterwards).
#pragma once
#include <cstdarg>
#include <string>

std::string format_v(const char *fmt, va_list ap);

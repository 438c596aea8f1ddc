#include "kzat/compiler/keyword.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

struct Keyword {
  const char *name; // exact, case-sensitive
  short code;
};

// Sorted by plain byte order for the binary search.
constexpr Keyword text_primitives[] = {
    {"^", 23},          {"_", 22},         {"char", 2},        {"chardef", 28},
    {"def", 3},         {"defbegin", 4},   {"delcode", 5},     {"delimiter", 6},
    {"frac", 7},        {"hfill", 30},     {"left", 8},        {"linegap", 32},
    {"lineskip", 9},    {"mathchar", 10},  {"mathchardef", 11}, {"mathcode", 12},
    {"movexy", 13},     {"newline", 29},   {"nolimits", 14},   {"overbrace", 15},
    {"overline", 16},   {"parskip", 1},    {"presave", 27},    {"right", 17},
    {"rule", 33},       {"setfont", 18},   {"sethei", 19},     {"setstretch", 31},
    {"sfont", 20},      {"ssfont", 21},    {"sub", 22},        {"sup", 23},
    {"tfont", 24},      {"underbrace", 25}, {"underline", 26},
};
static_assert(std::size(text_primitives) == 35);
static_assert(std::is_sorted(std::begin(text_primitives), std::end(text_primitives),
                             [](const Keyword &a, const Keyword &b) {
                               return std::string_view(a.name) < std::string_view(b.name);
                             }));

} // namespace

int keyword_text(const char *name) {
  int lo = 0, hi = static_cast<int>(std::size(text_primitives)) - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int cmp = std::strcmp(name, text_primitives[mid].name);
    if (cmp < 0) hi = mid - 1;
    else if (cmp > 0) lo = mid + 1;
    else return text_primitives[mid].code;
  }
  return 0;
}

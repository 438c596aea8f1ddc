/*
 * Holds the built-in function tables of the three programs as compile-time data and looks entries
 * up by name or by code in whichever table is selected. Selecting a table also rebuilds an index
 * from code to table position, so the two always change together. Name lookup is a binary search
 * over the sorted entries, while code lookup is a plain array read. The selection is one state for
 * the whole process, and either lookup selects kzat's table if nothing has been selected before.
 */
#include "lib/expr/fn.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace {

using enum FnOp;
// Slots an entry leaves out of its type list are zero, the same value as A, so nargs and not the
// list tells how many parameters there are.
constexpr int16_t N = 1, S = 2, A = 0; // parameter types: number, string, anything

// kzat's table; the code is 60 + the entry's stored number, and from 130 on
// for the functions added since (DATE, FORMAT$, RNDN).
constexpr FnEntry kzat_table[] = {
    {"",           0,   0, 0, {},        none},
    {"+",          61,  1, 1, {N},       plus},
    {"-",          62,  1, 1, {N},       negate},
    {"ABS",        63,  1, 1, {N},       abs},
    {"ATN",        64,  1, 1, {N},       atn},
    {"CHR$",       112, 2, 1, {N},       chr},
    {"COS",        65,  1, 1, {N},       cos},
    {"CVTCOLOR",   109, 1, 1, {S},       cvtcolor},
    {"CVTFONT",    110, 1, 1, {S},       cvtfont},
    {"CVTGREY",    105, 1, 1, {N},       cvtgrey},
    {"CVTINT",     106, 1, 1, {N},       cvtint},
    {"CVTMARKER",  108, 1, 1, {S},       cvtmarker},
    {"CVTRGB",     107, 1, 3, {N, N, N}, rgb},
    {"DATE",       130, 1, 6, {N, N, N, N, N, N}, datenum},
    {"DATE$",      66,  2, 0, {},        date},
    {"DEVICE$",    111, 2, 0, {},        device},
    {"EXP",        67,  1, 1, {N},       exp},
    {"FIX",        68,  1, 1, {N},       fix},
    {"FORMAT$",    131, 2, 2, {N, S},    format},
    {"HEIGHT",     69,  1, 1, {A},       height},
    {"INT",        70,  1, 1, {N},       trunc},
    {"LEFT$",      71,  2, 2, {S, N},    left},
    {"LEN",        72,  1, 1, {S},       len},
    {"LOG",        73,  1, 1, {N},       log},
    {"LOG10",      74,  1, 1, {N},       log10},
    {"NOT",        75,  1, 1, {N},       lnot},
    {"NUM$",       76,  2, 1, {N},       num},
    {"NUM1$",      77,  2, 1, {N},       num1},
    {"PAGEHEIGHT", 78,  1, 1, {A},       pageheight},
    {"PAGEWIDTH",  79,  1, 1, {A},       pagewidth},
    {"POS",        80,  1, 3, {S, S, N}, pos},
    {"RGB",        150, 1, 3, {N, N, N}, rgb},
    {"RGB255",     151, 1, 3, {N, N, N}, rgb255},
    {"RGBA",       152, 1, 4, {N, N, N, N}, rgba},
    {"RIGHT$",     81,  2, 2, {S, N},    right},
    {"RND",        82,  1, 1, {N},       rnd},
    {"RNDN",       132, 1, 2, {N, N},    rndn},
    {"SEG$",       83,  2, 3, {S, N, N}, seg},
    {"SGN",        84,  1, 1, {N},       sgn},
    {"SIN",        85,  1, 1, {N},       sin},
    {"SQR",        86,  1, 1, {N},       sqr},
    {"SQRT",       87,  1, 1, {N},       sqrt},
    {"TAN",        88,  1, 1, {N},       tan},
    {"TDEPTH",     89,  1, 1, {S},       tdepth},
    {"THEIGHT",    90,  1, 1, {S},       theight},
    {"TIME$",      91,  2, 0, {},        time},
    {"TWIDTH",     92,  1, 1, {S},       twidth},
    {"VAL",        93,  1, 1, {S},       val},
    {"WIDTH",      94,  1, 1, {A},       width},
    {"XEND",       95,  1, 1, {A},       xend},
    {"XG",         96,  1, 1, {N},       xgraph},
    {"XGRAPH",     96,  1, 1, {N},       xgraph},
    {"XMAX",       97,  1, 1, {A},       xmax},
    {"XMIN",       98,  1, 1, {A},       xmin},
    {"XPOS",       99,  1, 1, {A},       xpos},
    {"YEND",       100, 1, 1, {A},       yend},
    {"YG",         101, 1, 1, {N},       ygraph},
    {"YGRAPH",     101, 1, 1, {N},       ygraph},
    {"YMAX",       102, 1, 1, {A},       ymax},
    {"YMIN",       103, 1, 1, {A},       ymin},
    {"YPOS",       104, 1, 1, {A},       ypos},
};

// eqmatch: the functions that need no graphics or text; INT has a code the
// evaluator does not handle, and POS and CELL leave their arguments.
constexpr FnEntry eqmatch_table[] = {
    {"",      0,  0, 0, {},        none},
    {"+",     61, 1, 1, {N},       plus},
    {"-",     62, 1, 1, {N},       negate},
    {"ABS",   63, 1, 1, {N},       abs},
    {"ATN",   64, 1, 1, {N},       atn},
    {"CELL",  88, 1, 2, {N, N},    keep},
    {"COS",   65, 1, 1, {N},       cos},
    {"DATE$", 66, 2, 0, {},        date},
    {"EXP",   67, 1, 1, {N},       exp},
    {"FIX",   68, 1, 1, {N},       fix},
    {"INT",   69, 1, 1, {N},       none},
    {"LEFT$", 70, 2, 2, {S, N},    left},
    {"LEN",   71, 1, 1, {S},       len},
    {"LOG",   72, 1, 1, {N},       log},
    {"LOG10", 73, 1, 1, {N},       log10},
    {"MISS",  89, 1, 2, {N, N},    drop_top},
    {"NOT",   74, 1, 1, {N},       keep},
    {"NUM$",  75, 2, 1, {N},       num},
    {"NUM1$", 76, 2, 1, {N},       num1},
    {"POS",   77, 1, 2, {S, N},    keep},
    {"RIGHT$",78, 2, 2, {S, N},    right},
    {"RND",   79, 1, 1, {N},       keep},
    {"SEG$",  80, 2, 3, {S, N, N}, seg},
    {"SGN",   81, 1, 1, {N},       keep},
    {"SIN",   82, 1, 1, {N},       sin},
    {"SQR",   83, 1, 1, {N},       sqr},
    {"SQRT",  84, 1, 1, {N},       sqrt},
    {"TAN",   85, 1, 1, {N},       tan},
    {"TIME$", 86, 2, 0, {},        time},
    {"VAL",   87, 1, 1, {S},       keep},
};

// surfgen: as eqmatch, with CELL taking its first argument and POW added.
constexpr auto make_surfgen_table() {
  // One slot more than eqmatch's table, for POW; the copy runs at compile time.
  std::array<FnEntry, std::size(eqmatch_table) + 1> t{};
  size_t k = 0;
  for (const FnEntry &e : eqmatch_table) {
    // POW goes in just before RIGHT$ because the order POS, POW, RIGHT$ keeps the table sorted.
    // Its code 90 is the first above eqmatch's highest, 89.
    if (std::string_view(e.name) == "RIGHT$") t[k++] = {"POW", 90, 1, 2, {N, N}, pow};
    t[k] = e;
    // Must follow the copy of the entry, which would otherwise overwrite the changed operation.
    if (std::string_view(e.name) == "CELL") t[k].op = drop_top;
    k++;
  }
  return t;
}
constexpr auto surfgen_table = make_surfgen_table();

// Compares bytes as strcmp does, so the order checked here is the one find_un searches by: "$"
// sorts before digits and letters, which puts NUM$ ahead of NUM1$.
constexpr bool by_name(const FnEntry &a, const FnEntry &b) {
  return std::string_view(a.name) < std::string_view(b.name);
}
static_assert(std::size(kzat_table) == 61);
static_assert(std::size(eqmatch_table) == 30);
static_assert(std::size(surfgen_table) == 31);
// An entry added out of order stops the build here; otherwise the binary search could miss names
// that are in the table.
static_assert(std::is_sorted(std::begin(kzat_table), std::end(kzat_table), by_name));
static_assert(std::is_sorted(std::begin(eqmatch_table), std::end(eqmatch_table), by_name));
static_assert(std::is_sorted(surfgen_table.begin(), surfgen_table.end(), by_name));

constexpr FnTable kzat_fns{kzat_table, static_cast<int>(std::size(kzat_table))};
constexpr FnTable eqmatch_fns{eqmatch_table, static_cast<int>(std::size(eqmatch_table))};
constexpr FnTable surfgen_fns{surfgen_table.data(), static_cast<int>(surfgen_table.size())};

// Size of the code index. A table entry with a code of 200 or more would still be found by name
// but not by code.
constexpr int code_max = 200; // built-in codes lie below the subroutine codes

// Position 0 can mean "none" in the index because entry 0 of a table is never a built-in.
struct FnState {
  const FnTable *table = nullptr;    // the table in force; kzat's until one is selected
  std::array<int16_t, code_max> by_code{}; // table position of each code, 0 when none
};
FnState fs;

// The 24-character text of ctime without its newline; a clock that cannot be
// converted reads as the epoch.
std::string clock_text(std::time_t t) {
  std::tm parts{};
  if (!localtime_r(&t, &parts)) parts = std::tm{};
  char text[64];
  // %e pads the day to two places, so the time starts at offset 11 and the year at 20, as the two
  // text functions below expect.
  std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y", &parts);
  std::string s(text);
  // Fixes the length at 24, so the substr calls of the callers cannot start past the end.
  s.resize(24, ' ');
  return s;
}

// Selects kzat's table on first use, so a lookup works before any fn_select.
const FnTable &current() {
  if (!fs.table) fn_select(kzat_fns);
  return *fs.table;
}

} // namespace

const FnTable &fn_kzat() { return kzat_fns; }
const FnTable &fn_eqmatch() { return eqmatch_fns; }
const FnTable &fn_surfgen() { return surfgen_fns; }

// Keeps a pointer to table, not a copy, so the table must outlive its selection.
void fn_select(const FnTable &table) {
  fs.table = &table;
  // Without this, codes of the former table would linger: 150 (RGB in kzat's) would still give a
  // position after a switch to eqmatch's, which has no such code.
  fs.by_code.fill(0);
  // The first of two names sharing a code (XG, XGRAPH) names it in listings.
  for (int i = table.count - 1; i > 0; i--) {
    // Running downwards lets the lower position write last: in kzat's table XGRAPH (51) stores
    // itself under code 96, then XG (50) replaces it.
    int code = table.entries[i].code;
    if (code > 0 && code < code_max) fs.by_code[code] = static_cast<int16_t>(i);
  }
}

// The match is exact and case-sensitive, so word must already be in upper case.
const FnEntry &find_un(const char *word) {
  const FnTable &t = current();
  const FnEntry *begin = t.entries + 1, *end = t.entries + t.count;
  const FnEntry *p = std::lower_bound(begin, end, word, [](const FnEntry &e, const char *w) {
    return std::strcmp(e.name, w) < 0;
  });
  // lower_bound gives the first name not below word, which may be a different name or the end,
  // hence both tests.
  if (p != end && std::strcmp(p->name, word) == 0) return *p;
  return t.entries[0];
}

// The same code can mean different functions per table: 70 is INT in kzat's and LEFT$ in
// eqmatch's.
const FnEntry *fn_by_code(int code) {
  // Called only for its effect: it makes sure the index is filled before it is read.
  current();
  if (code <= 0 || code >= code_max || fs.by_code[code] == 0) return nullptr;
  return &fs.table->entries[fs.by_code[code]];
}

// Joins "Mon Dec 21 " (offsets 0 to 10, with its trailing blank) and "2026" (20 to 23), leaving
// out the time between them.
std::string fn_date_text(std::time_t t) {
  std::string s = clock_text(t);
  return s.substr(0, 11) + s.substr(20, 4);
}

// Nine characters from offset 11: the eight of the time and the blank before the year.
std::string fn_time_text(std::time_t t) { return clock_text(t).substr(11, 9); }

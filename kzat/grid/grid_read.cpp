/*
 * Grid data from files or from a function ends up here as Grid objects, and the grids of the
 * current graph block are held in one store. A word given to grid_lookup leads either to a
 * numbered slot that grid_store filled or, on first use, through grid_read_file, which lets the
 * first non-blank line choose between read_z and read_columns. Both readers split and convert
 * words with the same helpers, build a local Grid and move it out only after the last check. The
 * store owns what grid_lookup returns, so those pointers end with grid_forget, or when grid_store
 * replaces that slot.
 */
#include "kzat/grid/grid_read.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "kzat/base/msg.h"
#include "lib/expr/token.h"
#include "lib/platform/files.h"

namespace {

constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();

struct GridStore {
  std::array<std::unique_ptr<Grid>, grid_max_named + 1> named; // G1..G99 (0 unused)
  std::map<std::string, std::unique_ptr<Grid>> files; // files read by this block; nullptr: it failed
};
GridStore store;

// The words of a line are parted as in graph data files (the tokenizer's
// data splitter): blanks, tabs and commas; a word starting with a double
// quote, "!" or ";" ends the line.
void cut_words(std::string_view line, std::vector<std::string_view> &words) {
  token_fields(line, token_sep::blank, words);
}

// A word's value: NaN for a hole ("*", "-", nan, inf); false when the word is
// no number at all.
bool word_number(std::string_view w, double &v) {
  // Only a lone "-" is a hole; "-5" goes on to be parsed as a number.
  if (w == "*" || w == "-") {
    v = nan_value;
    return true;
  }
  const char *b = w.data(), *e = w.data() + w.size();
  // from_chars takes no leading plus sign, so it is stepped over here.
  if (*b == '+') b++;
  auto [p, ec] = std::from_chars(b, e, v);
  // The whole word has to be used up, so "12abc" is refused rather than read as 12.
  if (p != e) return false;
  // from_chars leaves v unset when the value is out of range. strtod tells the two cases apart:
  // 1e999 becomes infinity and then a hole below, while 1e-400 becomes 0.
  if (ec == std::errc::result_out_of_range) v = std::strtod(std::string(w).c_str(), nullptr);
  else if (ec != std::errc()) return false;
  if (!std::isfinite(v)) v = nan_value;
  return true;
}

// The header's value after a key: "! nx 31 ny 31 xmin 0 xmax 30 ...".
bool header_value(const std::vector<std::string_view> &w, const char *key, double &v) {
  // The loop stops one word early so that a key always has a word after it. The first match
  // decides, and key must be given in lower case because only the file's word is lowered.
  for (size_t k = 0; k + 1 < w.size(); k++) {
    std::string_view a = w[k];
    if (a.size() == std::strlen(key) && std::equal(a.begin(), a.end(), key, [](char c, char d) {
          return std::tolower(static_cast<unsigned char>(c)) == d;
        }))
      return word_number(w[k + 1], v) && std::isfinite(v);
  }
  return false;
}

// The words of a header line, "!" dropped (it may stand alone or lead "!nx").
std::vector<std::string_view> header_words(std::string_view line) {
  // Without a "!" find gives npos, and npos + 1 wraps to 0, so the whole line is split.
  // grid_read_file depends on this, as it calls here before checking how the line starts. The
  // words are views into line and must not outlive its text.
  size_t bang = line.find('!');
  std::vector<std::string_view> w;
  std::string_view rest = line.substr(bang + 1);
  size_t k = 0;
  while (k < rest.size()) {
    while (k < rest.size() && (rest[k] == ' ' || rest[k] == '\t' || rest[k] == '\r')) k++;
    size_t s = k;
    while (k < rest.size() && rest[k] != ' ' && rest[k] != '\t' && rest[k] != '\r') k++;
    if (k > s) w.push_back(rest.substr(s, k - s));
  }
  return w;
}


bool blank(std::string_view line) {
  return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

// A surfgen grid. The header gives the ends of the ranges as they were asked
// for, not the step: the points are spread evenly from min to max (a step
// that does not divide the range leaves surfgen's last point short of max).
bool read_z(InputLines &in, const std::string &name, std::string_view first, long first_line, Grid &g) {
  auto hw = header_words(first);
  double nx = 0, ny = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  if (!header_value(hw, "nx", nx) || !header_value(hw, "ny", ny) || !header_value(hw, "xmin", x1) ||
      !header_value(hw, "xmax", x2) || !header_value(hw, "ymin", y1) || !header_value(hw, "ymax", y2)) {
    msg_printf("Grid file {%s} line %ld: not a grid header, \n", name.c_str(), first_line);
    msg_printf("expecting ! nx n ny n xmin a xmax b ymin c ymax d \n");
    return false;
  }
  // The product is taken in double, so a huge header value cannot overflow. With both sizes at
  // least 1, the limit on the product also bounds each of them, which keeps the casts to long
  // below in range.
  if (nx < 1 || ny < 1 || nx != std::floor(nx) || ny != std::floor(ny) || nx * ny > double(grid_max_points)) {
    msg_printf("Grid file {%s}: nx %g ny %g is no grid size \n", name.c_str(), nx, ny);
    return false;
  }
  Grid r;
  r.nx = long(nx);
  r.ny = long(ny);
  r.xmin = x1;
  r.xmax = x2;
  r.ymin = y1;
  r.ymax = y2;
  r.z.reserve(size_t(r.nx) * size_t(r.ny));
  std::string_view line;
  std::vector<std::string_view> words;
  long row = 0, lineno = first_line;
  while (in.next(line)) {
    lineno++;
    if (blank(line) || line.find_first_not_of(" \t") == line.find('!')) continue; // a comment line
    cut_words(line, words);
    row++;
    // Surplus rows are counted but neither parsed nor checked: with ny 3 and five rows, the
    // message reports 5 rows.
    if (row > r.ny) continue; // counted for the message below
    if (long(words.size()) != r.nx) {
      msg_printf("Grid file {%s} line %ld: %ld values, nx is %ld \n", name.c_str(), lineno, long(words.size()),
                 r.nx);
      return false;
    }
    for (std::string_view w : words) {
      double v;
      if (!word_number(w, v)) {
        msg_printf("Grid file {%s} line %ld: {%.*s} is not a number \n", name.c_str(), lineno, int(w.size()),
                   w.data());
        return false;
      }
      r.z.push_back(v);
    }
  }
  // Each row accepted above added exactly nx values, so a matching row count means z holds nx * ny
  // of them.
  if (row != r.ny) {
    msg_printf("Grid file {%s}: %ld rows, ny is %ld \n", name.c_str(), row, r.ny);
    return false;
  }
  g = std::move(r);
  return true;
}

// The evenly spaced lines through a set of coordinates: their first value,
// spacing and number. The spacing is the smallest gap, so a line no point lies
// on (a whole column of holes) is still a line of the grid.
bool lattice(std::vector<double> v, double &first, double &step, long &n) {
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  first = v.front();
  n = 1;
  step = 0;
  if (v.size() == 1) return true;
  double range = v.back() - v.front();
  // Values written with a few digits are equal within their rounding.
  double same = range * 1e-9;
  double gap = range;
  for (size_t k = 1; k < v.size(); k++)
    if (v[k] - v[k - 1] > same) gap = std::min(gap, v[k] - v[k - 1]);
  double lines = std::round(range / gap);
  if (lines + 1 > double(grid_max_points)) return false;
  // The step comes from the whole range, not the gap, so rounding in one gap does not build up
  // along the axis. For 0, 0.3333, 0.6667, 1 the range over the gap is 3.0003, rounded to 3, and
  // the step is 1/3.
  step = range / lines;
  for (double a : v) {
    double t = (a - first) / step;
    // Spacings that share no common step fail here: 0, 2, 5 gives gap 2, 2.5 rounded to 3 lines
    // and step 1.667, which puts 2 at 1.2.
    if (std::fabs(t - std::round(t)) > 1e-3) return false;
  }
  n = long(lines) + 1;
  return true;
}

// A grid of x y z columns, its points in any order.
bool read_columns(InputLines &in, const std::string &name, std::string_view first, long first_line, Grid &g) {
  std::vector<double> xs, ys, zs;
  std::vector<long> lines;
  std::vector<std::string_view> words;
  std::string_view line = first;
  long lineno = first_line;
  do {
    cut_words(line, words);
    // In a do loop, continue goes to the condition, so the line count still advances and the next
    // line is still read.
    if (words.empty()) continue;
    if (words.size() < 3) {
      msg_printf("Grid file {%s} line %ld: %ld values, expecting x y z \n", name.c_str(), lineno,
                 long(words.size()));
      return false;
    }
    double v[3];
    // Only z may be a hole, since a point without x or y has no place in the grid. Words after the
    // third are ignored.
    for (int k = 0; k < 3; k++)
      if (!word_number(words[size_t(k)], v[k]) || (k < 2 && std::isnan(v[k]))) {
        msg_printf("Grid file {%s} line %ld: {%.*s} is not a number \n", name.c_str(), lineno,
                   int(words[size_t(k)].size()), words[size_t(k)].data());
        return false;
      }
    xs.push_back(v[0]);
    ys.push_back(v[1]);
    zs.push_back(v[2]);
    lines.push_back(lineno);
  } while (lineno++, in.next(line));
  if (xs.empty()) {
    msg_printf("Grid file {%s} holds no points \n", name.c_str());
    return false;
  }
  Grid r;
  double dx, dy;
  if (!lattice(xs, r.xmin, dx, r.nx) || !lattice(ys, r.ymin, dy, r.ny) ||
      double(r.nx) * double(r.ny) > double(grid_max_points)) {
    msg_printf("Grid file {%s}: the points are not on a regular grid \n", name.c_str());
    return false;
  }
  r.xmax = r.xmin + dx * double(r.nx - 1);
  r.ymax = r.ymin + dy * double(r.ny - 1);
  r.z.assign(size_t(r.nx) * size_t(r.ny), nan_value);
  // A separate flag is needed because NaN in z cannot tell a point never given from one given as
  // "*"; a second line for either kind of given point is a duplicate.
  std::vector<bool> given(r.z.size());
  for (size_t k = 0; k < xs.size(); k++) {
    // lattice has shown each coordinate to be within 0.001 of a line, so rounding finds its index.
    // The step is 0 when there is just one line, hence the test before dividing.
    long i = dx > 0 ? std::lround((xs[k] - r.xmin) / dx) : 0;
    long j = dy > 0 ? std::lround((ys[k] - r.ymin) / dy) : 0;
    size_t at = size_t(j) * size_t(r.nx) + size_t(i);
    if (given[at]) {
      msg_printf("Grid file {%s} line %ld: x %g y %g given twice \n", name.c_str(), lines[k], xs[k], ys[k]);
      return false;
    }
    given[at] = true;
    r.z[at] = zs[k];
  }
  g = std::move(r);
  return true;
}

} // namespace

bool grid_read_file(const std::string &name, Grid &g) {
  FILE *f = open_input(name);
  if (!f) {
    // errno is saved before msg_printf, which may change it.
    int err = errno;
    msg_printf("Unable to open grid file {%s} \n", name.c_str());
    msg_printf("Reason: %s\n", std::strerror(err));
    return false;
  }
  // A byte order mark left in place would hide a leading "!" from the test below.
  skip_utf8_mark(f);
  InputLines in(f);
  std::string_view line;
  long lineno = 0;
  bool got = false;
  while ((got = in.next(line))) {
    lineno++;
    if (!blank(line)) break;
  }
  bool ok = false;
  if (!got) msg_printf("Grid file {%s} holds no points \n", name.c_str());
  else {
    size_t start = line.find_first_not_of(" \t");
    auto hw = header_words(line);
    double v;
    // v only serves to test that nx is there; read_z fetches it again. A file that opens with some
    // other "!" line is read as columns.
    if (line[start] == '!' && header_value(hw, "nx", v)) ok = read_z(in, name, line, lineno, g);
    else ok = read_columns(in, name, line, lineno, g);
  }
  std::fclose(f);
  return ok;
}

// nx and ny are used unchecked, so callers must pass sizes that are positive and within
// grid_max_points.
long grid_tabulate(const std::function<double(double, double)> &f, double x1, double x2, double y1, double y2,
                   long nx, long ny, Grid &g) {
  Grid r;
  r.nx = nx;
  r.ny = ny;
  r.xmin = x1;
  r.xmax = x2;
  r.ymin = y1;
  r.ymax = y2;
  r.z.resize(size_t(nx) * size_t(ny));
  long holes = 0;
  for (long j = 0; j < ny; j++)
    for (long i = 0; i < nx; i++) {
      double v = f(r.x_at(i), r.y_at(j));
      if (!std::isfinite(v)) {
        v = nan_value;
        holes++;
      }
      r.z[size_t(j) * size_t(nx) + size_t(i)] = v;
    }
  g = std::move(r);
  return holes;
}

// With no values lo stays at plus infinity and hi at minus infinity, so the final comparison fails
// and the caller is left with those infinities.
bool grid_z_range(const Grid &g, double &lo, double &hi) {
  lo = std::numeric_limits<double>::infinity();
  hi = -lo;
  for (double v : g.z)
    if (!Grid::hole(v)) {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  return lo <= hi;
}

bool grid_usable(const Grid &g, const std::string &name) {
  if (g.nx < 2 || g.ny < 2) {
    msg_printf("Grid {%s} has %ld x %ld points, at least 2 x 2 needed \n", name.c_str(), g.nx, g.ny);
    return false;
  }
  double lo, hi;
  if (!grid_z_range(g, lo, hi)) {
    msg_printf("Grid {%s} has no values, every point is missing \n", name.c_str());
    return false;
  }
  return true;
}

void grid_store(int n, Grid g) {
  // A number out of range is dropped without a message.
  if (n < 1 || n > grid_max_named) return;
  store.named[size_t(n)] = std::make_unique<Grid>(std::move(g));
}

const Grid *grid_lookup(const std::string &word) {
  std::string w = word;
  if (w.size() >= 2 && w.front() == '"' && w.back() == '"') w = w.substr(1, w.size() - 2);
  // Quotes are already off, so a file called G5 cannot be reached even when quoted, while "G5.z"
  // is a file name. An overlong number saturates in strtol and fails the range test.
  if (w.size() >= 2 && (w[0] == 'G' || w[0] == 'g') &&
      w.find_first_not_of("0123456789", 1) == std::string::npos) {
    long n = std::strtol(w.c_str() + 1, nullptr, 10);
    if (n < 1 || n > grid_max_named) {
      msg_printf("Grid number out of range 1..%d {%s} \n", grid_max_named, w.c_str());
      return nullptr;
    }
    if (!store.named[size_t(n)]) msg_printf("No grid G%ld, expecting LET G%ld = expression ... \n", n, n);
    return store.named[size_t(n)].get();
  }
  if (w.empty() || w == " ") {
    msg_printf("Expecting a grid, Gn or a file name \n");
    return nullptr;
  }
  auto it = store.files.find(w);
  // A file that failed before gives nullptr again here, without a second attempt or message.
  if (it != store.files.end()) return it->second.get();
  auto g = std::make_unique<Grid>();
  if (!grid_read_file(w, *g)) g.reset();
  // The Grid lives on the heap, so its address holds while the map grows.
  return (store.files[w] = std::move(g)).get();
}

void grid_forget() {
  for (auto &p : store.named) p.reset();
  store.files.clear();
}

// Typesetting against output: 10,000 TEXT lines of 60 characters with
// markup are drawn on the plotter, then the very same glyph strokes are
// drawn again as plain moves and lines. The difference is what typesetting
// adds (expansion, compiling, layout, the measuring pass, glyph lookup);
// the goal is that it stays below the cost of the output itself. The two
// take turns, runs times each (every other round the plain lines first),
// and the figures are their medians; both must draw the same path with the
// pen (the same points, up and down), or the benchmark fails.
//
// usage: text_bench [lines] [runs]   (run it in a scratch folder: it writes out.hp)
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kzat/device/device.h"
#include "kzat/device/hpgl.h"
#include "kzat/graphics/graphics.h"
#include "kzat/text/myfont.h"
#include "kzat/text/text.h"

namespace {

using Clock = std::chrono::steady_clock;

// 60 characters of text (markup not counted) that differ from line to line.
std::string make_line(int k) {
  static const char *words[] = {"quick", "brown", "fox", "jumps", "over", "lazy", "dogs", "while", "zebras"};
  char head[32];
  std::snprintf(head, sizeof head, "Line %05d: ", k);
  std::string t = head, plain = head;
  for (int w = 0; plain.size() < 50; w++) {
    std::string word = words[(k + w * 7) % 9];
    t += (w % 3 == 1 ? "{\\setfont{RMI}" + word + "}" : word) + " ";
    plain += word + " ";
  }
  t += "x^2+y_{k} \\alpha";
  return t;
}

struct Stroke {
  bool line; // a line to (x, y), else a move
  double x, y;
};

double seconds(Clock::time_point a) { return std::chrono::duration<double>(Clock::now() - a).count(); }

// One page that fits the plotter unshrunk; the lines go round it.
void page() { g_open(21, 20); }
double line_y(int k) { return 19 - 0.5 * (k % 36); }

std::string slurp(const char *path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// The pen's path in a plotter file: every PA point with the pen up or down.
// Pen selections and empty PA commands are left out: the typeset text
// selects its pen before each glyph, which the plain strokes need not.
std::vector<std::array<long, 3>> pen_path(const std::string &hp) {
  std::vector<std::array<long, 3>> path;
  long down = 0;
  std::istringstream in(hp);
  for (std::string cmd; std::getline(in, cmd, ';');) {
    std::istringstream words(cmd);
    std::string op;
    words >> op;
    if (op == "PU") down = 0;
    else if (op == "PD") down = 1;
    else if (op == "PA")
      for (long x, y; words >> x >> y;) path.push_back({down, x, y});
  }
  return path;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
  int n = argc > 1 ? std::atoi(argv[1]) : 10000;
  int runs = std::max(argc > 2 ? std::atoi(argv[2]) : 5, 1);
  std::vector<std::string> text;
  for (int k = 0; k < n; k++) text.push_back(make_line(k));

  // The strokes the plotter receives, taken from the plotter itself on a
  // first typeset run: a copy of its device whose moves and lines are kept
  // on their way in. (A recording device lays the text out with its own
  // metrics, so its strokes are not the plotter's.)
  static std::vector<Stroke> strokes;
  zat_device capture = *hpgl_device();
  capture.move = [](double x, double y) {
    strokes.push_back({false, x, y});
    hpgl_device()->move(x, y);
  };
  capture.line = [](double x, double y) {
    strokes.push_back({true, x, y});
    hpgl_device()->line(x, y);
  };
  d_use(&capture);
  page();
  for (int k = 0; k < n; k++) {
    g_move(1, line_y(k));
    text_draw(text[k].c_str(), 0, g_just_default);
  }
  g_close();
  g_reset();

  d_use(hpgl_device());
  auto typeset = [&] {
    auto t0 = Clock::now();
    page();
    for (int k = 0; k < n; k++) {
      g_move(1, line_y(k));
      text_draw(text[k].c_str(), 0, g_just_default);
    }
    g_close();
    double t = seconds(t0);
    g_reset();
    return t;
  };
  auto plain = [&] {
    auto t0 = Clock::now();
    page();
    for (const Stroke &s : strokes) {
      if (s.line) g_line(s.x, s.y);
      else g_move(s.x, s.y);
    }
    g_close();
    double t = seconds(t0);
    g_reset();
    return t;
  };
  std::vector<double> typeset_times, plain_times;
  std::string typeset_file, plain_file;
  long h0, m0, h1 = 0, m1 = 0;
  myfont_cache_counts(h0, m0);
  for (int r = 0; r < runs; r++) {
    for (int side = 0; side < 2; side++) {
      if ((side == 0) == (r % 2 == 0)) {
        typeset_times.push_back(typeset());
        if (r == 0) {
          myfont_cache_counts(h1, m1);
          typeset_file = slurp("out.hp");
        }
      } else {
        plain_times.push_back(plain());
        if (plain_file.empty()) plain_file = slurp("out.hp");
      }
    }
  }
  auto path = pen_path(plain_file);
  if (path.empty() || pen_path(typeset_file) != path) {
    std::fprintf(stderr, "text_bench: the typeset lines and the plain strokes drew different paths\n");
    return 1;
  }
  double t_typeset = median(typeset_times), t_plain = median(plain_times);

  long hits = h1 - h0, misses = m1 - m0;
  std::printf("%d lines, %zu strokes, the same path of %zu points drawn (files of %zu and %zu bytes);"
              " medians of %d runs each, taking turns\n",
              n, strokes.size(), path.size(), typeset_file.size(), plain_file.size(), runs);
  std::printf("TEXT lines typeset and drawn   %8.3f s\n", t_typeset);
  std::printf("same strokes as plain lines    %8.3f s\n", t_plain);
  std::printf("added by typesetting           %8.3f s  (%.0f%% of the output's own cost)\n", t_typeset - t_plain,
              100 * (t_typeset - t_plain) / t_plain);
  std::printf("glyph cache: %ld hits, %ld misses, hit rate %.2f%%\n", hits, misses,
              100.0 * hits / double(hits + misses ? hits + misses : 1));
  return 0;
}

// Typesetting against output: 10,000 TEXT lines of 60 characters with
// markup are drawn on the plotter, then the very same glyph strokes are
// drawn again as plain moves and lines. The difference is what typesetting
// adds (expansion, compiling, layout, the measuring pass, glyph lookup);
// the goal is that it stays below the cost of the output itself.
//
// usage: text_bench [lines]   (run it in a scratch folder: it writes out.hp)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kzat/device/device.h"
#include "kzat/device/hpgl.h"
#include "kzat/device/record.h"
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

} // namespace

int main(int argc, char **argv) {
  int n = argc > 1 ? std::atoi(argv[1]) : 10000;
  std::vector<std::string> text;
  for (int k = 0; k < n; k++) text.push_back(make_line(k));

  // The strokes the plotter will receive, taken once from the recording device.
  // The recording device, drawing glyphs the way the plotter does.
  zat_device capture = *record_device();
  capture.draw_char = hpgl_device()->draw_char;
  d_use(&capture);
  record_set_flatten(true);
  page();
  for (int k = 0; k < n; k++) {
    g_move(1, line_y(k));
    text_draw(text[k].c_str(), 0, g_just_default);
  }
  std::vector<Stroke> strokes;
  for (const auto &e : record_log()) {
    double x, y;
    if (std::sscanf(e.c_str(), "move %lf %lf", &x, &y) == 2) strokes.push_back({false, x, y});
    else if (std::sscanf(e.c_str(), "line %lf %lf", &x, &y) == 2) strokes.push_back({true, x, y});
  }
  g_reset();
  record_clear();

  d_use(hpgl_device());
  long h0, m0;
  myfont_cache_counts(h0, m0);
  auto t0 = Clock::now();
  page();
  for (int k = 0; k < n; k++) {
    g_move(1, line_y(k));
    text_draw(text[k].c_str(), 0, g_just_default);
  }
  g_close();
  double typeset = seconds(t0);
  long h1, m1;
  myfont_cache_counts(h1, m1);
  g_reset();

  t0 = Clock::now();
  page();
  for (const Stroke &s : strokes) {
    if (s.line) g_line(s.x, s.y);
    else g_move(s.x, s.y);
  }
  g_close();
  double plain = seconds(t0);

  long hits = h1 - h0, misses = m1 - m0;
  std::printf("%d lines, %zu strokes\n", n, strokes.size());
  std::printf("TEXT lines typeset and drawn   %8.3f s\n", typeset);
  std::printf("same strokes as plain lines    %8.3f s\n", plain);
  std::printf("added by typesetting           %8.3f s  (%.0f%% of the output's own cost)\n", typeset - plain,
              100 * (typeset - plain) / plain);
  std::printf("glyph cache: %ld hits, %ld misses, hit rate %.2f%%\n", hits, misses,
              100.0 * hits / double(hits + misses ? hits + misses : 1));
  return 0;
}

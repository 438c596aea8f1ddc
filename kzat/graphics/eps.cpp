// EPS inclusion.
#include "kzat/graphics/eps.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kzat/base/msg.h"
#include "kzat/graphics/graphics.h"
#include "kzat/graphics/gstack.h"
#include "lib/platform/files.h"

namespace {

constexpr const char *bbox_key = "%%BoundingBox:";

constexpr const char *prologue[] = {
    "/ZATSTATE save def \n",
    "gsave\n",
    "/a4small {} def /legal {} def\n",
    "/letter {} def /note {} def /copypage {} def \n",
    "/erasepage {} def /showpage {} def \n",
};
constexpr const char *setup[] = {
    "0 setgray 0 setlinecap 0 setlinewidth 0 setlinejoin\n",
    "10 setmiterlimit [] 0 setdash\n",
};
constexpr const char *epilogue = "grestore ZATSTATE restore \n";

// One line with its newline, however long; false at the end of the file.
bool read_line(FILE *f, std::string &line) {
  line.clear();
  int c;
  while ((c = std::fgetc(f)) != EOF) {
    line.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  return !line.empty();
}

struct Bbox {
  double llx = 0, lly = 0, urx = 0, ury = 0;
};

// The last "%%BoundingBox:" line wins; numbers it lacks count as 0.
Bbox read_bbox(FILE *f) {
  Bbox b;
  std::string line;
  while (read_line(f, line)) {
    if (line.compare(0, std::strlen(bbox_key), bbox_key) != 0) continue;
    double v[4] = {0, 0, 0, 0};
    std::string work = line;
    char *save = nullptr;
    char *piece = strtok_r(work.data(), " :\t\r\n", &save); // the keyword
    for (int i = 0; i < 4 && piece; i++) {
      piece = strtok_r(nullptr, " :\t\r\n", &save);
      if (piece) v[i] = std::atof(piece);
    }
    b = {v[0], v[1], v[2], v[3]};
  }
  return b;
}

} // namespace

bool g_eps_box(const char *file, double box[4]) {
  FILE *f = open_input(file, "r");
  if (!f) {
    int err = errno;
    msg_printf("Unable to open input file {%s} \n", file);
    std::fflush(stdout);
    std::fprintf(stderr, "Reason: %s\n", std::strerror(err));
    return false;
  }
  Bbox b = read_bbox(f);
  std::fclose(f);
  box[0] = b.llx;
  box[1] = b.lly;
  box[2] = b.urx;
  box[3] = b.ury;
  if (b.urx - b.llx == 0 || b.ury - b.lly == 0) {
    msg_printf("Invalid EPS file\n");
    return false;
  }
  return true;
}

void g_postscript(const char *file, double width, double height) { d_postscript(file, width, height); }

void g_flat_postscript(const char *file, double width, double height) {
  double cx, cy;
  g_get_xy(&cx, &cy);
  if (g_get_type().find("PS") == std::string::npos) {
    g_box_stroke(cx, cy, cx + width, cy + height);
    return;
  }
  // An unusable box is found before anything reaches the device, so that a
  // rejected file leaves no unbalanced save behind.
  double box[4];
  if (!g_eps_box(file, box)) return;
  FILE *f = open_input(file, "r");
  if (!f) return;
  double bw = box[2] - box[0];
  // The save comes before any output: on a full stack it is refused, and
  // the picture's coordinates could not be undone, so nothing is included.
  int depth = g_gstack_depth();
  g_gsave();
  if (g_gstack_depth() == depth) {
    std::fclose(f);
    return;
  }
  for (const char *l : prologue) d_raw_output(l);
  g_translate(cx, cy);
  g_move(0, 0);
  double k = width / bw; // the height plays no part: the picture keeps its proportions
  g_scale(k, k);
  g_translate(-box[0], -box[1]);
  for (const char *l : setup) d_raw_output(l);
  std::string line;
  while (read_line(f, line)) d_raw_output(line.c_str());
  std::fclose(f);
  d_raw_output(epilogue);
  g_grestore();
}

// fontc: builds kzat's font files from the fonts the system provides.
//
//   fontc RECIPES OUTDIR --urw DIR --lm DIR --hershey DIR --math FILE
//
// writes NAME.FMT and NAME.FVE for every recipe and, last, font.dat. Any
// failure ends with a message naming the font and status 1, so that the build
// stops instead of shipping a broken font.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "tools/fontc/fontfile.h"
#include "tools/fontc/fontlist.h"
#include "tools/fontc/hershey.h"
#include "tools/fontc/marker.h"
#include "tools/fontc/mathfont.h"
#include "tools/fontc/textfont.h"

namespace {

struct Options {
  std::string recipes, out;      // recipe file and output folder
  std::string urw, lm, hershey, math; // source folders and the math font
};

[[noreturn]] void fail(const std::string &why) {
  std::fprintf(stderr, "fontc: %s\n", why.c_str());
  std::exit(1);
}

std::string build(const Options &o, const Recipe &r, double cap_height, FontData &f) {
  f.name = r.name;
  if (r.kind == "latin1" || r.kind == "symbol") {
    f.encoding = r.kind == "latin1" ? 1 : 2;
    std::string base = o.urw + "/" + r.source;
    return textfont_build(base + ".t1", base + ".afm", r.kind == "latin1", f);
  }
  if (r.kind == "otf") {
    f.encoding = 1;
    return textfont_build_otf(o.lm + "/" + r.source + ".otf", f);
  }
  if (r.kind == "texsy" || r.kind == "texmi") {
    f.encoding = r.kind == "texsy" ? 3 : 4;
    return mathfont_build(o.math, r.kind == "texsy", f);
  }
  if (r.kind == "marker") {
    f.encoding = 5;
    marker_build(f);
    return "";
  }
  f.encoding = 6;
  return hershey_build(o.hershey + "/" + r.source + ".jhf", cap_height, r.kind == "hershey", f);
}

// A font box the source does not give is the union of the characters' boxes.
void fill_font_box(FontData &f) {
  float *b = f.header + 7;
  if (b[0] != 0 || b[1] != 0 || b[2] != 0 || b[3] != 0) return;
  bool first = true;
  for (const auto &[c, ch] : f.chars) {
    if (ch.program.empty()) continue;
    if (first) {
      b[0] = ch.x1, b[1] = ch.y1, b[2] = ch.x2, b[3] = ch.y2;
      first = false;
    }
    b[0] = std::min(b[0], ch.x1), b[1] = std::min(b[1], ch.y1);
    b[2] = std::max(b[2], ch.x2), b[3] = std::max(b[3], ch.y2);
  }
}

} // namespace

int main(int argc, char **argv) {
  Options o;
  for (int i = 1; i < argc; i++) {
    auto value = [&](std::string &v) {
      if (i + 1 >= argc) fail(std::string(argv[i]) + " needs a value");
      v = argv[++i];
    };
    if (!std::strcmp(argv[i], "--urw")) value(o.urw);
    else if (!std::strcmp(argv[i], "--lm")) value(o.lm);
    else if (!std::strcmp(argv[i], "--hershey")) value(o.hershey);
    else if (!std::strcmp(argv[i], "--math")) value(o.math);
    else if (o.recipes.empty()) o.recipes = argv[i];
    else if (o.out.empty()) o.out = argv[i];
    else fail(std::string("unexpected argument ") + argv[i]);
  }
  if (o.out.empty() || o.urw.empty() || o.lm.empty() || o.hershey.empty() || o.math.empty())
    fail("usage: fontc RECIPES OUTDIR --urw DIR --lm DIR --hershey DIR --math FILE");

  std::vector<Recipe> recipes;
  std::string err = fontlist_read(o.recipes, recipes);
  if (!err.empty()) fail(err);

  // The stroke fonts are scaled to the capitals of the roman outline font,
  // which is font 1.
  double cap_height = 0;
  for (const Recipe &r : recipes)
    if (r.number == 1) {
      FontData rm;
      err = build(o, r, 0, rm);
      if (!err.empty()) fail(r.name + ": " + err);
      if (rm.chars.count('H')) cap_height = rm.chars['H'].y2;
    }
  if (cap_height <= 0) fail("font 1 must be an outline font with a capital H");

  std::map<std::string, FontData> built; // fonts with the same source are built once
  for (const Recipe &r : recipes) {
    std::string key = r.kind + " " + r.source;
    auto it = built.find(key);
    if (it == built.end()) {
      FontData f;
      err = build(o, r, cap_height, f);
      if (!err.empty()) fail(r.name + ": " + err);
      fill_font_box(f);
      it = built.emplace(key, std::move(f)).first;
    }
    FontData &f = it->second;
    f.name = r.name;
    std::vector<uint8_t> fmt, fve;
    if (!(err = fontfile_fmt(f, fmt)).empty() || !(err = fontfile_fve(f, fve)).empty()) fail(err);
    if (!(err = fontfile_write(o.out + "/" + r.name + ".FMT", fmt)).empty() ||
        !(err = fontfile_write(o.out + "/" + r.name + ".FVE", fve)).empty())
      fail(err);
  }
  std::string list = fontlist_text(recipes);
  err = fontfile_write(o.out + "/font.dat", std::vector<uint8_t>(list.begin(), list.end()));
  if (!err.empty()) fail(err);
  return 0;
}

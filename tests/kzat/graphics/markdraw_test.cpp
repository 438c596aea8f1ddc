// Every built-in marker drawn from the fonts of this build: what it draws is
// centred on its point, at the plotter (text fonts drawn in the plotter font)
// and on a device that draws the text fonts themselves.
#include <cstdio>

#include "kzat/base/config.h"
#include "kzat/graphics/markdraw.h"
#include "kzat/graphics/markers.h"
#include "kzat/graphics/links.h"
#include "kzat/text/font.h"
#include "kzat/text/myfont.h"
#include "tests/kzat/graphics/core_fixture.h"

namespace {

// The recording device, but drawing every glyph through the renderer; as
// the plotter, fonts below 2 in PLSR.
int plsr = 0;         // PLSR's number
bool as_plotter = false; // draw as the plotter does
zat_device drawing_device() {
  zat_device d = *record_device();
  d.draw_char = [](int font, int code) { link_draw_glyph(as_plotter && font < 2 ? plsr : font, code); };
  return d;
}
const zat_device drawing = drawing_device();

class Markdraw : public Core {
protected:
  void SetUp() override {
    Core::SetUp();
    set_root_dir("");
    font_reset();
    myfont_reset();
    g_markers_reset();
    plsr = link_font_number("PLSR");
    d_use(&drawing);
  }
  void TearDown() override {
    font_reset();
    myfont_reset();
    Core::TearDown();
  }
};

struct Box {
  double x1 = 1e30, y1 = 1e30, x2 = -1e30, y2 = -1e30;
  int points = 0;
};

// The box of every line drawn since the log was cleared.
Box drawn_box() {
  Box b;
  for (const std::string &e : record_log()) {
    double x, y;
    if (std::sscanf(e.c_str(), "line %lf %lf", &x, &y) != 2) continue;
    b.x1 = std::min(b.x1, x);
    b.x2 = std::max(b.x2, x);
    b.y1 = std::min(b.y1, y);
    b.y2 = std::max(b.y2, y);
    b.points++;
  }
  return b;
}

TEST_F(Markdraw, EveryBuiltinMarkerIsCentredOnItsPoint) {
  const double size = 2, px = 7, py = 9;
  for (bool plotter : {false, true}) {
    as_plotter = plotter;
    if (plotter) font_plotter();
    for (int n = 1; n <= marker_builtin_count; n++) {
      const FontMarker &m = *marker_font(n);
      for (int use = 0; use < 2; use++) { // the first use centres, the second reuses it
        g_move(px, py);
        record_clear();
        testing::internal::CaptureStdout();
        g_marker(n, size, 1);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, "") << m.name;
        Box b = drawn_box();
        ASSERT_GT(b.points, 2) << m.name;
        const double tolerance = size / 10;
        EXPECT_NEAR((b.x1 + b.x2) / 2, px, tolerance) << m.name << (plotter ? " plotter" : "");
        EXPECT_NEAR((b.y1 + b.y2) / 2, py, tolerance) << m.name << (plotter ? " plotter" : "");
        // Big enough to see, not beyond its cell.
        EXPECT_GT(std::max(b.x2 - b.x1, b.y2 - b.y1), size / 10) << m.name;
        EXPECT_LT(std::max(b.x2 - b.x1, b.y2 - b.y1), size * m.scale * 1.5) << m.name;
        double x, y;
        g_get_xy(&x, &y);
        EXPECT_EQ(x, px);
        EXPECT_EQ(y, py);
        EXPECT_EQ(g_get_hei(), 1);
      }
    }
  }
}

} // namespace

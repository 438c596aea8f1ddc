// The key's layout on the recording device, in the typesetter's test fonts
// (font 1: every character 0.5 wide at height 1), with a marker of its own
// that is drawn as character 65 of font 1 at the marker point.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kzat/graph/dataset.h"
#include "kzat/graph/gdraw.h"
#include "kzat/graph/graph.h"
#include "kzat/graph/gstate.h"
#include "kzat/graph/key.h"
#include "kzat/graphics/markers.h"
#include "tests/kzat/text/text_fixture.h"

namespace {

class Key : public TextTest {
protected:
  int marker = 0;
  void SetUp() override {
    TextTest::SetUp();
    graph_reset();
    g_markers_reset();
    g_defmarker("KEYBOX", "T", 65, 0, 0, 1, 0);
    marker = marker_font_count();
    g_set_font(1);
    console([] { // the typesetter's start-up note about its missing definitions file
      double x1, x2, y2, y1;
      text_measure("A", x1, x2, y2, y1);
    });
  }
  void TearDown() override {
    graph_free_data();
    g_markers_reset();
    TextTest::TearDown();
  }
  // Where each character was drawn: the move before it and its code.
  static std::vector<std::string> chars() {
    std::vector<std::string> out;
    std::string last;
    for (const auto &e : record_log()) {
      if (e.rfind("move ", 0) == 0) last = e;
      if (e.rfind("char ", 0) == 0) out.push_back(last + " " + e);
    }
    return out;
  }
  static int count(const std::string &name) { return (int)ops(name).size(); }
};

using Strings = std::vector<std::string>;

TEST_F(Key, MarkersOnlyBesideTheCurrentPoint) {
  // hei 0.5: row 0.6; texts 2 and 1 wide: W = 0.9 + 2 + 0.72 = 3.62,
  // H = 1.2 + 0.72 - 0.15 = 1.77, at (1, 1) + the offset (2, 3).
  g_move(1, 1);
  record_clear();
  key_render({{"", 0, 0, marker, 0, 0, "ABCDEFGH"}, {"", 0, 0, marker, 0, 0, "AB"}}, 2, 3, "", 0.5,
             0);
  EXPECT_EQ(ops("box_fill"), Strings{"box_fill 3 4 6.62 5.77"});
  EXPECT_EQ(ops("box_stroke"), Strings{"box_stroke 3 4 6.62 5.77"});
  // Entry 2 first, at the bottom: baseline 4 + 0.36; entry 1 a row above.
  // Markers half a row in and 0.35 heights up; texts after the marker column.
  Strings c = chars();
  ASSERT_EQ(c.size(), 12u);
  EXPECT_EQ(c[0], "move 3.66 4.535 char 1 65");
  EXPECT_EQ(c[1], "move 4.26 4.36 char 1 65");
  EXPECT_EQ(c[2], "move 4.51 4.36 char 1 66");
  EXPECT_EQ(c[3], "move 3.66 5.135 char 1 65");
  EXPECT_EQ(c[4], "move 4.26 4.96 char 1 65");
  EXPECT_EQ(ops("move").back(), "move 1 1"); // the current point is back
  EXPECT_EQ(ops("set_fill").front(), "set_fill 1ffffff"); // the white background
}

TEST_F(Key, ColumnsLineUpAcrossTheEntries) {
  // hei 1, row 1.2: line column 2.4, marker column 1.8, fill column 1.56,
  // texts 0.5: W = 2.4 + 1.8 + 1.56 + 0.5 + 1.44 = 7.7; H = 3.6 + 1.44 - 0.3.
  const colortyp red = 0x01ff0000, blue = 0x010000ff;
  g_move(0, 0);
  g_set_color(g_black);
  record_clear();
  key_render({{"2", red, 0, marker, 0, 0.1, "A"}, {"", 0, blue, 0, 0, 0, "B"}, {"", 0, 0, 0, 0, 0.05, ""}},
             1, 1, "", 1, 0);
  EXPECT_EQ(ops("box_fill"), (Strings{"box_fill 1 1 8.7 5.74", "box_fill 5.92 2.92 6.76 3.712"}));
  EXPECT_EQ(ops("box_stroke"), (Strings{"box_stroke 5.92 2.92 6.76 3.712", "box_stroke 1 1 8.7 5.74"}));
  // Line samples 1.5 rows long, 0.3 rows above the baseline; the entry with
  // only a width gets a solid one; entry 2 has none.
  EXPECT_EQ(ops("line"), (Strings{"line 5.32 2.08", "line 5.32 4.48"}));
  Strings c = chars();
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0], "move 7.48 2.92 char 1 66");
  EXPECT_EQ(c[1], "move 2.32 4.47 char 1 65"); // entry 1's marker
  EXPECT_EQ(c[2], "move 7.48 4.12 char 1 65");
  // The marker and line in red, the text in the colour the key began with.
  EXPECT_EQ(ops("set_color"), (Strings{"set_color 1000000", "set_color 1ff0000", "set_color 1000000"}));
  EXPECT_EQ(ops("set_line_style"), (Strings{"set_line_style {1}", "set_line_style {1}", "set_line_style {}",
                                            "set_line_style {1}", "set_line_style {2}",
                                            "set_line_style {1}"}));
}

TEST_F(Key, NoboxKeepsTheSamplesOnly) {
  g_move(0, 0);
  record_clear();
  key_render({{"", 0, 0x010000ff, 0, 0, 0, "A"}}, 1, 1, "", 1, 1);
  EXPECT_EQ(ops("box_fill"), Strings{"box_fill 1.72 1.72 2.56 2.512"});
  EXPECT_EQ(ops("box_stroke"), Strings{"box_stroke 1.72 1.72 2.56 2.512"});
}

TEST_F(Key, PositionsAreCornersOfTheLastAxesBox) {
  // One entry "A" at hei 1: W = 0.5 + 1.44 = 1.94, H = 1.2 + 1.44 - 0.3 = 2.34.
  const graph_window_rec &w = graph_window();
  const double kw = 1.94, kh = 2.34;
  struct {
    const char *pos;
    double x, y;
    const char *out;
  } cases[] = {
      {"TL", w.left, w.top - kh, ""},
      {"BL", w.left, w.bottom, ""},
      {"BR", w.right - kw, w.bottom, ""},
      {"TR", w.right - kw, w.top - kh, ""},
      {"", w.right - kw, w.top - kh, ""},
      {"MIDDLE", w.right - kw, w.top - kh, "0: Expecting POS BL,BR,TR or TL \n"},
  };
  for (auto &c : cases) {
    g_move(5, 5);
    record_clear();
    std::string out = console([&] { key_render({{"", 0, 0, 0, 0, 0, "A"}}, 0, 0, c.pos, 1, 0); });
    EXPECT_EQ(out, c.out) << c.pos;
    Strings f = ops("box_fill");
    ASSERT_EQ(f.size(), 1u) << c.pos;
    double x1, y1, x2, y2;
    ASSERT_EQ(std::sscanf(f[0].c_str(), "box_fill %lf %lf %lf %lf", &x1, &y1, &x2, &y2), 4);
    EXPECT_NEAR(x1, c.x, 1e-9) << c.pos;
    EXPECT_NEAR(y1, c.y, 1e-9) << c.pos;
    EXPECT_NEAR(x2 - x1, kw, 1e-9) << c.pos;
    EXPECT_NEAR(y2 - y1, kh, 1e-9) << c.pos;
  }
}

TEST_F(Key, DataSetsWithAKeyTextInTheirOrder) {
  dataset_rec *d1 = dataset_use(1);
  d1->key = "AB";
  d1->marker = marker;
  dataset_use(2); // no key text: no entry
  dataset_rec *d3 = dataset_use(3);
  d3->key = "C";
  d3->line = 1; // a line without a style is drawn solid
  g_move(0, 0);
  record_clear();
  key_draw(1, 1, "TR", 1, 0);
  // Marker and line columns; d1 on top (baseline 1 + 0.72 + 1.2).
  Strings c = chars();
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c[0], "move 5.92 1.72 char 1 67");
  EXPECT_EQ(c[1], "move 2.32 3.27 char 1 65");
  EXPECT_EQ(c[2], "move 5.92 2.92 char 1 65");
  EXPECT_EQ(ops("line"), Strings{"line 5.32 2.08"});
}

TEST_F(Key, NoEntriesDrawNothing) {
  record_clear();
  key_render({}, 0, 0, "TR", 1, 0);
  key_draw(0, 0, "TR", 1, 0);
  EXPECT_TRUE(record_log().empty());
}

} // namespace

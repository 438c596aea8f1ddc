// The font store: reading the font list, loading metrics with their kerning
// and ligature sections, fallbacks for missing files, the plotter switch and
// giving memory back.
#include "tests/kzat/text/font_fixture.h"

namespace {

class Fonts : public FontDir {};

TEST_F(Fonts, ListLinesGiveNamesFilesAndTheHighestNumber) {
  write("font.dat",
        "! the fonts\n"
        "\n"
        "RM, 1, RM.FMT, RM.FVE\n"
        "rm 3\n"
        "big\t20 BIG.FMT BIG.FVE  Big face, with words ! not these\n"
        "SS 5 SS.FMT SS.FVE ! a comment\n"
        "SS 5 SS2.FMT\n"
        "LAST 9 L.FMT L.FVE"); // no newline at the end
  font_read_list();
  struct Case {
    int font;
    const char *name, *metric, *vector;
  };
  const Case cases[] = {
      {1, "RM", "RM.FMT", "RM.FVE"},
      {3, "RM", "", ""},
      {20, "BIG", "BIG.FMT", "BIG.FVE"},
      {5, "SS", "SS2.FMT", ""}, // the later line replaces the texts
      {9, "LAST", "L.FMT", "L.FVE"},
      {2, "", "", ""},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(font_name(c.font), c.name) << c.font;
    EXPECT_EQ(font_metric_file(c.font), c.metric) << c.font;
    EXPECT_EQ(font_vector_file(c.font), c.vector) << c.font;
  }
  EXPECT_EQ(font_highest(), 20);
}

TEST_F(Fonts, NumbersOutsideTheTableAreReportedAndSkipped) {
  write("font.dat", "ZERO 0 Z.FMT\nBIG 100 B.FMT\nOK 2 OK.FMT\n");
  std::string out = captured([] { font_read_list(); });
  EXPECT_NE(out.find("Font number 0 out of range"), std::string::npos) << out;
  EXPECT_NE(out.find("Font number 100 out of range"), std::string::npos) << out;
  EXPECT_EQ(font_highest(), 2);
  EXPECT_EQ(font_name(0), "");
}

TEST_F(Fonts, SimpleModeUsesPlotterVectorsAndDefaultMetrics) {
  font_simple_mode();
  write("font.dat", "BIG 20 BIG.FMT BIG.FVE\nSMALL 21\n");
  font_read_list();
  EXPECT_EQ(font_metric_file(20), "BIG.FMT");
  EXPECT_EQ(font_vector_file(20), "PLSR.FVE");
  EXPECT_EQ(font_metric_file(21), "PSTR.FMT");
  EXPECT_EQ(font_vector_file(21), "PLSR.FVE");
}

TEST_F(Fonts, AMissingListIsReportedAndReadOnTheNextUse) {
  std::string out = captured([] { EXPECT_EQ(font_name(1), ""); });
  EXPECT_NE(out.find("Unable to open font.dat file {" + (dir / "font" / "font.dat").string() + "}"),
            std::string::npos)
      << out;
  write("font.dat", "RM 1 RM.FMT RM.FVE\n");
  EXPECT_EQ(font_name(1), "RM");
}

// T kerns with A and V, f forms a ligature with i and kerns with l.
Metric sample() {
  Metric m;
  m.encoding = 7;
  m.f[0] = 0.25f;
  m.f[4] = 0.2f;
  m.f[7] = -0.1f;
  m.f[10] = 0.9f;
  float t[6] = {0.6f, 0, 0.02f, 0, 0.58f, 0.66f};
  std::copy(t, t + 6, m.rec['T']);
  m.rec['V'][0] = 0.7f;
  m.rec['g'][3] = -0.22f;
  m.sections = {'T', 0, 2, 'A', 'V'};
  for (float k : {-0.05f, -0.08f}) {
    put_le_float(m.sections, k);
    put_le_float(m.sections, 0);
  }
  Bytes f = {'f', 1, 'i', 128, 1, 'l'};
  m.sections.insert(m.sections.end(), f.begin(), f.end());
  put_le_float(m.sections, 0.01f);
  put_le_float(m.sections, 0);
  m.sections.push_back(0);
  return m;
}

TEST_F(Fonts, MetricsGiveWidthsBoxesHeaderKernsAndLigatures) {
  write("font.dat", "RM 1 RM.FMT RM.FVE\n");
  write("RM.FMT", sample().bytes());
  EXPECT_FALSE(font_loaded(1));
  EXPECT_NEAR(font_char_width(1, 'T'), 0.6, 1e-6);
  EXPECT_TRUE(font_loaded(1));
  double x1, y1, x2, y2;
  font_char_box(1, 'T', x1, y1, x2, y2);
  EXPECT_NEAR(x1, 0.02, 1e-6);
  EXPECT_NEAR(x2, 0.58, 1e-6);
  EXPECT_NEAR(y2, 0.66, 1e-6);
  font_char_box(1, 'g', x1, y1, x2, y2);
  EXPECT_NEAR(y1, -0.22, 1e-6);
  EXPECT_EQ(font_encoding(1), 7);
  EXPECT_NEAR(font_header(1, 0), 0.25, 1e-6);
  EXPECT_NEAR(font_header(1, 4), 0.2, 1e-6);
  EXPECT_NEAR(font_header(1, 10), 0.9, 1e-6);

  // T V is set 0.08 narrower than the plain widths.
  EXPECT_NEAR(font_char_width(1, 'T') + font_kern(1, 'T', 'V'), 0.52, 1e-6);
  EXPECT_NEAR(font_kern(1, 'T', 'A'), -0.05, 1e-6);
  EXPECT_EQ(font_kern(1, 'T', 'X'), 0);
  EXPECT_EQ(font_kern(1, 'A', 'T'), 0);
  EXPECT_NEAR(font_kern(1, 'f', 'l'), 0.01, 1e-6);

  int c = 'f';
  EXPECT_EQ(font_ligature(1, c, 'i'), 128);
  EXPECT_EQ(c, 128);
  c = 'f';
  EXPECT_EQ(font_ligature(1, c, 'l'), 0);
  EXPECT_EQ(c, 'f');
  // The code 0 is in no list, though every list ends with it.
  EXPECT_EQ(font_ligature(1, c, 0), 0);
  EXPECT_EQ(font_kern(1, 'T', 0), 0);
}

TEST_F(Fonts, ASectionCutShortIsDroppedWhole) {
  Metric m = sample();
  m.sections.pop_back(); // no closing 0: the file ends after the sections
  Bytes cut = {'V', 0, 2, 'A', 'o'};
  put_le_float(cut, -0.1f); // one of the two kern items
  m.sections.insert(m.sections.end(), cut.begin(), cut.end());
  write("font.dat", "RM 1 RM.FMT\nSS 2 SS.FMT\nTT 3 TT.FMT\n");
  write("RM.FMT", m.bytes());
  std::string cut_out = captured([] { font_load(1); });
  EXPECT_NE(cut_out.find("(Warning) Font metric file {RM.FMT} ends inside the kerning of character 86 \n"),
            std::string::npos)
      << cut_out;
  EXPECT_EQ(font_kern(1, 'V', 'A'), 0);
  EXPECT_NEAR(font_kern(1, 'T', 'A'), -0.05, 1e-6);

  // A file that ends right after a section's character.
  Metric n = sample();
  n.sections.back() = 'V';
  write("SS.FMT", n.bytes());
  std::string out = captured([] { font_load(2); });
  EXPECT_NE(out.find("error -1 in get_str"), std::string::npos) << out;
  EXPECT_NEAR(font_kern(2, 'T', 'V'), -0.08, 1e-6);

  // A file that ends inside its character records: what was read is kept,
  // the rest is zero.
  Bytes short_file = sample().bytes();
  short_file.resize(64 + 24 * 'V' + 4);
  write("TT.FMT", short_file);
  out = captured([] { font_load(3); });
  EXPECT_NE(out.find("(Warning) Font metric file {TT.FMT} is cut short, Spacing wrong \n"), std::string::npos)
      << out;
  EXPECT_NEAR(font_char_width(3, 'V'), 0.7, 1e-6);
  EXPECT_NEAR(font_char_width(3, 'T'), 0.6, 1e-6);
  EXPECT_EQ(font_kern(3, 'T', 'A'), 0);
}

TEST_F(Fonts, AMissingMetricFileFallsBackToFontOne) {
  write("font.dat", "RM 1 RM.FMT\nXX 4 XX.FMT\n");
  write("RM.FMT", sample().bytes());
  std::string out = captured([] { font_load(4); });
  EXPECT_NE(out.find("(Warning) Font Metric not found [4] (XX.FMT), Spacing wrong"),
            std::string::npos)
      << out;
  EXPECT_EQ(font_metric_file(4), "RM.FMT");
  EXPECT_NEAR(font_char_width(4, 'T'), 0.6, 1e-6);
  out = captured([] { font_load(0); });
  EXPECT_NE(out.find("There is no zero font, errorloading font"), std::string::npos) << out;
}

TEST_F(Fonts, NoMetricsForFontOneEndTheRun) {
  write("font.dat", "RM 1 RM.FMT\nXX 4 XX.FMT\n");
  // The fatal path reports on standard output; the child sends it where the
  // death test looks.
  EXPECT_EXIT(
      {
        ::dup2(2, 1);
        font_load(4);
      },
      testing::ExitedWithCode(1), "No memory for font");
}

TEST_F(Fonts, ThePlotterFontReplacesTheTextFontsAndReloads) {
  std::string list;
  for (int a : {1, 2, 8, 9, 83})
    list += "F" + std::to_string(a) + " " + std::to_string(a) + " RM.FMT RM.FVE\n";
  write("font.dat", list);
  write("RM.FMT", sample().bytes());
  Metric plsr;
  plsr.rec['T'][0] = 0.4f;
  write("PLSR.FMT", plsr.bytes());
  for (int a : {1, 2, 9, 83}) font_load(a);
  font_plotter();
  EXPECT_FALSE(font_loaded(1));
  EXPECT_FALSE(font_loaded(2));
  EXPECT_TRUE(font_loaded(9));
  EXPECT_TRUE(font_loaded(83)); // the spare numbers keep what they have
  for (int a : {1, 8, 83}) {
    EXPECT_EQ(font_metric_file(a), "PLSR.FMT") << a;
    EXPECT_EQ(font_vector_file(a), "PLSR.FVE") << a;
  }
  EXPECT_EQ(font_metric_file(9), "RM.FMT");
  EXPECT_NEAR(font_char_width(1, 'T'), 0.4, 1e-6);
}

// Free memory as the tests script it.
struct Probe {
  std::vector<long long> values; // answers in turn; the last one repeats
  size_t next = 0;               // the next answer
};
Probe probe;
long long scripted() {
  long long v = probe.values[std::min(probe.next, probe.values.size() - 1)];
  probe.next++;
  return v;
}

TEST_F(Fonts, MakingRoomFollowsTheThresholds) {
  std::string list;
  for (int a : {1, 3, 5, 9}) list += "F" + std::to_string(a) + " " + std::to_string(a) + " RM.FMT RM.FVE\n";
  write("font.dat", list);
  write("RM.FMT", sample().bytes());
  write("RM.FVE", vector_file({{'T', {myfont_end}}}));
  auto load_all = [] {
    for (int a : {1, 3, 5, 9}) font_load(a);
    myfont_glyph(1, 'T');
  };
  struct Case {
    std::vector<long long> free;
    bool vectors_kept;
    std::vector<int> still_loaded;
  };
  const Case cases[] = {
      {{75001}, true, {1, 3, 5, 9}},                         // plenty
      {{75000, 60001}, false, {1, 3, 5, 9}},                 // the vector block suffices
      {{70000, 60000, 60000, 60001}, false, {1, 3}},         // 9, then 5, give way
      {{1000}, false, {}},                                   // everything goes
  };
  for (const Case &c : cases) {
    load_all();
    probe = {c.free, 0};
    font_make_room(scripted);
    EXPECT_EQ(myfont_loaded_font() != 0, c.vectors_kept) << c.free[0];
    for (int a : {1, 3, 5, 9}) {
      bool want = std::find(c.still_loaded.begin(), c.still_loaded.end(), a) != c.still_loaded.end();
      EXPECT_EQ(font_loaded(a), want) << "font " << a << " free " << c.free[0];
    }
  }
}

} // namespace

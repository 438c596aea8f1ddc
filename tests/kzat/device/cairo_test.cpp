// The picture formats: which device a name asks for, and the pictures
// themselves as real readers show them: the same geometry in PDF, SVG and
// PNG and at the plotter's coordinates, fills inside their outlines, nothing
// outside a clip, the plotter's dash lengths.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "kzat/device/cairo.h"
#include "kzat/device/hpgl.h"
#include "kzat/device/record.h"
#include "kzat/base/config.h"
#include "kzat/base/textbuf.h"
#include "kzat/graphics/eps.h"
#include "kzat/graphics/graphics.h"

namespace {

namespace fs = std::filesystem;

TEST(PictureDevice, TheOutputNameOrTheOptionChoosesTheDevice) {
  struct Case {
    const char *name;
    const char *device; // what d_for_file picks, by d_named
  };
  const Case cases[] = {
      {"fig.pdf", "pdf"},  {"FIG.SVG", "svg"},  {"a/b.Png", "png"},     {"x.eps", "eps"},
      {"x.ps", "ps"},      {"x.hp", "hpgl"},    {"x.hpgl", "hpgl"},     {"x.plt", "hpgl"},
      {"noext", "hpgl"},   {"", "hpgl"},        {"dir.pdf/name", "hpgl"}, {"x.pdf.hp", "hpgl"},
  };
  for (const Case &c : cases) EXPECT_EQ(d_for_file(c.name), d_named(c.device)) << c.name;
  EXPECT_EQ(d_named("PDF"), d_named("pdf"));
  EXPECT_EQ(d_named("hpgl"), hpgl_device());
  EXPECT_EQ(d_named("gif"), nullptr);
  EXPECT_EQ(d_named(""), nullptr);
  EXPECT_EQ(d_names(), "hpgl, pdf, svg, png, eps, ps");
  // A named device wins over the extension; without one the extension decides.
  set_out_file_name("fig.pdf");
  EXPECT_EQ(d_choose(d_named("png")), d_named("png"));
  EXPECT_EQ(d_choose(nullptr), d_named("pdf"));
  set_out_file_name("");
  EXPECT_EQ(d_choose(nullptr), hpgl_device());
}

TEST(PictureDevice, EveryDeviceFillsEverySlot) {
  for (const char *name : {"hpgl", "pdf", "svg", "png", "eps", "ps"}) EXPECT_TRUE(d_complete(*d_named(name))) << name;
  EXPECT_TRUE(d_complete(*record_device()));
  zat_device missing = *hpgl_device();
  missing.narc = nullptr;
  EXPECT_FALSE(d_complete(missing));
}

TEST(PictureDevice, PicturesGoBesideTheScriptWithTheirExtension) {
  EXPECT_EQ(d_output_name("dir/plot.zat", "", ".svg"), "dir/plot.svg");
  EXPECT_EQ(d_output_name("dir.v2/plot", "", ".png"), "out.png");
  EXPECT_EQ(d_output_name("plot.zat", "given.pdf", ".svg"), "given.pdf");
}

// Only PostScript output takes EPS files whole; every device runs in batch.
TEST(PictureDevice, DescriptionsNameTheFormat) {
  for (std::string_view f : cairodev_formats) {
    std::string type = d_named(std::string(f))->get_type();
    bool postscript = f == "eps" || f == "ps";
    EXPECT_EQ(type.find("PS") != std::string::npos, postscript) << type;
    EXPECT_NE(type.find("HARDCOPY"), std::string::npos) << type;
    EXPECT_NE(type.find(", CAIRO"), std::string::npos) << type;
  }
  EXPECT_EQ(d_named("pdf")->get_type(), "HARDCOPY, PDF, CAIRO, FILLPATH");
}

constexpr double dpi = 100;
constexpr double page_w = 8, page_h = 6;

struct Image {
  int w = 0, h = 0;
  std::vector<uint32_t> px; // cairo ARGB32, premultiplied
  uint32_t at(int x, int y) const { return px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]; }
  // The pixel at page position (x, y) cm, origin at the lower left.
  uint32_t at_cm(double x, double y) const {
    return at(static_cast<int>(x * dpi / 2.54), static_cast<int>((page_h - y) * dpi / 2.54));
  }
};

int red(uint32_t p) { return static_cast<int>(p >> 16 & 0xff); }
int green(uint32_t p) { return static_cast<int>(p >> 8 & 0xff); }
int blue(uint32_t p) { return static_cast<int>(p & 0xff); }
int alpha(uint32_t p) { return static_cast<int>(p >> 24 & 0xff); }
bool is_white(uint32_t p) { return red(p) > 240 && green(p) > 240 && blue(p) > 240; }
bool is_red(uint32_t p) { return red(p) > 200 && green(p) < 60 && blue(p) < 60; }
bool is_dark(uint32_t p) { return red(p) < 128 && green(p) < 128 && blue(p) < 128 && alpha(p) > 128; }

Image load_png(const std::string &path) {
  Image im;
  cairo_surface_t *s = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_t *rgb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(s),
                                                      cairo_image_surface_get_height(s));
    cairo_t *cr = cairo_create(rgb);
    // Seen on white paper, as a viewer shows it.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(rgb);
    im.w = cairo_image_surface_get_width(rgb);
    im.h = cairo_image_surface_get_height(rgb);
    int stride = cairo_image_surface_get_stride(rgb);
    const unsigned char *data = cairo_image_surface_get_data(rgb);
    for (int y = 0; y < im.h; y++) {
      const auto *row = reinterpret_cast<const uint32_t *>(data + y * stride);
      im.px.insert(im.px.end(), row, row + im.w);
    }
    cairo_surface_destroy(rgb);
  }
  cairo_surface_destroy(s);
  return im;
}

bool have(const char *tool) {
  std::string cmd = std::string("command -v ") + tool + " > /dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

class Pictures : public ::testing::Test {
protected:
  fs::path dir = fs::temp_directory_path() / ("zat_cairo_" + std::to_string(::getpid()));
  void SetUp() override {
    fs::create_directories(dir);
    textbuf_set_name("");
    set_picture_dpi(dpi);
    set_picture_transparent(false);
  }
  void TearDown() override {
    g_reset();
    cairodev_reset();
    hpgl_reset();
    d_use(hpgl_device());
    set_out_file_name("");
    fs::remove_all(dir);
  }
  // Draws scene on the device of format into dir/name.
  std::string draw(const std::string &format, const std::string &name, const std::function<void()> &scene) {
    std::string path = (dir / name).string();
    g_reset();
    cairodev_reset();
    hpgl_reset();
    set_out_file_name(path);
    d_use(format == "hpgl" ? hpgl_device() : cairodev_device(format));
    testing::internal::CaptureStdout();
    g_open(page_w, page_h);
    scene();
    g_close();
    testing::internal::GetCapturedStdout();
    return path;
  }
  // The picture as a reader shows it at the test's resolution.
  Image shown(const std::string &format, const std::function<void()> &scene) {
    std::string path = draw(format, "pic." + format, scene);
    std::string png = (dir / ("shown_" + format + ".png")).string();
    std::string d = std::to_string(static_cast<int>(dpi));
    std::string cmd;
    if (format == "pdf") cmd = "pdftoppm -r " + d + " -png -singlefile " + path + " " + (dir / "shown_pdf").string();
    if (format == "svg") cmd = "rsvg-convert -d " + d + " -p " + d + " -o " + png + " " + path;
    if (format == "png") png = path;
    if (!cmd.empty() && std::system(cmd.c_str()) != 0) return {};
    return load_png(png);
  }
};

void scene() {
  g_set_line_width(0.05);
  g_set_fill(0x01FF0000); // red
  g_box_fill(1, 1, 4, 3);
  g_box_stroke(1, 1, 4, 3);
  g_move(6, 2);
  g_circle_stroke(1);
  // A blue circle clipped to the box (5, 3.5)-(7.5, 5.5): only its lower part shows.
  g_beginclip();
  g_set_path(1);
  g_newpath();
  g_box_stroke(5, 3.5, 7.5, 5.5);
  g_clip();
  g_set_path(0);
  g_move(6.25, 3.5);
  g_set_fill(0x010000FF);
  g_circle_fill(1.5);
  g_endclip();
  g_set_dash_len(0.25);
  g_set_line_style("3"); // 4 units drawn, 2 skipped: 1 cm and 0.5 cm
  g_move(0.5, 4.5);
  g_line(4.5, 4.5);
  g_set_line_style("1");
}

// Pixels of a that have no pixel of about their colour within two pixels in
// b. A reader's edge pixel may be half covered where another's is not: half
// way between two colours is near both, a colour missing altogether is not.
int strays(const Image &a, const Image &b) {
  auto close = [](uint32_t p, uint32_t q) {
    return std::abs(red(p) - red(q)) < 140 && std::abs(green(p) - green(q)) < 140 &&
           std::abs(blue(p) - blue(q)) < 140;
  };
  int n = 0;
  for (int y = 0; y < a.h; y++)
    for (int x = 0; x < a.w; x++) {
      bool found = false;
      for (int dy = -2; dy <= 2 && !found; dy++)
        for (int dx = -2; dx <= 2 && !found; dx++) {
          int u = x + dx, v = y + dy;
          if (u >= 0 && v >= 0 && u < b.w && v < b.h && close(a.at(x, y), b.at(u, v))) found = true;
        }
      if (!found) n++;
    }
  return n;
}

TEST_F(Pictures, PdfSvgAndPngAgreeToAPixelOrTwo) {
  if (!have("pdftoppm") || !have("rsvg-convert")) GTEST_SKIP() << "needs poppler-utils and librsvg2-bin";
  Image png = shown("png", scene), pdf = shown("pdf", scene), svg = shown("svg", scene);
  int w = static_cast<int>(std::lround(page_w * dpi / 2.54)), h = static_cast<int>(std::lround(page_h * dpi / 2.54));
  ASSERT_EQ(png.w, w);
  ASSERT_EQ(png.h, h);
  // The readers round the page up; the pictures are compared where both draw.
  for (const Image *im : {&pdf, &svg}) {
    ASSERT_GE(im->w, w - 1);
    ASSERT_GE(im->h, h - 1);
  }
  EXPECT_EQ(strays(png, pdf), 0);
  EXPECT_EQ(strays(pdf, png), 0);
  EXPECT_EQ(strays(png, svg), 0);
  EXPECT_EQ(strays(svg, png), 0);
}

// A long thick line (the PNG strokes it in runs) shows no gap or notch where
// the runs meet: it agrees with the PDF's single stroke.
TEST_F(Pictures, ALongLineIsDrawnWhole) {
  if (!have("pdftoppm")) GTEST_SKIP() << "needs poppler-utils";
  // Right, up and back left in many small steps, more than a few a pixel
  // column: the PNG strokes them in runs, the first ending soon after the
  // second turn.
  auto zigzag = [] {
    g_set_line_width(0.3);
    g_move(0.5, 1);
    for (int i = 1; i <= 1000; i++) g_line(0.5 + i * 0.005, 1);
    for (int i = 1; i <= 1000; i++) g_line(5.5, 1 + i * 0.004);
    for (int i = 1; i <= 500; i++) g_line(5.5 - i * 0.008, 5);
  };
  Image png = shown("png", zigzag), pdf = shown("pdf", zigzag);
  ASSERT_GT(png.w, 0);
  ASSERT_GT(pdf.w, 0);
  EXPECT_EQ(strays(png, pdf), 0);
  EXPECT_EQ(strays(pdf, png), 0);
}

// The plotter's file of the same scene: its first pen-down run after the
// pen-up to (X, Y), as plotter units.
std::vector<std::pair<long, long>> plotter_points(const std::string &hp) {
  std::string s = hp;
  for (size_t k; (k = s.find(";\n PA ")) != std::string::npos;) s.erase(k, 6);
  std::vector<std::pair<long, long>> pts;
  std::istringstream in(s);
  for (std::string word; in >> word;) {
    char *end = nullptr;
    long x = std::strtol(word.c_str(), &end, 10);
    std::string next;
    if (*end == '\0' && !word.empty() && std::isdigit(static_cast<unsigned char>(word[0])) && in >> next)
      pts.push_back({x, std::atol(next.c_str())});
  }
  return pts;
}

TEST_F(Pictures, AFilledBoxIsRedInsideAtThePlottersCoordinates) {
  Image png = shown("png", scene);
  ASSERT_GT(png.w, 0);
  // The plotter draws the outline through the corners at 400 units a cm;
  // in the picture the red ends on that outline.
  std::ifstream in(draw("hpgl", "pic.hp", [] { g_box_stroke(1, 1, 4, 3); }));
  std::stringstream hp;
  hp << in.rdbuf();
  auto pts = plotter_points(hp.str());
  ASSERT_GE(pts.size(), 4u);
  EXPECT_EQ(pts[0], std::make_pair(400L, 400L));
  EXPECT_EQ(pts[2], std::make_pair(1600L, 1200L));
  for (auto [x, y] : pts) EXPECT_TRUE(is_dark(png.at_cm(static_cast<double>(x) / 400, static_cast<double>(y) / 400))) << x << " " << y;
  for (double t : {0.1, 0.5, 0.9})
    for (double u : {0.1, 0.5, 0.9}) EXPECT_TRUE(is_red(png.at_cm(1 + 3 * t, 1 + 2 * u))) << t << " " << u;
  for (auto [x, y] : std::vector<std::pair<double, double>>{{0.8, 2}, {4.2, 2}, {2.5, 0.8}, {2.5, 3.2}})
    EXPECT_TRUE(is_white(png.at_cm(x, y))) << x << " " << y;
  // The circle's outline passes through its four extremes and leaves the centre unpainted.
  for (auto [x, y] : std::vector<std::pair<double, double>>{{5, 2}, {7, 2}, {6, 1}, {6, 3}})
    EXPECT_TRUE(is_dark(png.at_cm(x, y))) << x << " " << y;
  EXPECT_TRUE(is_white(png.at_cm(6, 2)));
}

TEST_F(Pictures, NothingIsPaintedOutsideAClip) {
  Image png = shown("png", scene);
  ASSERT_GT(png.w, 0);
  auto is_blue = [](uint32_t p) { return blue(p) > 200 && red(p) < 60 && green(p) < 60; };
  EXPECT_TRUE(is_blue(png.at_cm(6.25, 4)));
  EXPECT_TRUE(is_blue(png.at_cm(5.2, 3.6)));
  // The circle reaches 1.5 cm below and to the sides of its centre; the clip ends it.
  for (auto [x, y] : std::vector<std::pair<double, double>>{{6.25, 3.3}, {6.25, 2.5}, {4.9, 4}, {7.6, 4}})
    EXPECT_TRUE(is_white(png.at_cm(x, y))) << x << " " << y;
  // Drawing after the clip's end is not clipped.
  EXPECT_TRUE(is_dark(png.at_cm(0.6, 4.5)));
}

// The runs of dark pixels along a row, as lengths in cm.
std::vector<std::pair<bool, double>> runs(const Image &im, double y, double from, double to) {
  std::vector<std::pair<bool, double>> out;
  int v = static_cast<int>((page_h - y) * dpi / 2.54);
  int a = static_cast<int>(from * dpi / 2.54), b = static_cast<int>(to * dpi / 2.54);
  for (int x = a; x < b; x++) {
    bool dark = is_dark(im.at(x, v));
    if (out.empty() || out.back().first != dark) out.push_back({dark, 0});
    out.back().second += 2.54 / dpi;
  }
  return out;
}

TEST_F(Pictures, ADashedLineHasThePlottersDashLengths) {
  Image png = shown("png", scene);
  ASSERT_GT(png.w, 0);
  auto r = runs(png, 4.5, 0.3, 4.7);
  // white, then dash, gap, dash, gap, ... starting at x = 0.5
  ASSERT_GE(r.size(), 7u);
  EXPECT_FALSE(r[0].first);
  EXPECT_NEAR(r[0].second, 0.2, 0.05);
  for (size_t i = 1; i + 1 < r.size(); i++) EXPECT_NEAR(r[i].second, r[i].first ? 1.0 : 0.5, 0.05) << i;
  // The plotter draws the same dashes: pen-down runs 400 units long, 200 apart.
  std::ifstream in(draw("hpgl", "dash.hp", [] {
    g_set_dash_len(0.25);
    g_set_line_style("3");
    g_move(0.5, 4.5);
    g_line(4.5, 4.5);
  }));
  std::stringstream hp;
  hp << in.rdbuf();
  auto pts = plotter_points(hp.str());
  ASSERT_GE(pts.size(), 4u);
  EXPECT_EQ(pts[1].first - pts[0].first, 400);
  EXPECT_EQ(pts[2].first - pts[1].first, 200);
  EXPECT_EQ(pts[3].first - pts[2].first, 400);
}

TEST_F(Pictures, PngBackgroundIsWhiteOrTransparent) {
    // Read without a paper behind it.
  auto corner = [&] {
    cairo_surface_t *s = cairo_image_surface_create_from_png((dir / "pic.png").c_str());
    cairo_surface_flush(s);
    uint32_t p = *reinterpret_cast<const uint32_t *>(cairo_image_surface_get_data(s));
    cairo_surface_destroy(s);
    return p;
  };
  draw("png", "pic.png", [] {});
  EXPECT_EQ(corner(), 0xFFFFFFFFu);
  set_picture_transparent(true);
  draw("png", "pic.png", [] {});
  EXPECT_EQ(alpha(corner()), 0);
}

// An EPS file lands in its box: vector in SVG (no image), the same place in
// the PNG; its height follows its width, as on a PostScript printer.
TEST_F(Pictures, EpsPicturesAreDrawnIntoTheirBox) {
  std::string eps = (dir / "pic.eps").string();
  std::ofstream(eps) << "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 10 10 210 110\n"
                        "1 0 0 setrgbcolor 10 10 100 100 rectfill showpage\n";
  auto scene = [&] {
    g_move(1, 1);
    g_postscript(eps.c_str(), 4, 99);
  };
  std::ifstream in(draw("svg", "pic.svg", scene));
  std::stringstream svg;
  svg << in.rdbuf();
  EXPECT_EQ(svg.str().find("<image"), std::string::npos);
  EXPECT_NE(svg.str().find("<path"), std::string::npos);
  Image png = shown("png", scene);
  ASSERT_GT(png.w, 0);
  // The red square is the left half of the 4 by 2 cm box at (1, 1).
  EXPECT_TRUE(is_red(png.at_cm(2, 2)));
  EXPECT_TRUE(is_white(png.at_cm(4, 2)));
  EXPECT_TRUE(is_white(png.at_cm(2, 3.2)));
  EXPECT_TRUE(is_white(png.at_cm(0.8, 2)));
}

// A point or a width that is not a number, or lies far beyond the page,
// costs that line, never the picture.
TEST_F(Pictures, StrayNumbersDoNotCostThePicture) {
  Image png = shown("png", [] {
    g_set_fill(0x01FF0000);
    g_box_fill(1, 1, 3, 3);
    g_move(1, 1);
    g_line(NAN, 2);
    g_line(1e300, -1e300);
    g_set_line_width(NAN);
    g_set_dash_len(NAN);
    g_set_line_style("2");
    g_line(2, 5);
    g_set_line_style("1");
    g_set_line_width(1e200);
    g_line(2, 5.1);
  });
  ASSERT_GT(png.w, 0);
  EXPECT_TRUE(is_red(png.at_cm(1.5, 1.5)));
}

// CLEAR paints nothing, a grey level paints grey, a pattern hatches.
TEST_F(Pictures, FillColoursAreRgbClearIsNoPaint) {
  Image png = shown("png", [] {
    g_set_fill(0xFF000000); // CLEAR
    g_box_fill(1, 1, 3, 3);
    g_set_fill(g_grey_to_color(0.5));
    g_box_fill(4, 1, 6, 3);
  });
  ASSERT_GT(png.w, 0);
  EXPECT_TRUE(is_white(png.at_cm(2, 2)));
  uint32_t grey = png.at_cm(5, 2);
  EXPECT_EQ(red(grey), 127);
  EXPECT_EQ(green(grey), 127);
  EXPECT_EQ(blue(grey), 127);
}

} // namespace

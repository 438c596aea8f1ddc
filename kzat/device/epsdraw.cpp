// EPS pictures through Ghostscript, drawn by cairo.
#include "kzat/device/epsdraw.h"

#include <ghostscript/gserrors.h>
#include <ghostscript/iapi.h>
#include <libspectre/spectre.h>
#include <poppler.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kzat/base/mem.h"
#include "lib/platform/files.h"

namespace {

// Ghostscript's console output is no part of kzat's: it is dropped.
int gs_silent(void *, const char *, int len) { return len; }
// Zero bytes is end of file to Ghostscript, so a program that reads standard input ends instead of
// waiting at the terminal.
int gs_no_input(void *, char *, int) { return 0; }

// Runs Ghostscript on the file with the given device and output; true when
// it finished.
bool run_gs(const std::string &eps, const char *device, const std::string &output) {
  void *gs = nullptr;
  if (gsapi_new_instance(&gs, nullptr) < 0) return false;
  gsapi_set_stdio(gs, gs_no_input, gs_silent, gs_silent);
  // The encoding has to be set before gsapi_init_with_args, which is what reads the arguments.
  gsapi_set_arg_encoding(gs, GS_ARG_ENCODING_UTF8);
  std::vector<std::string> args = {"kzat",      "-q",        "-dSAFER",  "-dBATCH",
                                   "-dNOPAUSE", "-dEPSCrop", std::string("-sDEVICE=") + device};
  if (!output.empty()) args.push_back("-sOutputFile=" + output);
  args.insert(args.end(), {"-f", eps});
  // The pointers lead into the strings of args, so args must not change from here until
  // Ghostscript has exited.
  std::vector<char *> argv;
  for (std::string &a : args) argv.push_back(a.data());
  int code = gsapi_init_with_args(gs, static_cast<int>(argv.size()), argv.data());
  // Needed after a failed start too, and before the instance is deleted. Its result counts because
  // pdfwrite completes its file only when the device closes.
  int end = gsapi_exit(gs);
  gsapi_delete_instance(gs);
  // gs_error_Quit is the code of a normal quit, not a failure.
  return (code == 0 || code == gs_error_Quit) && end == 0;
}

} // namespace

bool epsdraw_vector(cairo_t *cr, const char *file, double w, double h) {
  // An absolute path starts with a slash, so a file name that begins with a dash is not taken for
  // an option.
  std::string eps = std::filesystem::absolute(resolve_input(file)).string();
  std::string pdf = (std::filesystem::temp_directory_path() / "kzat-eps-XXXXXX.pdf").string();
  // Fills in the six X's in place, leaving the 4 characters of ".pdf"; pdf then names a file that
  // exists, which Ghostscript writes by name.
  int fd = ::mkstemps(pdf.data(), 4);
  if (fd < 0) return false;
  ::close(fd);
  bool ok = run_gs(eps, "pdfwrite", pdf);
  // A failed step leaves doc or page null and falls through, so the releases and the removal of
  // the temporary file are still reached.
  PopplerDocument *doc = nullptr;
  if (ok) {
    gchar *uri = g_filename_to_uri(pdf.c_str(), nullptr, nullptr);
    doc = uri ? poppler_document_new_from_file(uri, nullptr, nullptr) : nullptr;
    g_free(uri);
  }
  PopplerPage *page = doc && poppler_document_get_n_pages(doc) == 1 ? poppler_document_get_page(doc, 0) : nullptr;
  double pw = 0, ph = 0;
  if (page) poppler_page_get_size(page, &pw, &ph);
  ok = page && pw > 0 && ph > 0;
  if (ok) {
    // The cropped page is the box, but for its rounding to whole points.
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_clip(cr);
    // For w = 100.5 and a page 101 points wide, x is scaled by about 0.995.
    cairo_scale(cr, w / pw, h / ph);
    // As for printing: the page's own line widths, not widened to a pixel.
    poppler_page_render_for_printing(page, cr);
    cairo_restore(cr);
    // A cairo error sticks to its context, so one from before this call also gives false.
    ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  }
  if (page) g_object_unref(page);
  if (doc) g_object_unref(doc);
  std::filesystem::remove(pdf);
  return ok;
}

bool epsdraw_runs(const char *file) {
  // The nullpage device discards the drawing, so no output file is named.
  return run_gs(std::filesystem::absolute(resolve_input(file)).string(), "nullpage", "");
}

bool epsdraw_raster(cairo_t *cr, const char *file, double w, double h, double s) {
  SpectreDocument *doc = spectre_document_new();
  spectre_document_load(doc, resolve_input(file).c_str());
  bool ok = spectre_document_status(doc) == SPECTRE_STATUS_SUCCESS;
  unsigned char *data = nullptr;
  int row = 0;
  if (ok) {
    SpectreRenderContext *rc = spectre_render_context_new();
    spectre_render_context_set_scale(rc, s, s);
    spectre_document_render_full(doc, rc, &data, &row);
    spectre_render_context_free(rc);
    ok = spectre_document_status(doc) == SPECTRE_STATUS_SUCCESS && data && row > 0;
  }
  int pw = 0, ph = 0;
  if (ok) {
    spectre_document_get_page_size(doc, &pw, &ph);
    // row counts bytes at 4 a pixel, and cairo refuses a width that the row cannot hold: 101
    // points at s = 1.5 round to 152 pixels, but a row of 604 bytes allows 151.
    pw = std::min(static_cast<int>(std::lround(pw * s)), row / 4);
    ph = static_cast<int>(std::lround(ph * s));
    ok = pw > 0 && ph > 0;
  }
  if (ok) {
    // The surface uses data without copying it, so data is freed only after the surface is
    // finished.
    cairo_surface_t *image = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_RGB24, pw, ph, row);
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_clip(cr);
    // Back from pixels to points: at s = 2, 200 pixels cover 100 points.
    cairo_scale(cr, 1 / s, 1 / s);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_finish(image);
    cairo_surface_destroy(image);
  }
  std::free(data);
  spectre_document_free(doc);
  return ok;
}

namespace {

constexpr zat_eps_set set = {
    .abi = epsdraw_abi, .vector = epsdraw_vector, .raster = epsdraw_raster, .runs = epsdraw_runs};

} // namespace

// The module has a standard library of its own: its allocation failures
// take kzat's path as well.
extern "C" __attribute__((visibility("default"))) const zat_eps_set *zat_eps_drawing() {
  std::set_new_handler(mem_new_handler());
  return &set;
}

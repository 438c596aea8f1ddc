// EPS pictures drawn into a cairo context, for the picture formats that
// cannot carry PostScript themselves (PDF, SVG, PNG).
//
// Ghostscript, poppler and libspectre bring some sixty shared libraries that
// only a POSTSCRIPT command needs, so this is a module of its own
// (pictures_eps_module beside kzat) that the picture module opens on the
// first EPS file (epsload.h). Its one exported C symbol, zat_eps_drawing,
// gives the record of the three functions below; a program linked with them
// (the unit tests) has the symbol already and loads nothing.
//
// Both take cr's user space as the picture's: one unit a PostScript point,
// the origin at the top left corner of the bounding box, y running down, the
// box w by h points. Nothing is written to the console; false when the file
// does not run.
//
// epsdraw_vector(cr, file, w, h): Ghostscript turns the file into a PDF page
//   cropped to its box, and poppler draws that page: lines, fills and text
//   stay vector in PDF and SVG.
// epsdraw_raster(cr, file, w, h, s): Ghostscript (libspectre) renders the file
//   at s pixels a point and the image is painted.
// epsdraw_runs(file): true when Ghostscript runs the file to its end; the
//   formats that carry the file itself check it first, since a file that
//   stops a reader would cost the whole picture.
#pragma once
#include <cairo.h>

// Raised whenever the record or the functions' contracts change, so that a
// module of another build is refused.
constexpr int epsdraw_abi = 1;

struct zat_eps_set {
  int abi;                                                          // epsdraw_abi of the module's build
  bool (*vector)(cairo_t *cr, const char *file, double w, double h); // epsdraw_vector
  bool (*raster)(cairo_t *cr, const char *file, double w, double h, double s); // epsdraw_raster
  bool (*runs)(const char *file);                                   // epsdraw_runs
};

constexpr const char *epsdraw_symbol = "zat_eps_drawing"; // the module's one exported symbol

extern "C" const zat_eps_set *zat_eps_drawing();

bool epsdraw_vector(cairo_t *cr, const char *file, double w, double h);
bool epsdraw_raster(cairo_t *cr, const char *file, double w, double h, double s);
bool epsdraw_runs(const char *file);

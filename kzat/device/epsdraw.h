// EPS pictures drawn into a cairo context, for the picture formats that
// cannot carry PostScript themselves (PDF, SVG, PNG).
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

bool epsdraw_vector(cairo_t *cr, const char *file, double w, double h);
bool epsdraw_raster(cairo_t *cr, const char *file, double w, double h, double s);
bool epsdraw_runs(const char *file);

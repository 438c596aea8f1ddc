// Glyph outlines read with FreeType, as glyph programs: each contour a move,
// lines and cubic Bezier curves (quadratic ones raised to cubic) and a close,
// the whole glyph filled. Coordinates are scaled from font units to the grid
// of 1000 units per em.
//
// outline_open(path, error): the face, null with the reason on failure.
// outline_close(face): releases it.
// outline_lean(face): from now on a curve whose control points lie within
//   half a grid unit of its chord is written as a line (the same drawing in
//   fewer bytes, for fonts whose outlines would not fit the vector file).
// outline_by_name(face, name, out) / outline_by_char(face, unicode, out, lift):
//   the glyph's program and metrics, raised by lift grid units (lowered when
//   negative); false when the face has no such glyph.
// outline_glyph_index(face, unicode): the face's glyph of a character, 0 for none.
// outline_by_index(face, index, out): glyph number index of the face.
#pragma once
#include <string>

#include "tools/fontc/fontfile.h"

struct OutlineFace;

OutlineFace *outline_open(const std::string &path, std::string &error);
void outline_close(OutlineFace *face);
void outline_lean(OutlineFace *face);
bool outline_by_name(OutlineFace *face, const std::string &name, FontChar &out);
bool outline_by_char(OutlineFace *face, unsigned long unicode, FontChar &out, double lift = 0);
unsigned outline_glyph_index(OutlineFace *face, unsigned long unicode);
bool outline_by_index(OutlineFace *face, unsigned index, FontChar &out);

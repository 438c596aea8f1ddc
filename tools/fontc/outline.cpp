#include "tools/fontc/outline.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>

#include "tools/fontc/glyph.h"

struct OutlineFace {
  FT_Library lib = nullptr; // one library per face: faces are few
  FT_Face face = nullptr;   // the open font
  double scale = 1;         // grid units per font unit
  bool lean = false;        // straight curves become lines
};

namespace {

struct Walk {
  Glyph g;          // the program being written
  double scale;     // grid units per font unit
  double lx = 0, ly = 0; // last point, grid units
  bool open = false; // a contour has been started
  double sx = 0, sy = 0; // start of the contour, grid units
  bool lean = false; // straight curves become lines, the line that closes a contour goes
  bool held = false; // a line back to the start is held back
};

Walk *walk(void *user) { return static_cast<Walk *>(user); }

// A lean walk holds back a line back to the contour's start: the close
// draws it, unless more of the contour follows.
void flush(Walk *w) {
  if (!w->held) return;
  glyph_line(w->g, w->sx, w->sy);
  w->held = false;
}

int on_move(const FT_Vector *to, void *user) {
  Walk *w = walk(user);
  w->held = false;
  if (w->open) glyph_op(w->g, myfont_close);
  w->lx = w->sx = to->x * w->scale;
  w->ly = w->sy = to->y * w->scale;
  glyph_move(w->g, w->lx, w->ly);
  w->open = true;
  return 0;
}

void line_to(Walk *w, double x, double y) {
  flush(w);
  w->lx = x;
  w->ly = y;
  if (w->lean && std::lround(w->lx) == std::lround(w->sx) && std::lround(w->ly) == std::lround(w->sy)) w->held = true;
  else glyph_line(w->g, w->lx, w->ly);
}

int on_line(const FT_Vector *to, void *user) {
  line_to(walk(user), to->x * walk(user)->scale, to->y * walk(user)->scale);
  return 0;
}

// A quadratic curve is the cubic whose control points lie two thirds of the
// way from each end to the quadratic's control point.
int on_conic(const FT_Vector *c, const FT_Vector *to, void *user) {
  Walk *w = walk(user);
  flush(w);
  double cx = c->x * w->scale, cy = c->y * w->scale;
  double x = to->x * w->scale, y = to->y * w->scale;
  glyph_bezier(w->g, w->lx + 2.0 / 3 * (cx - w->lx), w->ly + 2.0 / 3 * (cy - w->ly),
               x + 2.0 / 3 * (cx - x), y + 2.0 / 3 * (cy - y), x, y);
  w->lx = x;
  w->ly = y;
  return 0;
}

// Whether (x, y) lies within two grid units of the line from a to b.
bool near_chord(double ax, double ay, double bx, double by, double x, double y) {
  double dx = bx - ax, dy = by - ay, len = std::hypot(dx, dy);
  if (len < 1e-9) return std::hypot(x - ax, y - ay) < 2;
  double t = ((x - ax) * dx + (y - ay) * dy) / (len * len);
  return t >= 0 && t <= 1 && std::fabs((x - ax) * dy - (y - ay) * dx) / len < 2;
}

int on_cubic(const FT_Vector *c1, const FT_Vector *c2, const FT_Vector *to, void *user) {
  Walk *w = walk(user);
  double x1 = c1->x * w->scale, y1 = c1->y * w->scale, x2 = c2->x * w->scale, y2 = c2->y * w->scale;
  double x = to->x * w->scale, y = to->y * w->scale;
  if (w->lean && near_chord(w->lx, w->ly, x, y, x1, y1) && near_chord(w->lx, w->ly, x, y, x2, y2)) {
    line_to(w, x, y);
    return 0;
  }
  flush(w);
  w->lx = to->x * w->scale;
  w->ly = to->y * w->scale;
  glyph_bezier(w->g, c1->x * w->scale, c1->y * w->scale, c2->x * w->scale, c2->y * w->scale,
               w->lx, w->ly);
  return 0;
}

bool load(OutlineFace *f, FT_UInt index, FontChar &out, double lift) {
  if (index == 0) return false;
  if (FT_Load_Glyph(f->face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING)) return false;
  FT_GlyphSlot slot = f->face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  if (lift != 0) FT_Outline_Translate(&slot->outline, 0, std::lround(lift / f->scale));
  Walk w;
  w.scale = f->scale;
  w.lean = f->lean;
  FT_Outline_Funcs funcs{on_move, on_line, on_conic, on_cubic, 0, 0};
  if (FT_Outline_Decompose(&slot->outline, &funcs, &w)) return false;
  if (w.open) {
    glyph_op(w.g, myfont_close);
    glyph_op(w.g, myfont_fill);
  }
  if (w.g.overflow) return false;
  out.program = glyph_program(w.g);
  double em = f->scale / myfont_grid; // ems per font unit
  out.width = static_cast<float>(slot->metrics.horiAdvance * em);
  if (slot->outline.n_points > 0) {
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    out.x1 = static_cast<float>(box.xMin * em);
    out.y1 = static_cast<float>(box.yMin * em);
    out.x2 = static_cast<float>(box.xMax * em);
    out.y2 = static_cast<float>(box.yMax * em);
  }
  return true;
}

} // namespace

OutlineFace *outline_open(const std::string &path, std::string &error) {
  auto *f = new OutlineFace;
  if (FT_Init_FreeType(&f->lib)) {
    error = "FreeType cannot start";
    delete f;
    return nullptr;
  }
  if (FT_New_Face(f->lib, path.c_str(), 0, &f->face)) {
    error = "FreeType cannot read " + path;
    FT_Done_FreeType(f->lib);
    delete f;
    return nullptr;
  }
  f->scale = myfont_grid / f->face->units_per_EM;
  return f;
}

void outline_close(OutlineFace *f) {
  if (!f) return;
  // The face goes first, because releasing the library destroys the faces still open in it.
  FT_Done_Face(f->face);
  FT_Done_FreeType(f->lib);
  delete f;
}

void outline_lean(OutlineFace *f) { f->lean = true; }

bool outline_by_name(OutlineFace *f, const std::string &name, FontChar &out) {
  return load(f, FT_Get_Name_Index(f->face, name.c_str()), out, 0);
}

bool outline_by_char(OutlineFace *f, unsigned long unicode, FontChar &out, double lift) {
  return load(f, FT_Get_Char_Index(f->face, unicode), out, lift);
}

unsigned outline_glyph_index(OutlineFace *f, unsigned long unicode) { return FT_Get_Char_Index(f->face, unicode); }

bool outline_by_index(OutlineFace *f, unsigned index, FontChar &out) { return load(f, index, out, 0); }

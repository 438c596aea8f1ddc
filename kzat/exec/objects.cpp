#include "kzat/exec/objects.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>
#include <vector>

#include "kzat/compiler/names.h"
#include "kzat/base/msg.h"
#include "kzat/compiler/record.h"
#include "kzat/exec/arrow.h"
#include "kzat/graphics/graphics.h"
#include "lib/expr/general.h"

namespace {

constexpr size_t names_max = 39;     // a 40th different name is refused
constexpr double join_pi = 3.1415925; // the outline correction's own value of pi

// Attachment codes and shape classes of the justify table that JOIN reads.
constexpr int just_vertical = 0x2000;   // V, VI: keep x, clamp y into the object
constexpr int just_horizontal = 0x3000; // H, HO: keep y, clamp x into the object
constexpr int class_circle = 1;         // CI, C: correct onto the inscribed circle
constexpr int class_box = 5;            // BOX, BO: correct onto the rectangle

// Compass points a JOIN end may name besides the justify words: N is the
// top centre, SW the lower left corner, and so on.
struct Compass {
  const char *name; // after the "."
  int just;         // the justification code it stands for
};
constexpr Compass compass[] = {
    {"N", 0x12}, {"S", 0x10}, {"E", 0x21}, {"W", 0x01},
    {"NE", 0x22}, {"NW", 0x02}, {"SE", 0x20}, {"SW", 0x00},
};

struct Rect {
  double x1 = 1e30, y1 = 1e30, x2 = 1e30, y2 = 1e30; // 1e30 until looked up
};

struct Object {
  std::string name; // upper case
  Rect page;        // normalized, page coordinates
};

struct Objects {
  std::vector<Object> table; // in order of first naming
};
Objects ob;

std::string upper(std::string s) {
  for (char &c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

void normalize(Rect &r) {
  if (r.x1 > r.x2) std::swap(r.x1, r.x2);
  if (r.y1 > r.y2) std::swap(r.y1, r.y2);
}

Object *find(const std::string &name) {
  for (Object &o : ob.table)
    if (o.name == name) return &o;
  return nullptr;
}

// The point of justification j on r; (x, y) comes in as the starting point
// that the vertical and horizontal attachments keep one coordinate of.
void attach(const Rect &r, int j, double &x, double &y) {
  if (j == just_vertical) {
    y = std::clamp(y, r.y1, r.y2);
  } else if (j == just_horizontal) {
    x = std::clamp(x, r.x1, r.x2);
  } else {
    int h = (j >> 4) & 0xF, v = j & 0xF;
    x = r.x1 + h * (r.x2 - r.x1) / 2;
    y = r.y1 + v * (r.y2 - r.y1) / 2;
  }
}

double rad(double deg) { return deg * join_pi / 180; }

// Moves (px, py) towards (qx, qy) onto the outline of r, by the shape class of j.
void correct(const Rect &r, int j, double &px, double &py, double qx, double qy) {
  int shape = (j >> 12) & 0xF;
  if (shape != class_box && shape != class_circle) return;
  double dist = 0, alpha = 0;
  if (px == qx && py == qy) {
    xy_polar(0, 0, &dist, &alpha); // reports the zero-length line; no direction to follow
    return;
  }
  xy_polar(px - qx, py - qy, &dist, &alpha);
  double d;
  if (shape == class_circle) {
    d = (r.x2 - r.x1) / 2;
  } else {
    double w = (r.x2 - r.x1) / 2, t = (r.y2 - r.y1) / 2;
    if (w == 0) return;
    double a = alpha - 180;
    while (a < 0) a += 180;
    while (a > 180) a -= 180;
    double c = std::atan(t / w) * 180 / join_pi;
    if (a >= 90) {
      a -= 90;
      d = t / std::cos(rad(a));
      if (a > 90 - c) d = w / std::sin(rad(a));
    } else {
      d = w / std::cos(rad(a));
      if (a > c) d = t / std::sin(rad(a));
    }
  }
  double ox, oy;
  polar_xy(dist - d, alpha, &ox, &oy);
  px = qx + ox;
  py = qy + oy;
}

// "A.TC" gives the object A and the justification word TC; no "." gives BO.
void split(const std::string &full, std::string &object, std::string &just) {
  size_t dot = full.find('.');
  if (dot == std::string::npos) {
    object = full;
    just = "BO";
  } else {
    object = full.substr(0, dot);
    just = full.substr(dot + 1);
  }
}

int just_of(const std::string &word) {
  for (const Compass &c : compass)
    if (word == c.name) return c.just;
  return just_by_name(word.c_str());
}

struct Pt {
  double x, y;
};

bool same(Pt a, Pt b) { return a.x == b.x && a.y == b.y; }

// Moves p onto the outline of r along the line towards q; towards far when p
// is q already (a leg of no length has no direction), not at all when p is far.
// Along x or y the move is exact, so that a leg stays level or upright.
void correct_towards(const Rect &r, int j, Pt &p, Pt q, Pt far) {
  if (same(p, q)) q = far;
  if (same(p, q)) return;
  int shape = (j >> 12) & 0xF;
  bool level = p.y == q.y, upright = p.x == q.x;
  if ((shape != class_box && shape != class_circle) || !(level || upright)) {
    correct(r, j, p.x, p.y, q.x, q.y);
    return;
  }
  double radius = (r.x2 - r.x1) / 2;
  if (level && shape == class_box) p.x = q.x > p.x ? r.x2 : r.x1;
  else if (level) p.x += q.x > p.x ? radius : -radius;
  else if (shape == class_box) p.y = q.y > p.y ? r.y2 : r.y1;
  else p.y += q.y > p.y ? radius : -radius;
}

// The corners of an elbow from a to b.
std::vector<Pt> elbow_points(int form, Pt a, Pt b) {
  switch (form) {
  case join_hv: return {a, {b.x, a.y}, b};
  case join_vh: return {a, {a.x, b.y}, b};
  case join_hvh: {
    double mx = (a.x + b.x) / 2;
    return {a, {mx, a.y}, {mx, b.y}, b};
  }
  default: {
    double my = (a.y + b.y) / 2;
    return {a, {a.x, my}, {b.x, my}, b};
  }
  }
}

// The polyline through p with arrow heads (mask as arrow_line) and corners
// rounded to radius r, held to half of the shorter leg at each corner so
// that every leg keeps a straight piece for its arrow head to follow.
void elbow_draw(const std::vector<Pt> &p, int heads, double r) {
  size_t n = p.size();
  g_move(p[0].x, p[0].y);
  if (n == 2) {
    arrow_line(p[1].x, p[1].y, heads);
    return;
  }
  for (size_t k = 0; k + 1 < n; k++) r = std::min(r, std::hypot(p[k + 1].x - p[k].x, p[k + 1].y - p[k].y) / 2);
  if (!(r > 0)) {
    arrow_line(p[1].x, p[1].y, heads & arrow_start);
    for (size_t k = 2; k + 1 < n; k++) g_line(p[k].x, p[k].y);
    arrow_line(p[n - 1].x, p[n - 1].y, heads & arrow_end);
    return;
  }
  auto middle = [&](size_t k) { return Pt{(p[k].x + p[k + 1].x) / 2, (p[k].y + p[k + 1].y) / 2}; };
  Pt m = middle(0);
  arrow_line(m.x, m.y, heads & arrow_start);
  for (size_t k = 1; k + 1 < n; k++) {
    m = middle(k);
    g_arcto(p[k].x, p[k].y, m.x, m.y, r);
  }
  arrow_line(p[n - 1].x, p[n - 1].y, heads & arrow_end);
}

} // namespace

void objects_clear() { ob.table.clear(); }

void name_object(const std::string &name, double x1, double y1, double x2, double y2) {
  std::string key = upper(name);
  Object *o = find(key);
  if (!o) {
    if (ob.table.size() >= names_max) {
      msg_printf("Too many names in zat file, reuse them\n");
      return;
    }
    ob.table.push_back(Object{key, Rect{}});
    o = &ob.table.back();
  }
  Rect r;
  g_dev(x1, y1, &r.x1, &r.y1);
  g_dev(x2, y2, &r.x2, &r.y2);
  normalize(r);
  o->page = r;
}

bool name_lookup(const std::string &name, double &x1, double &y1, double &x2, double &y2) {
  // Exact case: a quoted lower-case name does not find what an unquoted word stored.
  const Object *o = find(name);
  if (!o) {
    msg_printf("Name not defined {%s} \n", name.c_str());
    return false;
  }
  Rect r;
  g_undev(o->page.x1, o->page.y1, &r.x1, &r.y1);
  g_undev(o->page.x2, o->page.y2, &r.x2, &r.y2);
  normalize(r);
  x1 = r.x1;
  y1 = r.y1;
  x2 = r.x2;
  y2 = r.y2;
  return true;
}

void join(const std::string &name1, const std::string &name2, int type) {
  std::string n1 = upper(name1), n2 = upper(name2);
  auto swap_ends = [&type] {
    if (type == 1) type = 2;
    else if (type == 2) type = 1;
  };
  // A horizontal or vertical attachment always belongs to the second object.
  if (n1.find(".H") != std::string::npos || n1.find(".V") != std::string::npos) {
    std::swap(n1, n2);
    swap_ends();
  }
  std::string o1, o2, w1, w2;
  split(n1, o1, w1);
  split(n2, o2, w2);
  Rect r1, r2;
  // Both names are looked up, so each missing one is reported.
  bool found1 = name_lookup(o1, r1.x1, r1.y1, r1.x2, r1.y2);
  bool found2 = name_lookup(o2, r2.x1, r2.y1, r2.x2, r2.y2);
  if (!found1 || !found2) return;
  int j1 = just_of(w1), j2 = just_of(w2);

  // When both ends carry .H or .V the first point has nothing to keep a
  // coordinate of: it starts from the centre of its object.
  double p1x = (r1.x1 + r1.x2) / 2, p1y = (r1.y1 + r1.y2) / 2;
  attach(r1, j1, p1x, p1y);
  double p2x = p1x, p2y = p1y;
  attach(r2, j2, p2x, p2y);
  correct(r1, j1, p1x, p1y, p2x, p2y);
  correct(r2, j2, p2x, p2y, p1x, p1y);

  g_move(p1x, p1y);
  swap_ends();
  arrow_line(p2x, p2y, type);
}

void join_elbow(const std::string &name1, const std::string &name2, int form, int heads, double round) {
  std::string o1, o2, w1, w2;
  split(upper(name1), o1, w1);
  split(upper(name2), o2, w2);
  if (o1 == o2) {
    msg_printf("Elbow JOIN of {%s} to itself, nothing drawn \n", o1.c_str());
    return;
  }
  Rect r1, r2;
  bool found1 = name_lookup(o1, r1.x1, r1.y1, r1.x2, r1.y2);
  bool found2 = name_lookup(o2, r2.x1, r2.y1, r2.x2, r2.y2);
  if (!found1 || !found2) return;
  int j1 = just_of(w1), j2 = just_of(w2);
  // Each end starts from its own centre: a V or H end keeps that
  // coordinate and is held inside its object.
  Pt a{(r1.x1 + r1.x2) / 2, (r1.y1 + r1.y2) / 2}, b{(r2.x1 + r2.x2) / 2, (r2.y1 + r2.y2) / 2};
  attach(r1, j1, a.x, a.y);
  attach(r2, j2, b.x, b.y);
  // An end meets its outline along its own leg: the first and the last leg
  // run from the end towards the neighbouring corner.
  std::vector<Pt> p = elbow_points(form, a, b);
  correct_towards(r1, j1, a, p[1], b);
  correct_towards(r2, j2, b, p[p.size() - 2], a);
  p = elbow_points(form, a, b);
  // Objects in line make legs of no length: the line is drawn without them.
  std::vector<Pt> q{p[0]};
  for (size_t k = 1; k < p.size(); k++)
    if (!same(p[k], q.back())) q.push_back(p[k]);
  if (q.size() == 1) q.push_back(p.back());
  elbow_draw(q, heads, round);
}

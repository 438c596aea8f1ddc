// Named objects: rectangles and points a script names (BOX ... NAME, BEGIN BOX
// ... NAME, BEGIN NAME, SAVE) so that MOVE can go back to them and JOIN can
// draw a line between two of them, from outline to outline.
//
// Objects are kept in page coordinates: a name keeps meaning the same place on
// the page however the user coordinates are translated, rotated or scaled
// afterwards. A point is a rectangle whose corners coincide. At most 39 names
// exist; the table lives for the whole run.
//
// name_object(name, x1, y1, x2, y2): stores or replaces the object (name upper-
//   cased, corners in user coordinates).
// name_lookup(name, x1, y1, x2, y2): the object's rectangle in current user
//   coordinates, normalized; false (reported, outputs unchanged) when unknown.
// join(name1, name2, type): draws the join line; names may carry ".just"
//   (attachment point); type 1 "->", 2 "<-", 3 "<->", 4 "-".
//   An end word may also be a compass point: N, S, E, W, NE, NW, SE, SW.
// join_elbow(name1, name2, form, heads, round): the elbow of form join_hv
//   ("-|"), join_vh ("|-"), join_hvh ("-|-") or join_vhv ("|-|") from name1 to
//   name2, each end on its outline where its leg leaves it; heads as
//   arrow_line's mask, corners rounded to radius round (0: sharp). An elbow
//   from an object to itself is reported and not drawn.
// objects_clear(): forgets every name (for tests; a run never clears them).
#pragma once
#include <string>

void name_object(const std::string &name, double x1, double y1, double x2, double y2);
bool name_lookup(const std::string &name, double &x1, double &y1, double &x2, double &y2);
void join(const std::string &name1, const std::string &name2, int type);
void join_elbow(const std::string &name1, const std::string &name2, int form, int heads, double round);
void objects_clear();

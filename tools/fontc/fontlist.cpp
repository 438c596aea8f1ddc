/*
 * Parses recipe lines into Recipe records and formats such records as the font list. Reading stops
 * at the first line it refuses; recipes accepted before that stay in the caller's vector, which is
 * appended to and not cleared. The list keeps the order of the recipes.
 */
#include "tools/fontc/fontlist.h"

#include <array>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

namespace {

// The build function in main.cpp hands a kind it does not test for to the Hershey reader, so a
// misspelt kind has to be stopped by this list.
constexpr std::array<const char *, 8> kinds = {
    "latin1", "otf", "symbol", "texsy", "texmi", "marker", "hershey", "hersheysym",
};

bool known_kind(const std::string &k) {
  for (const char *n : kinds)
    if (k == n) return true;
  return false;
}

} // namespace

std::string fontlist_read(const std::string &path, std::vector<Recipe> &recipes) {
  std::ifstream in(path);
  if (!in) return "cannot read " + path;
  std::string line;
  std::set<int> numbers;
  std::set<std::string> names;
  for (int n = 1; std::getline(in, line); n++) {
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    Recipe r;
    if (!(words >> r.number)) continue; // blank or comment
    std::string where = path + ":" + std::to_string(n) + ": ";
    if (!(words >> r.name >> r.kind >> r.source)) return where + "expected number name kind source";
    // Takes the rest of the line with its inner blanks; if nothing is left, the description stays
    // empty.
    std::getline(words >> std::ws, r.description);
    while (!r.description.empty() && std::isspace(static_cast<unsigned char>(r.description.back())))
      r.description.pop_back();
    // Comes before the duplicate test so that rm and RM clash, as both would name RM.FMT.
    for (char &c : r.name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (r.number < 1 || r.number > 99) return where + "font number outside 1..99";
    if (!known_kind(r.kind)) return where + "unknown kind " + r.kind;
    if (!numbers.insert(r.number).second) return where + "font number used twice";
    if (!names.insert(r.name).second) return where + "font name used twice";
    recipes.push_back(r);
  }
  return "";
}

std::string fontlist_text(const std::vector<Recipe> &recipes) {
  std::string t = "! The fonts of kzat: name, number, metric file, vector file, description.\n";
  t += "! Made by fontc from its recipes; numbers stay as they are.\n";
  for (const Recipe &r : recipes)
    t += r.name + " " + std::to_string(r.number) + " " + r.name + ".FMT " + r.name + ".FVE " +
         r.description + "\n";
  return t;
}

/*
 * Parses a metric file line by line, choosing what to do by the first word of each line. Character
 * lines count only between StartCharMetrics and EndCharMetrics and go to char_line, which splits
 * them at semicolons; other known keys fill the font directly. Unknown keys are skipped. Results
 * are added to the AfmFont passed in, which is not cleared first.
 */
#include "tools/fontc/afm.h"

#include <fstream>
#include <sstream>

namespace {

// One "C ... ; WX ... ; N ... ; B ... ; L ... ;" line.
void char_line(const std::string &line, AfmFont &afm) {
  AfmChar ch;
  std::string name;
  std::istringstream items(line);
  std::string item;
  while (std::getline(items, item, ';')) {
    std::istringstream in(item);
    std::string key;
    in >> key;
    if (key == "C") in >> ch.code;
    else if (key == "CH") { // hexadecimal code: <2A>
      std::string hex;
      in >> hex;
      // <2A> has size 4, so two characters from index 1 give 2A, code 42. The size test keeps an
      // empty string from std::stoi, which would throw.
      if (hex.size() > 2) ch.code = std::stoi(hex.substr(1, hex.size() - 2), nullptr, 16);
    } else if (key == "WX") in >> ch.wx;
    else if (key == "N") in >> name;
    else if (key == "B") in >> ch.box[0] >> ch.box[1] >> ch.box[2] >> ch.box[3];
    else if (key == "L") {
      std::string next, lig;
      in >> next >> lig;
      if (!lig.empty()) ch.ligs[next] = lig;
    }
  }
  if (!name.empty()) afm.chars[name] = ch;
}

} // namespace

std::string afm_read(const std::string &path, AfmFont &afm) {
  std::ifstream in(path);
  if (!in) return "cannot read " + path;
  std::string line;
  bool metrics = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "StartCharMetrics") metrics = true;
    else if (key == "EndCharMetrics") metrics = false;
    else if (metrics && (key == "C" || key == "CH")) char_line(line, afm);
    else if (key == "KPX") {
      AfmKern k;
      words >> k.first >> k.second >> k.amount;
      // A pair with a missing name or unreadable amount leaves the stream failed and is dropped.
      if (words) afm.kerns.push_back(k);
    } else if (key == "FontName") words >> afm.font_name;
    else if (key == "ItalicAngle") words >> afm.italic_angle;
    else if (key == "CapHeight") words >> afm.cap_height;
    else if (key == "IsFixedPitch") {
      std::string v;
      words >> v;
      afm.fixed_pitch = v == "true";
    } else if (key == "FontBBox")
      words >> afm.bbox[0] >> afm.bbox[1] >> afm.bbox[2] >> afm.bbox[3];
  }
  if (afm.chars.empty()) return path + " holds no character metrics";
  return "";
}

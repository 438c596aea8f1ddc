// The recording device: keeps every operation it receives as one line of
// text, so that the graphics core can be tested without parsing plotter
// output. Composite primitives are recorded and then drawn through the
// core's fallbacks like the plotter does (turn that off to see only what the
// core itself sends).
//
// Each entry is the operation's name without "d_" and its arguments, numbers
// as "%.12g", texts in braces, colours in hex: "line 2 1", "set_color 1ff0000",
// "set_line_style {2}", "arc 1 0 90 0 0"; an image as its box, its size in
// pixels and its smooth flag, "image 0 0 10 5 200 100 0".
//
// record_device(): the device table.
// record_log(): the entries so far. record_clear(): forgets them.
// record_set_type(text): the description get_type answers ("RECORD").
// record_set_flatten(on): whether composite primitives use the fallbacks.
#pragma once
#include <string>
#include <vector>

#include "kzat/device/device.h"

const zat_device *record_device();
const std::vector<std::string> &record_log();
void record_clear();
void record_set_type(const std::string &type);
void record_set_flatten(bool on);

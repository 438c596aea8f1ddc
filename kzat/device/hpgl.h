// The HPGL plotter: the first device behind the graphics core.
//
// The plotter draws only straight lines; every curved or composite primitive
// goes back to the core's fallbacks (kzat/graphics/curves.h). HPGL is
// collected in a line buffer and written in pieces of a little over 70
// characters. Page centimetres become plotter units with one scale per axis;
// a page larger than the plotter is shrunk to fit, a smaller one is never
// enlarged. Pens are chosen by colour, dashes by the line style, and a dash
// pattern runs on from one line to the next.
//
// Environment: HPGL_OPEN and HPGL_CLOSE replace the open and close strings
// (a caret and a character c stand for the character c - 64); HPGL_WIDTH and
// HPGL_HEIGHT give the plotter size in cm (38 by 25).
//
// hpgl_device(): the device table.
// hpgl_output_name(script, out): the output file name: out when given, else
//   the script name with the extension of its last path component replaced
//   by ".hp", "out.hp" when it has none.
// hpgl_caret(text): text with caret conversion applied.
// hpgl_pen(color): the pen number 1..6 the colour selects.
// hpgl_pattern(style): the dash pattern text a line style stands for.
// hpgl_reset(): back to the start-up state (no file, pen position unknown).
#pragma once
#include <string>

#include "kzat/device/device.h"

const zat_device *hpgl_device();
std::string hpgl_output_name(const std::string &script, const std::string &out);
std::string hpgl_caret(const std::string &text);
int hpgl_pen(colortyp color);
std::string hpgl_pattern(const char *style);
void hpgl_reset();

// The picture formats people open: PDF, SVG, PNG, EPS and PS, drawn by cairo.
//
// One device behind the graphics core for all five formats. It draws what the
// plotter approximates for real: Bézier curves (and the arc pieces the core
// hands it) as curves, boxes, circles and paths filled with their colour,
// clips as clips, line widths, caps, joins, the plotter's dash patterns,
// colours as RGB, CLEAR as no paint. Text comes from the same vector fonts as
// glyph paths. Page centimetres map to points (PDF, SVG, PS, EPS) or to
// pixels at the run's resolution (PNG); the page is exactly the SIZE, its
// origin at the lower left. A line of width 0 is drawn 0.02 cm wide, the
// finest line the plotter's pens draw, so that it shows in every format.
// Line widths and dash lengths are page centimetres whatever the
// transformation; text heights and every point follow it.
//
// Lines outside a path are collected and stroked together when an attribute
// changes, something is filled, a clip begins or ends, or the page closes; a
// line that starts where the last one ended continues it, as the plotter's
// pen does, so arcs drawn in pieces stroke as one curve.
//
// cairodev_device(format): the device table drawing in format (one of
//   cairodev_formats); nullptr for any other name.
// cairodev_reset(): back to the start-up state (nothing open).
#pragma once
#include <array>
#include <string_view>

#include "kzat/device/device.h"

// The formats, each the extension of its files (without the dot).
constexpr std::array<std::string_view, 5> cairodev_formats = {"pdf", "svg", "png", "eps", "ps"};

const zat_device *cairodev_device(std::string_view format);
void cairodev_reset();

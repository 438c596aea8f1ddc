// The picture devices as a loadable module.
//
// cairo, poppler and Ghostscript bring some eighty shared libraries; loading
// them costs every run several times what the whole plotter run costs. So the
// picture devices (kzat/device/cairo.h) are built into a module of their own,
// zatcairo.so beside the kzat executable, and kzat opens it only when a
// picture format is chosen: a plotter run never loads it. The module reaches
// the graphics core, the fonts and the settings through kzat's own exported
// symbols, so there is one core, one font store and one set of settings.
//
// The module exports one C symbol, zat_picture_devices, the record below.
// A program linked with the picture devices themselves (the unit tests) has
// that symbol already and loads nothing.
//
// pictures_device(format): the device table for format (one of
//   cairodev_formats, lower case), loading the module on first use. A module
//   that cannot be loaded or is not ours ends the run with a message naming
//   the file and the reason.
#pragma once
#include <string_view>

#include "kzat/device/device.h"

// Raised whenever zat_device or this record changes layout, so that a module
// from another build is refused rather than called through the wrong slots.
constexpr int pictures_abi = 1;

struct zat_picture_set {
  int abi;                                         // pictures_abi of the build that made the module
  const zat_device *(*device)(const char *format); // the table drawing format, nullptr for none
};

constexpr const char *pictures_module = "zatcairo.so";        // the module's file, in kzat's root folder
constexpr const char *pictures_eps_module = "zateps.so";       // the EPS module it opens (epsdraw.h), beside it
constexpr const char *pictures_symbol = "zat_picture_devices"; // its one exported symbol

extern "C" const zat_picture_set *zat_picture_devices();

const zat_device *pictures_device(std::string_view format);

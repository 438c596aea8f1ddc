// Inclusion of an encapsulated PostScript picture (POSTSCRIPT command).
//
// g_postscript(file, w, h): on a device whose description contains "PS" the
//   file is copied to the device, scaled so that its bounding box is w wide,
//   its lower-left corner at the current point, between a prologue that
//   disarms page operators and an epilogue that restores the device's state.
//   Any other device (the plotter) gets the outline of the w by h box instead.
//   A file that cannot be opened, or has no usable "%%BoundingBox:", is
//   reported and nothing is included.
#pragma once

void g_postscript(const char *file, double width, double height);

// Inclusion of an encapsulated PostScript picture (POSTSCRIPT command).
//
// g_postscript(file, w, h): includes the file in a w wide box at the current
//   point through the device's postscript slot.
// g_flat_postscript(file, w, h): the core's way, for the plotter: on a device whose description contains "PS" the
//   file is copied to the device, scaled so that its bounding box is w wide,
//   its lower-left corner at the current point, between a prologue that
//   disarms page operators and an epilogue that restores the device's state.
//   Any other device (the plotter) gets the outline of the w by h box instead.
//   A file that cannot be opened, or has no usable "%%BoundingBox:", is
//   reported and nothing is included.
#pragma once

// g_eps_box(file, box): reads the last "%%BoundingBox:" of file into box
//   (llx, lly, urx, ury, in points); false after the message when the file
//   cannot be opened or the box is empty.
void g_postscript(const char *file, double width, double height);
void g_flat_postscript(const char *file, double width, double height);
bool g_eps_box(const char *file, double box[4]);

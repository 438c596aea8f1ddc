// Drawing markers: a character of a font or a user subroutine, at the
// current point. The tables the markers come from are kept by the marker
// module; this one draws them.
//
// g_marker(n, size, value): n from 1 is a font marker, drawn at size × its
//   scale and offset by its dx, dy (in marker heights); a marker defined
//   without an offset is centred on its glyph's box at first use. n from -1
//   down is the subroutine marker at position -n - 1, called with size and
//   value. The current point and the text height are the same afterwards.
//   Unknown numbers and undefined subroutines are reported; nothing is drawn.
#pragma once

void g_marker(int n, double size, double value);

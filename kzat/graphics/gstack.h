// The state stack: GSAVE and GRESTORE, and every block that changes the
// coordinate system (BEGIN SCALE, ROTATE, TRANSLATE, ORIGIN) around its body.
//
// g_gsave(): pushes a copy of the whole graphics record; a 99th nested save
//   is reported and refused.
// g_grestore(): ends the polyline, pops the last copy back (the matrix through
//   g_set_matrix, so the bounds follow) and re-sends the pen attributes to
//   the device; with nothing saved it is reported and changes nothing.
// g_gstack_depth(): the number of saved copies.
// g_gstack_reset(): forgets every saved copy.
#pragma once

void g_gsave();
void g_grestore();
int g_gstack_depth();
void g_gstack_reset();

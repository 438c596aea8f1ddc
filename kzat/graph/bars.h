// Bars, fills and error bars of a graph: the FILL and BAR commands and the
// ERR / HERR options of data sets, drawn from the graph_state by graph_draw.
// All three map data through map_x / map_y, honour each data set's own range
// and set the graph's lines-drawn flag when they draw anything. A fault stops
// the element (or the rest of its kind, as the messages tell) and leaves the
// graphics state, path mode, clipping and the graph range as they were.
#pragma once

// Every FILL of the graph, in order (before the bars and curves), up to the
// first one whose data sets were not named right: the outline of the area clipped to the
// fill's limits within the graph range, filled in the fill's colour.
void fills_draw();
// Every BAR command of the graph, in order: the groups of one x value side by
// side, centred on it, each bar cut at the graph range.
void bars_draw();
// The vertical and horizontal error bars of every data set (after the curves),
// in the data set's colour and line width, with caps across their ends.
void errbars_draw();

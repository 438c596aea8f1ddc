// Bars, fills and error bars of a graph: the FILL and BAR commands and the
// ERR / HERR options of data sets, drawn from the graph_state by graph_draw.
#pragma once

// Every FILL of the graph, in order (before the bars and curves).
void fills_draw();
// Every BAR command of the graph, in order.
void bars_draw();
// The vertical and horizontal error bars of every data set (after the curves).
void errbars_draw();

// One run's state, back to what a new process starts with: what a run leaves
// in every module (variables, subroutines, named objects, graph data, the
// typesetter's and the fonts' tables, the plotter's pen, the graphics state,
// the loaded script and program, the messages' counts, the abort flag and the
// exit status). The settings start-up read from the command line stay.
// Whoever runs a script more than once in a process calls it before each run:
// the watch loop and the fuzz targets.
//
// zat_reset_run(): the reset; harmless before a first run.
#pragma once

void zat_reset_run();

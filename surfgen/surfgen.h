// The grid generator: a console dialogue that tabulates z = f(x, y) over a
// rectangular grid into a data file (base name + ".z", one grid row per line)
// and writes a command file (base name + ".let") holding every answer, so that
// "surfgen name.let" remakes the same grid without questions.
//
// Answers come from standard input or from the command file named on the
// command line; the prompts are printed in both cases. End of input at a
// question, a file that cannot be opened and a range that gives no grid end
// the program with a message and exit status 1.
#pragma once
#include <istream>
#include <string>

// Runs the program with its command line; returns the exit status.
int surfgen_main(int argc, char **argv);

// Reads answers from in from now on (standard input when null).
void surfgen_input(std::istream *in);

// The next answer, without its newline and cut at its first "!" (the rest is
// a comment). End of input ends the program with "ERROR, End of input file"
// and exit status 1.
std::string get_line();

// Splits text at commas, blanks, colons, newlines and tabs into at most three
// fields: min (default 0), max (default 30) and step (default (max - min) / 30).
void get_range(const std::string &text, double &min, double &max, double &step);

// Removes every blank and tab.
void stripblank(std::string &text);

// The number of grid lines from min to max in steps of step: trunc((max - min)
// / step + 1). Returns -1 when the step is 0, leads away from max, or gives
// more lines than an int holds.
long surfgen_count(double min, double max, double step);

// The library's fatal path here: prints "Aborting message" and ends with status 1.
[[noreturn]] void zat_abort(const char *message);

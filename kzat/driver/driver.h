// The compile-and-run driver: the compile pass turns every source line into a
// statement record and stores it in the program (program.h); after the abort
// question the run pass hands the stored records in order to the executor,
// which may move the line counter for blocks, loops and conditionals.
//
// compile_run(): both passes over the loaded script, then g_close; the program
//   is cleared at the start and the end.
// driver_set_asking(ask): false, and the question after compiling is not
//   asked: a script with errors is not run, as when no answer comes.
// compile_check(): the compile pass alone, with its end-of-script check: every
//   compile-time message, no run and no picture (exit status 1 after any).
// next_line(lineno): the next source line (include files first), false at the end;
//   lineno receives the script line number of a text-buffer line.
// include_open(name): pushes an include file; reports when it cannot be opened.
// run_bigfile(name): reads, compiles and runs a file one line at a time; its
//   lines are not stored.
#pragma once
#include <string>

void compile_run();
void compile_check();
void driver_set_asking(bool ask);
bool next_line(std::string &line, int &lineno);
void include_open(const char *name);
void run_bigfile(const char *name);

// The compile-and-run driver: the compile pass turns every source line into a
// statement record stored in gpcode/gplen; after the abort question the run
// pass hands the records in order to the executor, which may move the line
// counter for blocks, loops and conditionals.
//
// compile_run(): both passes over the loaded script, then g_close.
// next_line(lineno): the next source line (include files first), false at the end;
//   lineno receives the script line number of a text-buffer line.
// grow_lines(n, capacity): larger line tables, capacity := n + 1.
// include_open(name): pushes an include file; reports when it cannot be opened.
// run_bigfile(name): reads, compiles and runs a file one line at a time.
// stored_lines(): the number of stored records.
// stored_line_utf8(line): whether stored record line comes from a UTF-8 file.
#pragma once
#include <cstdint>
#include <string>

extern int32_t **gpcode; // stored records, indexed from 1
extern int32_t *gplen;   // their lengths in words

void compile_run();
bool next_line(std::string &line, int &lineno);
void grow_lines(int n, int &capacity);
void include_open(const char *name);
void run_bigfile(const char *name);
int stored_lines();
bool stored_line_utf8(int line);

// The statement compiler: one tokenized script line to one statement record
// (layout in record.h). Arguments are compiled with the expression compiler,
// option names are resolved from the name tables; subroutine headers, marker
// definitions and include files take effect at compile time. Lines inside a
// raw-text block (BEGIN TEXT, GRAPH, an axis, KEY or TABLE up to the matching
// END) are stored as text for their block runners. Problems are reported with
// msg_printf and compiling goes on: a faulty line still gets a record.
//
// compile_line(stored, source, tok, rec): compiles the words tok[1..] of the
//   line (token_words in the statement set; source is the line's text) for
//   stored line `stored`, appending to rec, which ends up holding at least one
//   word (0 for an empty line). Sets msg_line.
// IF, FOR, SUB and BEGIN are paired with their ends while compiling: an end
// that closes nothing ("NEXT without FOR") is reported at its line, and a
// construct with no end ("FOR at line 3 has no NEXT") at the line that opened
// it, once an outer end closes it or at the end of the script.
// compile_eof_check(): reports the constructs and the block left open at the
//   end of the script and leaves the compiler ready for a new script.
// compile_set_checks(on): whether the pairing is done; returns the setting it
//   replaces. Off for a big file, whose lines run one by one and pair nothing.
// compile_reset(): a new script starts: the constructs and the block a run
//   left open (one the abort key or the fatal path ended) are forgotten
//   unreported, and the pairing is on.
// markers_reset(): the built-in markers only, before a new script.
// compile_listing(): readable listing of the record compile_line made last;
//   empty unless debug bit 8 is set or compile_keep_listing(true) asked for it.
// compile_set_include(fn): INCLUDE hands its file name to fn, the driver's
//   include reader (installed at start-up, so the compiler does not reach up
//   into the driver); without one INCLUDE opens nothing.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

void compile_line(int stored, const char *source, const std::vector<std::string> &tok, std::vector<int32_t> &rec);
void compile_eof_check();
bool compile_set_checks(bool on);
void compile_reset();
void markers_reset();
const std::string &compile_listing();
void compile_keep_listing(bool on);
void compile_set_include(void (*fn)(const char *name));

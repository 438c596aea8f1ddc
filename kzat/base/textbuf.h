// The source text buffer: the script, read once, one text per line from 1.
// The compile pass reads from it, messages echo from it, the trace shows it.
//
// textbuf_expand(n): room for n lines (shows "EXPANDING MEMORY").
// textbuf_load(name): reads the script; a missing or empty script becomes the
//   two-line default script "size 24 18" and an empty line. Returns false when
//   the named file could not be read.
// textbuf_line(k): line k; "[EOB]" just after the last line, "" beyond.
// textbuf_count() / textbuf_capacity(): lines stored / slots.
// textbuf_name() / textbuf_set_name(): the current file name.
// textbuf_clear(): forgets every line and the capacity.
// textbuf_utf8(): whether the script loaded last is valid UTF-8 as a whole
//   (its texts are then drawn as UTF-8, else as Latin-1).
#pragma once
#include <string>

void textbuf_expand(int n);
bool textbuf_load(const std::string &name);
std::string textbuf_line(int k);
int textbuf_count();
int textbuf_capacity();
const std::string &textbuf_name();
void textbuf_set_name(const std::string &name);
void textbuf_clear();
bool textbuf_utf8();

// The variable store: every named value of the language.
//
// Names are bound to indexes at compile time; at run time values are read and
// written by index only. Globals have indexes 0 .. 199 and live for the whole
// run; locals have indexes 200 .. 399 and live in local frames, stacked so that
// each subroutine call (and each graph LET) gets fresh values while the local
// names stay as compiled. A name ending in "$" is a string variable (type 2),
// any other a numeric one (type 1). A local hides a global of the same name.
// Messages go through the program's message routine; nothing here stops.
#pragma once
#include <string>
#include <vector>

constexpr int var_local_base = 200;  // index of local number 0
constexpr int var_index_max = 400;   // indexes above this are rejected by the check

// Index of name (locals first, then globals) and its type; -1 (type untouched) when absent.
int var_find(const char *name, int *type);
// Creates name as a local (local mode on) or a global, typed by its last
// character; no search is made. Returns the new index (-1 when the table is full).
int var_add(const char *name, int *type);
// var_find, then var_add when absent.
int var_findadd(const char *name, int *type);
// Numeric and string access by index (checked by var_check first).
void var_set(int index, double value);
double var_get(int index);
void var_setstr(int index, const char *text);
// Copies the string value into buf; an unset global gives "" with a message,
// an unset local leaves buf as it was with a message.
void var_getstr(int index, std::string &buf);
// Replaces an index outside 0 .. 400 by 1, and a local index without a frame by 0 (with messages).
void var_check(int *index);
// Pushes a fresh local frame / pops the current one (releasing its values).
void var_alloc_local();
void var_free_local();
// Number of local frames pushed (0: none).
int var_frame_depth();
// Local mode on with an empty local name set / off; forget the local or global names.
void var_set_local();
void var_set_global();
void var_clear_local();
void var_clear_global();
int var_nlocal();
// Locals named D<n> with 0 < n < 100 (the data sets a LET formula uses), in local order.
struct VarDataset {
  int index; // the local's index
  int n;     // the data set number
};
std::vector<VarDataset> var_find_dn();
// For every one-letter name A .. Z: idx[letter - 'A'] := its index (locals
// first, so a global overrides a local). Returns the highest position stored, 0 when none.
int var_find_az(int idx[26]);
// 1 when name ends in "$"; valid_var accepts every name.
int str_var(const char *name);
int valid_var(const char *name);
// Frees every name, value and frame: the state of a fresh program.
void var_reset();

// User subroutines: the table of SUB definitions and the call mechanics.
//
// A definition (SUB name params ... END SUB) is made at compile time; its number
// is its table position from 1, and the expression compiler encodes a call as
// code 200 + number. Parameter i is local variable 199 + i. A call binds the
// arguments from the caller's value stack to a fresh local frame, runs the body
// lines through the program's executor hook and pushes the return value (the
// last RETURN run) as the call's result. Calls may nest and recurse, each with
// its own frame; runaway recursion ends at the frame limit with a message.
#pragma once
#include <string>

// The caller's value stack: entries 1 .. *count of num (numbers, or the cell
// bytes of a 32-bit value) and str (strings, parallel). Elements 0 .. capacity
// must exist; the call pops its arguments and pushes its result, so a marker
// drawing with two arguments passes arrays of at least 3 with capacity 2 or more.
struct SubStack {
  double *num;      // number cells, entry i at num[i]
  std::string *str; // string values, parallel to num
  int *count;       // entries in use
  int capacity;     // highest entry that may be used
};

// Starts a definition: older entries of that name are renamed "^"; returns the new number.
int sub_def(const char *name);
// Appends a parameter to subroutine n and creates it as a variable; returns its type.
int sub_param(int n, const char *name);
// Records / returns the script lines of the SUB and END SUB lines.
void sub_set_startend(int n, int start, int end);
void sub_get_startend(int n, int *start, int *end);
// Number of the first subroutine named name (0 when none), its result type and parameter count.
int sub_find(const char *name, int *typ, int *np);
// Type of parameter i (from 1) of subroutine n; 0 when there is no such parameter.
int sub_param_type(int n, int i);
// Name of subroutine n ("" when there is none).
std::string sub_name(int n);
// Calls subroutine n with its arguments on top of stack; leaves the result there.
void sub_call(int n, SubStack stack);
// The RETURN statement: records the value the running call will yield.
void sub_set_return(double value);
// Forgets every definition.
void sub_clear();

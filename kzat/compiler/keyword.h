// The two keyword tables of kzat and their lookups: the command verbs (made
// from the verb list, verbs.h), which turn the first word of a script line
// into the code that heads its statement record (record.h) and name a command
// in the executor's messages, and the text primitives, which turn a backslash
// command of the text markup into its primitive code. Both tables are sorted in byte order and searched exactly:
// script words arrive upper-cased, text primitives are written in lower case.
#pragma once
#include <cstdint>

struct KeywordEntry {
  const char *name; // zero-terminated, tables sorted by plain byte comparison
  int16_t code;     // command or primitive code; several names may share one
};

// Index of the entry named name among table[0 .. n-1] (binary search), -1 when none.
int keyword_search(const char *name, const KeywordEntry *table, int n);
// Command code of the verb named word, 0 when it is no verb.
int verb_lookup(const char *word);
// The text primitives in the order of their codes, from which both the
// enum and the lookup table are made; "^" and "_" are further names of sup
// and sub.
#define TEX_PRIMITIVES(X)                                                               \
  X(parskip, 1)   X(char, 2)      X(def, 3)       X(defbegin, 4)   X(delcode, 5)       \
  X(delimiter, 6) X(frac, 7)      X(left, 8)      X(lineskip, 9)   X(mathchar, 10)     \
  X(mathchardef, 11) X(mathcode, 12) X(movexy, 13) X(nolimits, 14) X(overbrace, 15)    \
  X(overline, 16) X(right, 17)    X(setfont, 18)  X(sethei, 19)    X(sfont, 20)        \
  X(ssfont, 21)   X(sub, 22)      X(sup, 23)      X(tfont, 24)     X(underbrace, 25)   \
  X(underline, 26) X(presave, 27) X(chardef, 28)  X(newline, 29)   X(hfill, 30)        \
  X(setstretch, 31) X(linegap, 32) X(rule, 33)    X(setshape, 34)  \
  X(minus, 35)    X(accent, 36)

enum TexPrim : int16_t {
  prim_none = 0,
#define TEX_PRIM_ENUM(name, code) prim_##name = code,
  TEX_PRIMITIVES(TEX_PRIM_ENUM)
#undef TEX_PRIM_ENUM
};

// Primitive code of the text primitive named name, prim_none when there is none.
TexPrim text_primitive_lookup(const char *name);
// Name of the first verb in table order with that code ("ROT" for 38),
// "Keyword not found" when no verb has it. The text lives as long as the program.
const char *verb_name(int code);

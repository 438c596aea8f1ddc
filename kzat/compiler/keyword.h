// The two keyword tables of kzat and their lookups: the command verbs, which
// turn the first word of a script line into the code that heads its statement
// record (record.h) and name a command in the executor's messages, and the
// text primitives, which turn a backslash command of the text markup into its
// primitive code. Both tables are sorted in byte order and searched exactly:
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
// Primitive code of the text primitive named name, 0 when there is none.
int text_primitive_lookup(const char *name);
// Name of the first verb in table order with that code ("ROT" for 38),
// "Keyword not found" when no verb has it. The text lives as long as the program.
const char *verb_name(int code);

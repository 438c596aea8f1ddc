// The tokenizer: cuts one line into words.
//
// Two callers, two separator sets: statement mode (token_space) cuts a script
// line at blanks only, so every argument expression stays one word; expression
// mode (token_norm) cuts at every operator, bracket and comma as well, so the
// expression compiler sees numbers, names and single operator characters. A
// third set (token_equal) is the expression set without "-". Everything outside
// double quotes is upper-cased; quoted text keeps its case and its quotes; "!"
// outside quotes starts a comment. More than 280 tokens on a line draw a
// warning for each further token, through the program's message routine.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// Builds the three separator tables and selects the expression set.
void token_init();
// Select the expression set, the statement set, or the expression set without "-".
void token_norm();
void token_space();
void token_equal();
// Cuts lin into tok[1..*ntok]; the texts go one after another into outbuff,
// each with a zero byte. outbuff must hold 2 * strlen(lin) + 2 bytes and tok
// strlen(lin) + 1 slots (every character a token at worst). Tabs between
// tokens in lin are overwritten by blanks; slots after *ntok are untouched.
void token(char *lin, char **tok, int *ntok, char *outbuff);
// The data mode: how a data-file line is cut into fields. blank is the
// classic rule (blank, comma, "=", tab and newline all part fields, a run of
// them parts once); the other three are CSV's (one separator character, each
// one ending a field, so two in a row leave an empty field between them).
enum class token_sep : char { blank, comma, semicolon, tab };
// The one data splitter: the fields of line as views of it. blank: a word
// starting with a double quote, "!" or ";" ends the line. The CSV kinds: blanks
// round a field are not part of it; a field in double quotes runs to its
// closing quote ("" is a quote inside) and keeps its quotes; a field starting
// with "!" (or ";" when that is not the separator) ends the line; a line of
// blanks has no fields. A NUL byte ends the line as it ends a C text.
void token_fields(std::string_view line, token_sep sep, std::vector<std::string_view> &fields);
// The blank rule a character at a time, for a reader that converts fields as
// it cuts them (token_fields is the rule whole): what c is between and in words.
enum class token_blank : unsigned char { word, parts, ends };
token_blank token_blank_class(char c);
// A word starting with c ends the line (a comment) in the blank rule.
inline bool token_blank_stops(char c) { return c == '"' || c == '!' || c == ';'; }
// A field as its text: the quotes of a quoted field removed, "" made one quote.
std::string token_field_text(std::string_view field);
// kzat's data-file splitter: token_fields' blank rule, the words up-cased.
// Same buffer sizes as token.
void token_data(const char *line, char **tok, int *ntok, char *outbuff);
// The one way to cut a whole line: the buffers are sized from the line (every
// character a token at worst), so a line of any length is cut whole. words[0]
// is empty; words[1 .. size - 1] are the tokens token() gives with the
// separator set in force, token_data_words those of token_data.
std::vector<std::string> token_words(const std::string &line);
std::vector<std::string> token_data_words(const std::string &line);
// The number test of the expression compiler: every character of word a
// digit, "." or "E" (upper case; words are upper-cased). It lets through
// words that are no number at all, which token_lookalike catches.
bool token_isnumber(const std::string &word);
// How many characters at the start of word make one decimal number (digits
// with at most one ".", then an E, a sign and digits); 0 when it starts with
// none. Upper or lower case E.
size_t token_number_length(const std::string &word);
// Whether word looks like a number but is not one whole number: it starts
// with a digit or "." (after a sign, if any) and leaves characters over:
// 1.2.3, 1O, 2..5, 1E, 4Q, 0X, -1.2.3, and "." alone. Every place that takes
// a number word reports these; the word is still read as before.
bool token_lookalike(const std::string &word);
// First character of text that is neither blank nor tab (or the text end).
char *find_non_space(char *text);
// Last character of the token that begins at start (start - 1 for an empty token).
char *find_term(char *start);

#include "lib/expr/token.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

#include "lib/expr/general.h"

namespace {

using SeparatorTable = std::array<unsigned char, 256>;

constexpr char expression_separators[] = " \t,-+*)(<>=/!^@";
constexpr char statement_separators[] = " \t!";
constexpr char equal_separators[] = " \t,+*)(<>=/!^@";
constexpr int token_warn = 280; // tokens beyond this draw the warning

struct TokenState {
  SeparatorTable term_table1{}; // expression set
  SeparatorTable term_table2{}; // statement set
  SeparatorTable term_table3{}; // expression set without "-"
  const SeparatorTable *term_table = nullptr; // the set in force
  bool table_loaded = false;    // the three tables are built
  bool in_quote = false;        // inside double quotes while copying a token
};
TokenState ts;

// Code 0 is a separator in every table because the text end ends a token.
void build(SeparatorTable &t, const char *chars) {
  t.fill(0);
  t[0] = 1;
  for (const char *c = chars; *c; c++) t[static_cast<unsigned char>(*c)] = 1;
}

void ensure_tables() {
  if (!ts.table_loaded) token_init();
}

bool is_separator(char c) { return (*ts.term_table)[static_cast<unsigned char>(c)] != 0; }

void subscript() { general_msg("Subscript out of range in tokenizer (use shorter lines) \n"); }

// The buffers cut_words hands a cutter, kept from one call to the next: a
// script of a million lines would otherwise allocate them a million times.
struct CutBuffers {
  std::vector<char> lin;    // the line, zero-terminated
  std::vector<char> text;   // where the cutter writes the words
  std::vector<char *> tok;  // the words' starts
};
CutBuffers cb;

// Runs a cutter (token or token_data) over a copy of line with buffers of the
// size token.h asks for, zero-filled as new ones would be.
template <class Cutter> std::vector<std::string> cut_words(const std::string &line, Cutter cut) {
  cb.lin.assign(line.begin(), line.end());
  cb.lin.push_back('\0');
  cb.text.assign(2 * line.size() + 2, '\0');
  cb.tok.assign(line.size() + 2, nullptr);
  std::vector<char *> &tok = cb.tok;
  int n = 0;
  cut(cb.lin.data(), tok.data(), &n, cb.text.data());
  std::vector<std::string> words;
  words.reserve(static_cast<size_t>(n) + 1);
  words.emplace_back();
  for (int i = 1; i <= n; i++) words.emplace_back(tok[static_cast<size_t>(i)]);
  return words;
}

} // namespace

void token_init() {
  build(ts.term_table1, expression_separators);
  build(ts.term_table2, statement_separators);
  build(ts.term_table3, equal_separators);
  ts.table_loaded = true;
  ts.term_table = &ts.term_table1;
}

void token_norm() {
  ensure_tables();
  ts.term_table = &ts.term_table1;
}

void token_space() {
  ensure_tables();
  ts.term_table = &ts.term_table2;
}

void token_equal() {
  ensure_tables();
  ts.term_table = &ts.term_table3;
}

char *find_non_space(char *text) {
  while (*text == ' ' || *text == '\t') text++;
  return text;
}

char *find_term(char *start) {
  ensure_tables();
  char *p = start;
  while (*p) {
    if (*p == '"') {
      p++;
      while (*p && *p != '"') p++;
      if (!*p) break;
    }
    if (is_separator(*p)) break;
    p++;
  }
  if (p > start) return p - 1;
  if (*start == ' ' || *start == '\t' || *start == '\0') return start - 1;
  return start;
}

void token(char *lin, char **tok, int *ntok, char *outbuff) {
  *ntok = 0;
  ts.in_quote = false;
  ensure_tables();
  char *p = find_non_space(lin);
  while (*p) {
    if (*p == ' ' || *p == '\t') {
      *p = ' ';
      p = find_non_space(p + 1);
      continue;
    }
    if (*p == '!') break;
    char *e = find_term(p);
    long length = e - p + 1;
    if (length <= 0) break;
    tok[++*ntok] = outbuff;
    for (long i = 0; i < length; i++) {
      char c = p[i];
      if (c == '"') ts.in_quote = !ts.in_quote;
      else if (!ts.in_quote) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      *outbuff++ = c;
    }
    ts.in_quote = false;
    *outbuff++ = '\0';
    p = e + 1;
    if (*ntok > token_warn) subscript();
  }
  if (*ntok > 0) {
    if (tok[*ntok][0] == '\n') --*ntok;
    if (*ntok > 0 && std::strcmp(tok[*ntok], " ") == 0) --*ntok;
    if (*ntok > 0) {
      char *last = tok[*ntok];
      size_t n = std::strlen(last);
      if (n > 0 && last[n - 1] == '\n') last[n - 1] = '\0';
    }
  }
}

namespace {
// The blank rule's characters, a table: data files are cut a line at a time.
constexpr std::array<token_blank, 256> blank_classes = [] {
  std::array<token_blank, 256> t{};
  for (char c : {' ', ',', '=', '\t', '\n'}) t[static_cast<unsigned char>(c)] = token_blank::parts;
  t[0] = token_blank::ends; // a NUL ends the line as it ends a C text
  return t;
}();
} // namespace

token_blank token_blank_class(char c) { return blank_classes[static_cast<unsigned char>(c)]; }

void token_fields(std::string_view line, token_sep sep, std::vector<std::string_view> &fields) {
  fields.clear();
  size_t k = 0;
  if (sep == token_sep::blank) {
    const char *p = line.data();
    size_t n = line.size();
    for (;;) {
      while (k < n && token_blank_class(p[k]) == token_blank::parts) k++;
      if (k == n || p[k] == '\0' || token_blank_stops(p[k])) return;
      size_t s = k;
      while (k < n && token_blank_class(p[k]) == token_blank::word) k++;
      fields.push_back(line.substr(s, k - s));
    }
  }
  size_t n = std::min(line.find('\0'), line.size());
  const char cut = sep == token_sep::comma ? ',' : sep == token_sep::semicolon ? ';' : '\t';
  auto blank = [&](char c) { return c == ' ' || c == '\n' || (c == '\t' && cut != '\t'); };
  size_t first = k;
  while (first < n && blank(line[first])) first++;
  if (first == n) return;
  for (;;) {
    while (k < n && blank(line[k])) k++;
    if (k < n && (line[k] == '!' || (line[k] == ';' && cut != ';'))) return;
    size_t s = k, e = k;
    if (k < n && line[k] == '"') {
      // "" inside is a quote, not the end; an unclosed quote runs to the line end.
      k++;
      while (k < n && !(line[k] == '"' && (k + 1 >= n || line[k + 1] != '"'))) k += line[k] == '"' ? 2 : 1;
      k = std::min(k + 1, n);
      e = k;
      while (k < n && line[k] != cut) k++;
    } else {
      // A "!" (or ";") after a blank starts a comment inside a field too.
      while (k < n && line[k] != cut &&
             !(k > s && (line[k] == '!' || (line[k] == ';' && cut != ';')) && blank(line[k - 1])))
        k++;
      e = k;
      while (e > s && blank(line[e - 1])) e--;
      if (k < n && line[k] != cut) {
        fields.push_back(line.substr(s, e - s));
        return;
      }
    }
    fields.push_back(line.substr(s, e - s));
    if (k >= n) return;
    k++; // past the separator: a field follows, even an empty one at the end
  }
}

std::string token_field_text(std::string_view field) {
  if (field.empty() || field[0] != '"') return std::string(field);
  std::string out;
  for (size_t k = 1; k < field.size(); k++) {
    if (field[k] == '"') {
      if (k + 1 < field.size() && field[k + 1] == '"') k++;
      else break;
    }
    out += field[k];
  }
  return out;
}

void token_data(const char *line, char **tok, int *ntok, char *outbuff) {
  *ntok = 0;
  std::vector<std::string_view> fields;
  token_fields(line, token_sep::blank, fields);
  for (std::string_view f : fields) {
    tok[++*ntok] = outbuff;
    for (char c : f) *outbuff++ = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    *outbuff++ = '\0';
  }
}

std::vector<std::string> token_words(const std::string &line) { return cut_words(line, token); }

std::vector<std::string> token_data_words(const std::string &line) {
  return cut_words(line, [](char *lin, char **tok, int *ntok, char *out) { token_data(lin, tok, ntok, out); });
}

bool token_isnumber(const std::string &word) {
  for (char c : word)
    if (!((c >= '0' && c <= '9') || c == '.' || c == 'E')) return false;
  return true;
}

size_t token_number_length(const std::string &word) {
  auto digits = [&](size_t i) {
    while (i < word.size() && word[i] >= '0' && word[i] <= '9') i++;
    return i;
  };
  size_t i = digits(0);
  bool mantissa = i > 0;
  if (i < word.size() && word[i] == '.') {
    size_t j = digits(i + 1);
    mantissa = mantissa || j > i + 1;
    i = j;
  }
  if (!mantissa) return 0;
  // An exponent counts only with its digits: "1E" is the number 1 and an E.
  if (i < word.size() && (word[i] == 'E' || word[i] == 'e')) {
    size_t j = i + 1;
    if (j < word.size() && (word[j] == '-' || word[j] == '+')) j++;
    size_t k = digits(j);
    if (k > j) i = k;
  }
  return i;
}

bool token_lookalike(const std::string &word_in) {
  // A plain number word may carry its sign: -1.2.3 is as wrong as 1.2.3.
  std::string word = word_in.substr(!word_in.empty() && (word_in[0] == '-' || word_in[0] == '+') ? 1 : 0);
  if (word.empty()) return false;
  // E alone or EE is a name; a word that starts with a digit or "." is meant
  // as a number.
  if (!((word[0] >= '0' && word[0] <= '9') || word[0] == '.')) return false;
  return token_number_length(word) != word.size();
}

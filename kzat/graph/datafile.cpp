#include "kzat/graph/datafile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cmath>
#include <cstring>

#include <sys/stat.h>

#include "kzat/base/msg.h"
#include "lib/expr/caltime.h"
#include "lib/platform/decimal.h"
#include "lib/platform/files.h"

namespace {

bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); k++)
    if (std::toupper(static_cast<unsigned char>(a[k])) != std::toupper(static_cast<unsigned char>(b[k]))) return false;
  return true;
}

bool missing_mark(std::string_view f) {
  return f.empty() || f == "*" || f == "-" || same_letters(f, "NA") || same_letters(f, "NAN");
}

// Only the decimal form is a number: "inf", "0x10" and "1.2.3" are not. A
// value beyond a double's range is infinite (or a tiny number), as strtod has it.
inline bool decimal(std::string_view w, double &v) {
  size_t from = !w.empty() && w[0] == '+' ? 1 : 0;
  if (from == w.size()) return false;
  char c = w[from] == '-' && from + 1 < w.size() ? w[from + 1] : w[from];
  if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.') return false;
  const char *end = w.data() + w.size();
  if (decimal_exact(w.data() + from, end, v) == end) return true;
  auto [ptr, ec] = std::from_chars(w.data() + from, end, v);
  if (ptr != end) return false;
  if (ec == std::errc::result_out_of_range) v = std::strtod(std::string(w.substr(from)).c_str(), nullptr);
  return ec == std::errc() || ec == std::errc::result_out_of_range;
}

// The separator of a file, from its first line: the first of comma, a
// semicolon straight after a field (one after a blank starts a comment, as
// it always has), tab found outside double quotes; else blanks.
token_sep guess_separator(std::string_view line) {
  bool quoted = false, semicolon = false, tab = false;
  for (size_t k = 0; k < line.size(); k++) {
    char c = line[k];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == ',') return token_sep::comma;
    if (c == ';' && k > 0 && line[k - 1] != ' ' && line[k - 1] != '\t') semicolon = true;
    if (c == '\t') tab = true;
  }
  return semicolon ? token_sep::semicolon : tab ? token_sep::tab : token_sep::blank;
}

// A date and a clock written with a blank between them are one field of a
// blank-separated line: "2024-01-31 12:30:05".
void join_date_clock(std::vector<std::string_view> &f) {
  for (size_t k = 0; k + 1 < f.size(); k++) {
    std::string_view d = f[k], c = f[k + 1];
    if (d.size() != 10 || d[4] != '-' || d[7] != '-' || c.size() < 5 || c[2] != ':') continue;
    f[k] = std::string_view(d.data(), static_cast<size_t>(c.data() + c.size() - d.data()));
    f.erase(f.begin() + static_cast<long>(k) + 1);
  }
}

// A file that parts its fields with semicolons may write its numbers with a
// decimal comma, as spreadsheets in much of Europe do: "2,5".
datafile_kind decimal_comma(std::string_view f, double &v) {
  size_t c = f.find(',');
  if (c == std::string_view::npos || f.find(',', c + 1) != std::string_view::npos) return datafile_kind::text;
  std::string dot(f);
  dot[c] = '.';
  return decimal(dot, v) ? datafile_kind::number : datafile_kind::text;
}

} // namespace

datafile_kind datafile_value(std::string_view field, double &v) {
  std::string unquoted;
  if (!field.empty() && field[0] == '"') {
    unquoted = token_field_text(field);
    field = unquoted;
    // Blanks inside the quotes are no part of a number either.
    while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
    while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  }
  if (decimal(field, v)) return datafile_kind::number;
  if (missing_mark(field)) return datafile_kind::missing;
  if (caltime_parse(field, v)) return datafile_kind::number;
  return datafile_kind::text;
}

DataFile::DataFile() = default;
DataFile::~DataFile() { close(); }

bool DataFile::open(const std::string &name) {
  close();
  name_ = name;
  f_ = open_input(name);
  if (!f_) return false;
  skip_utf8_mark(f_);
  lines_ = std::make_unique<InputLines>(f_);
  first_line();
  return true;
}

void DataFile::close() {
  lines_.reset();
  if (f_) std::fclose(f_);
  f_ = nullptr;
  names_.clear();
  told_.clear();
  quiet_.clear();
  has_pending_ = false;
  line_no_ = 0;
  sep_ = token_sep::blank;
}

bool DataFile::read_line(std::string_view &line) {
  if (!lines_ || !lines_->next(line)) return false;
  line_no_++;
  return true;
}

// A line starting with a double quote is a comment, unless in a CSV file
// that quote opens a field: a closing quote followed by the separator.
bool DataFile::comment(std::string_view line) const {
  if (line.empty() || line[0] != '"') return false;
  size_t k = 1;
  while (k < line.size() && !(line[k] == '"' && (k + 1 >= line.size() || line[k + 1] != '"')))
    k += line[k] == '"' ? 2 : 1;
  if (k >= line.size()) return true;
  k++;
  while (k < line.size() && line[k] == ' ') k++;
  if (k >= line.size()) return sep_ == token_sep::blank; // one quoted field alone on its line
  char c = line[k];
  return !(c == ',' || c == ';' || c == '\t');
}

void DataFile::first_line() {
  std::string_view line;
  while (read_line(line)) {
    token_sep sep = guess_separator(line);
    sep_ = sep;
    if (comment(line)) continue;
    token_fields(line, sep, fields_);
    if (fields_.empty()) continue;
    bool number = false, text = false, empty = false;
    for (std::string_view f : fields_) {
      double v = 0;
      datafile_kind kind = datafile_value(f, v);
      number = number || kind == datafile_kind::number;
      text = text || kind == datafile_kind::text;
      empty = empty || f.empty();
    }
    if (!number && text) {
      for (std::string_view f : fields_) names_.push_back(token_field_text(f));
      return;
    }
    if (sep != token_sep::blank && !empty && line.find('"') == std::string_view::npos) {
      // Numbers that the classic rule reads as well keep the classic rule.
      std::vector<std::string_view> words;
      token_fields(line, token_sep::blank, words);
      bool classic = !words.empty();
      for (std::string_view w : words) {
        double v = 0;
        if (!decimal(w, v) && w != "*" && w != "-") classic = false;
      }
      if (classic) sep_ = token_sep::blank;
    }
    pending_ = line;
    has_pending_ = true;
    return;
  }
}

// A line of the blank rule cut and converted in one pass, while its fields
// are plain numbers: each number's end must be its field's end. Fills v and m
// and returns the number of fields (0 for a line without any), or -1 when a
// field a command reads is no plain number, which leaves the line to the
// whole rule.
long DataFile::plain_numbers(std::string_view line, std::vector<double> &v, std::vector<int16_t> &m) const {
  const char *p = line.data(), *end = p + line.size();
  size_t i = 0;
  if (m.size() != v.size()) m.resize(v.size());
  auto put = [&](double val, int16_t miss) {
    if (i < v.size()) {
      v[i] = val;
      m[i] = miss;
    } else {
      v.push_back(val);
      m.push_back(miss);
    }
    i++;
  };
  for (;;) {
    while (p < end && token_blank_class(*p) == token_blank::parts) p++;
    if (p == end || *p == '\0' || token_blank_stops(*p)) break;
    if (!wanted(i)) {
      while (p < end && token_blank_class(*p) == token_blank::word) p++;
      put(0, 1);
      continue;
    }
    // decimal()'s tests, the field's end found by the conversion itself.
    const char *s = p + (*p == '+' ? 1 : 0);
    char c = s < end && *s == '-' && s + 1 < end ? s[1] : s < end ? *s : '\0';
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.') return -1;
    double val = 0;
    const char *ptr = decimal_exact(s, end, val);
    std::errc ec{};
    if (!ptr) {
      auto got = std::from_chars(s, end, val);
      ptr = got.ptr;
      ec = got.ec;
    }
    if (ptr == s || (ptr < end && token_blank_class(*ptr) == token_blank::word)) return -1;
    if (ec == std::errc::result_out_of_range) val = std::strtod(std::string(s, ptr).c_str(), nullptr);
    else if (ec != std::errc()) return -1;
    p = ptr;
    put(val, std::isfinite(val) ? 0 : 1);
  }
  if (v.size() != i) { // a call per line otherwise
    v.resize(i);
    m.resize(i);
  }
  return static_cast<long>(i);
}

bool DataFile::next(std::vector<double> &v, std::vector<int16_t> &m) {
  std::string_view line;
  for (;;) {
    if (has_pending_) {
      line = pending_;
      has_pending_ = false;
    } else if (!read_line(line)) return false;
    if (!line.empty() && line[0] == '"' && comment(line)) continue;
    if (sep_ == token_sep::blank) {
      long got = plain_numbers(line, v, m);
      if (got == 0) continue;
      if (got > 0) {
        last_length_ = line.size();
        return true;
      }
    }
    token_fields(line, sep_, fields_);
    if (!fields_.empty()) break;
  }
  last_length_ = line.size();
  size_t n = fields_.size();
  if (v.size() != n || m.size() != n) { // a call per line otherwise
    v.resize(n);
    m.resize(n);
  }
  // Most lines are plain numbers through and through: they need no other test.
  // Columns no command reads are not converted at all (a big file of many
  // columns draws two of them).
  for (size_t i = 0; i < n; i++) {
    if (!wanted(i)) {
      v[i] = 0;
      m[i] = 1;
      continue;
    }
    double val = 0;
    if (!decimal(fields_[i], val)) {
      convert_rest(v, m);
      return true;
    }
    v[i] = val;
    m[i] = std::isfinite(val) ? 0 : 1;
  }
  return true;
}

// The line's fields by the whole rule, once one of them was no plain number:
// dates (a date and a clock parted by a blank are one field), missing marks,
// decimal commas, and the text that is said once per column.
void DataFile::convert_rest(std::vector<double> &v, std::vector<int16_t> &m) {
  if (sep_ == token_sep::blank) join_date_clock(fields_);
  v.resize(fields_.size());
  m.resize(fields_.size());
  for (size_t i = 0; i < fields_.size(); i++) {
    std::string_view f = fields_[i];
    double val = 0;
    if (!wanted(i)) {
      v[i] = 0;
      m[i] = 1;
      continue;
    }
    datafile_kind kind = datafile_value(f, val);
    if (kind == datafile_kind::text && sep_ == token_sep::semicolon) kind = decimal_comma(f, val);
    v[i] = kind == datafile_kind::number ? val : 0;
    m[i] = kind != datafile_kind::number || !std::isfinite(val) ? 1 : 0;
    if (kind != datafile_kind::text) continue;
    if (told_.size() <= i) told_.resize(i + 1);
    if (told_[i]) continue;
    told_[i] = true;
    msg_printf("Not a number {%.*s} in column %zu of %s, line %ld, read as missing\n",
               static_cast<int>(std::min<size_t>(f.size(), 40)), f.data(), i + 1, name_.c_str(), line_no_);
  }
}

void DataFile::report_only(const std::vector<int> &columns) {
  quiet_.clear();
  for (int c : columns)
    if (c >= 1) {
      if (quiet_.size() < static_cast<size_t>(c)) quiet_.resize(static_cast<size_t>(c), true);
      quiet_[static_cast<size_t>(c) - 1] = false;
    }
  // Asked for none at all (only columns beyond the file, or count columns): say nothing.
  if (quiet_.empty()) quiet_.assign(1, true);
}

size_t DataFile::bytes() const {
  struct stat st {};
  return f_ && fstat(fileno(f_), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) : 0;
}

int DataFile::column(std::string_view name) const {
  for (size_t k = 0; k < names_.size(); k++)
    if (same_letters(names_[k], name)) return static_cast<int>(k) + 1;
  return 0;
}

std::string DataFile::name_list() const {
  std::string s;
  for (const std::string &n : names_) s += (s.empty() ? "" : ", ") + n;
  return s;
}

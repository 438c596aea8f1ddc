// Data files: the one reader behind DATA and BIGFILE, and the one rule for
// what a field of a data file holds.
//
// A file is read in blocks, a line at a time (a CR before the newline and a
// byte-order mark at the start are no data). The first line that is no
// comment fixes the file's separator and tells whether the file has a header:
// a line in which no field is a number (nor a date) is one, and its fields
// name the columns. The separator is found from that line: a comma, else a
// semicolon written straight after a field, else a tab makes the file CSV of
// that kind; a first line of numbers that reads the same the classic way
// (blanks, commas, "=" and tabs all part fields) keeps the classic rule, so a
// file that was all numbers reads exactly as it always has.
//
// Comments: a line starting with a double quote (in a CSV file, unless that
// quote opens a quoted field), and the rest of a line from a field starting
// with "!" or ";".
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lib/expr/token.h"
#include "lib/platform/files.h"

// What a field holds.
enum class datafile_kind : char {
  number,  // a decimal number, or an ISO 8601 date read as seconds since 1970 UTC
  missing, // an empty field, NA, NaN (either in any case), "*" or "-"
  text,    // anything else: read as missing, and reported
};
// The field rule; v is set for a number (a value too large for a double is
// infinite, which the readers take as missing).
datafile_kind datafile_value(std::string_view field, double &v);


// One open data file.
class DataFile {
public:
  DataFile();
  ~DataFile();
  // Opens name and reads up to its first data line; false (errno set) when
  // it cannot be opened.
  bool open(const std::string &name);
  void close();
  // The values of the next data line, m[i] = 1 for a missing one; false at
  // the end of the file. A field that is no number is missing, and said once
  // per column: "Not a number {...} in column N of FILE, line L, read as missing".
  bool next(std::vector<double> &v, std::vector<int16_t> &m);
  // Only the fields of these columns (from 1) are said when they are no
  // numbers: the columns a command reads. Every column until this is called.
  void report_only(const std::vector<int> &columns);
  // The header's column names (none without a header).
  const std::vector<std::string> &names() const { return names_; }
  // The column (from 1) a header name names, compared without regard to
  // case; 0 when none does.
  int column(std::string_view name) const;
  // The header's names as a list for messages: "time, value".
  std::string name_list() const;
  token_sep separator() const { return sep_; }
  // Bytes of the line next gave last, and of the whole file (0 for a pipe).
  size_t last_line_length() const { return last_length_; }
  size_t bytes() const;

private:
  bool read_line(std::string_view &line);
  bool comment(std::string_view line) const;
  void first_line();
  long plain_numbers(std::string_view line, std::vector<double> &v, std::vector<int16_t> &m) const;
  [[gnu::noinline]] void convert_rest(std::vector<double> &v, std::vector<int16_t> &m);
  FILE *f_ = nullptr;                // the open file
  std::unique_ptr<InputLines> lines_; // its lines
  std::string name_;                 // its name, for messages
  token_sep sep_ = token_sep::blank; // how its lines are cut
  std::vector<std::string> names_;   // header names
  // Whether column i (from 0) is one a command reads (all until report_only).
  bool wanted(size_t i) const { return quiet_.empty() || (i < quiet_.size() && !quiet_[i]); }
  size_t last_length_ = 0;           // bytes of the line next gave last
  long line_no_ = 0;                 // number of the line read last, from 1
  std::string_view pending_;         // the first data line, read while looking for the header
  bool has_pending_ = false;         // pending_ is still to be handed out
  std::vector<std::string_view> fields_; // the fields of the line being read
  std::vector<bool> told_;           // per column: a text field was reported
  std::vector<char> quiet_;          // per column: not read, so neither converted nor reported (bytes: read per field)
};

#include "lib/platform/files.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "lib/platform/format.h"

std::string exe_dir() {
  std::vector<char> buf(PATH_MAX + 1);
  // readlink adds no terminating null, so path is built from the returned length n.
  ssize_t n = readlink("/proc/self/exe", buf.data(), PATH_MAX);
  if (n <= 0) return "";
  std::string path(buf.data(), static_cast<size_t>(n));
  char *real = realpath(path.c_str(), nullptr);
  if (real) {
    path = real;
    free(real);
  }
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return path.substr(0, slash + 1);
}

namespace {

bool exists(const std::string &p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0;
}

// The entry of folder dir whose name equals part without regard to case.
bool match_entry(const std::string &dir, const std::string &part, std::string &found) {
  DIR *d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return false;
  bool ok = false;
  while (struct dirent *e = readdir(d)) {
    if (strcasecmp(e->d_name, part.c_str()) == 0) {
      found = e->d_name;
      ok = true;
      if (part == e->d_name) break; // an exact match wins over a case match
    }
  }
  closedir(d);
  return ok;
}

} // namespace

namespace {
std::vector<std::string> *recording = nullptr; // where the names of the files a run reads go, nullptr nowhere

std::string recorded(const std::string &path) {
  struct stat st;
  if (recording && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) recording->push_back(path);
  return path;
}

std::string resolve(const std::string &name);
} // namespace

void files_record_inputs(std::vector<std::string> *into) { recording = into; }

std::string resolve_input(const std::string &name) { return recorded(resolve(name)); }

namespace {
// Names arrive upper-cased and most files on Linux are named in lower case:
// where a part of the name is not there as written, its lower-case spelling
// is tried before the folder is read (reading /tmp's thousands of entries
// costs more than the rest of a small graph). Where several files differ
// only in case, the one as written wins, then the lower-case one.
std::string resolve(const std::string &name) {
  if (name.empty() || exists(name)) return name;
  std::string out;
  size_t pos = 0;
  if (name[0] == '/') {
    out = "/";
    pos = 1;
  }
  while (pos <= name.size()) {
    size_t next = name.find('/', pos);
    if (next == std::string::npos) next = name.size();
    std::string part = name.substr(pos, next - pos);
    if (!part.empty()) {
      std::string candidate = out + part;
      if (part == "." || part == ".." || exists(candidate)) {
        out = candidate;
      } else if (std::string low = out + ascii_lower(part); low != candidate && exists(low)) {
        out = low;
      } else {
        std::string found;
        std::string dir = out.empty() ? "." : out;
        if (!match_entry(dir, part, found)) return name;
        out += found;
      }
      if (next < name.size()) out += "/";
    }
    pos = next + 1;
  }
  return out;
}
} // namespace

FILE *open_input(const std::string &name, const char *mode) {
  FILE *f = std::fopen(resolve_input(name).c_str(), mode);
  struct stat st;
  if (f && fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
    // A folder opens on Linux but has no lines: say so the way a DOS open did.
    std::fclose(f);
    // Set after fclose, which may itself change errno.
    errno = EISDIR;
    return nullptr;
  }
  return f;
}

namespace {
constexpr std::string_view utf8_mark = "\xEF\xBB\xBF";
}

void skip_utf8_mark(FILE *f) {
  long at = std::ftell(f);
  if (at != 0) return; // a pipe cannot give back what was read to look
  char head[3];
  size_t n = std::fread(head, 1, sizeof head, f);
  if (std::string_view(head, n) != utf8_mark) std::fseek(f, 0, SEEK_SET);
  std::clearerr(f);
}

void skip_utf8_mark(std::string_view &first_line) {
  if (first_line.substr(0, utf8_mark.size()) == utf8_mark) first_line.remove_prefix(utf8_mark.size());
}

bool read_input_line(FILE *f, std::string &line) {
  line.clear();
  int c;
  // any tells an empty line from the end of the file: a lone newline leaves line empty but returns
  // true.
  bool any = false;
  while ((c = std::fgetc(f)) != EOF) {
    any = true;
    if (c == '\n') break;
    line.push_back(static_cast<char>(c));
  }
  if (!line.empty() && line.back() == '\r') line.pop_back(); // files written on DOS
  return any;
}

bool InputLines::next(std::string_view &line) {
  for (;;) {
    if (const void *nl = std::memchr(buf_.data() + beg_, '\n', end_ - beg_)) {
      size_t at = static_cast<size_t>(static_cast<const char *>(nl) - buf_.data());
      line = cut(beg_, at);
      beg_ = at + 1;
      return true;
    }
    if (eof_) {
      if (beg_ == end_) return false;
      line = cut(beg_, end_);
      beg_ = end_;
      return true;
    }
    // Keep the unfinished line, make room and read on.
    std::memmove(buf_.data(), buf_.data() + beg_, end_ - beg_);
    end_ -= beg_;
    beg_ = 0;
    if (end_ == buf_.size()) buf_.resize(2 * buf_.size());
    size_t got = std::fread(buf_.data() + end_, 1, buf_.size() - end_, f_);
    if (got == 0) eof_ = true;
    end_ += got;
  }
}

std::string_view InputLines::cut(size_t from, size_t to) const {
  if (to > from && buf_[to - 1] == '\r') to--;
  return {buf_.data() + from, to - from};
}

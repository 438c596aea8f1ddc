/*
 * Gives a fuzz target a private scratch folder and feeds it each input through files there. The
 * start function has to run before relative paths are used, because it ends in scratch, which
 * changes the current folder. Both write_file and answer build on that folder, while the two part
 * functions cut one input in two.
 */
#include "tests/fuzz/harness.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <vector>
#include <cstdlib>
#include <cstring>

namespace fuzz {

namespace {

std::string absolute(const std::string &path, const std::string &cwd) {
  return path.empty() || path[0] == '/' ? path : cwd + "/" + path;
}

} // namespace

void start(int *argc, char ***argv) {
  char buf[PATH_MAX];
  std::string cwd = getcwd(buf, sizeof buf) ? buf : ".";
  // Static because argv points into these strings after the return; ptrs is filled only once args
  // has stopped growing, since reallocation would move them.
  static std::vector<std::string> args;
  static std::vector<char *> ptrs;
  bool prefix = false;
  for (int i = 0; i < *argc; i++) {
    std::string a = (*argv)[i];
    if (i > 0 && a[0] != '-') a = absolute(a, cwd);
    for (const char *opt : {"-dict=", "-artifact_prefix=", "-exact_artifact_path="}) {
      size_t n = std::strlen(opt);
      // From /w, "-dict=a" becomes "-dict=/w/a"; an empty or already absolute value stays.
      if (a.compare(0, n, opt) == 0) a = opt + absolute(a.substr(n), cwd);
    }
    if (a.compare(0, 17, "-artifact_prefix=") == 0) prefix = true;
    args.push_back(a);
  }
  if (!prefix) args.push_back("-artifact_prefix=" + cwd + "/");
  for (auto &a : args) ptrs.push_back(a.data());
  ptrs.push_back(nullptr);
  *argc = static_cast<int>(args.size());
  *argv = ptrs.data();
  scratch();
}

const std::string &scratch() {
  static std::string dir;
  if (dir.empty()) {
    const char *tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/zatfuzz.XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so templ then holds the real name.
    if (!mkdtemp(templ.data())) {
      std::perror("mkdtemp");
      std::abort();
    }
    dir = templ + "/";
    // Scripts name their files relative to the folder they run in.
    if (chdir(templ.c_str()) != 0) std::abort();
  }
  return dir;
}

void write_file(const std::string &name, const uint8_t *data, size_t size) {
  std::string path = name[0] == '/' ? name : scratch() + name;
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::perror(path.c_str());
    std::abort();
  }
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

void write_file(const std::string &name, const std::string &text) {
  write_file(name, reinterpret_cast<const uint8_t *>(text.data()), text.size());
}

void answer(const std::string &text) {
  write_file("answers", text);
  // Reopening drops input the previous run left unread and clears end-of-file.
  if (!std::freopen((scratch() + "answers").c_str(), "r", stdin)) std::abort();
}

std::string first_part(const uint8_t *data, size_t size) {
  const void *z = std::memchr(data, 0, size);
  size_t n = z ? static_cast<size_t>(static_cast<const uint8_t *>(z) - data) : size;
  return std::string(reinterpret_cast<const char *>(data), n);
}

std::string second_part(const uint8_t *data, size_t size) {
  std::string first = first_part(data, size);
  // No zero byte means no second part; "ab", zero, "cd" gives 5 - 2 - 1 = 2 bytes from offset 3.
  if (first.size() >= size) return std::string();
  return std::string(reinterpret_cast<const char *>(data) + first.size() + 1, size - first.size() - 1);
}

} // namespace fuzz

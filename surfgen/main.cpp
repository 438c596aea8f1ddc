#include "lib/expr/general.h"
#include "surfgen/surfgen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char *version_text = "SURFGEN V3.2d";

const char *usage_text =
    "Usage: surfgen [options] [name[.let]]\n"
    "Tabulates z = f(x, y) over a grid into name.z and writes the answers to name.let.\n"
    "Without a name the answers are read from standard input; with one, from the\n"
    "command file name.let, which remakes the same grid without questions.\n"
    "\n"
    "  --help       show this text\n"
    "  --version    show the version\n";

// A usage error ends the program at once with status 2.
[[noreturn]] void usage_error(const char *fmt, const char *arg) {
  std::fprintf(stderr, fmt, arg);
  std::fprintf(stderr, "Try 'surfgen --help' for more information.\n");
  std::exit(2);
}

} // namespace

int main(int argc, char **argv) {
  // Options first; the one remaining word is the command file. "--" ends the
  // options, so a file whose name starts with "-" can still be replayed.
  char *file = nullptr;
  bool options = true;
  for (int i = 1; i < argc; i++) {
    char *a = argv[i];
    if (options && std::strcmp(a, "--") == 0) {
      options = false;
    } else if (options && (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0)) {
      std::fputs(usage_text, stdout);
      return 0;
    } else if (options && std::strcmp(a, "--version") == 0) {
      std::printf("%s\n", version_text);
      return 0;
    } else if (options && a[0] == '-') {
      usage_error("surfgen: unknown option '%s'\n", a);
    } else if (file) {
      usage_error("surfgen: more than one command file ('%s')\n", a);
    } else {
      file = a;
    }
  }
  general_use_surfgen(zat_abort);
  char *args[] = {argv[0], file, nullptr};
  return surfgen_main(file ? 2 : 1, args);
}

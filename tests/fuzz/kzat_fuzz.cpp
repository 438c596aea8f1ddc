// kzat fuzz targets: each input runs the whole start-up, compile and run
// path, as a fresh kzat process would, in a scratch folder with a root
// folder of its own (font/ links to the real fonts, exe/inittex.ini a copy,
// the picture modules links to the real ones).
// ZAT_FUZZ_MODE picks what the input is:
//   script   the script itself, run to the plotter and then to a picture
//            whose format and options the first byte chooses (picture_run)
//   data     a graph data file, read by a fixed graph script
//   inittex  exe/inittex.ini, read by a fixed text script
//   font     a font file: first byte 0 font.dat, 1 RM.FMT, 2 RM.FVE, then its bytes
//   long     the input repeated past the readers' 64 KiB block: an even
//            first byte makes it the graph data file, an odd one a big file
//            that a fixed script runs
//   pipe     the input on standard input, a pipe: an even first byte makes
//            a fixed script INCLUDE it, an odd one run it as a BIGFILE
// tests/fuzz/replay.py lays out an input the same way for the real program.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <vector>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "kzat/device/pictures.h"
#include "kzat/base/program.h"
#include "kzat/base/config.h"
#include "kzat/base/msg.h"
#include "kzat/driver/reset.h"
#include "kzat/driver/startup.h"
#include "kzat/graph/dataset.h"
#include "lib/platform/files.h"
#include "tests/fuzz/harness.h"

#define ZAT_MODE_script 1
#define ZAT_MODE_data 2
#define ZAT_MODE_inittex 3
#define ZAT_MODE_font 4
#define ZAT_MODE_long 5
#define ZAT_MODE_pipe 6
#define ZAT_MODE_(m) ZAT_MODE_##m
#define ZAT_MODE(m) ZAT_MODE_(m)
#define MODE ZAT_MODE(ZAT_FUZZ_MODE)

namespace {

// The fixed scripts of the data, inittex and font targets, read from the
// source folder (tests/fuzz/replay.py reads the same files).
const std::string data_script_file = ZAT_FUZZ_DIR "/data_script.zat";
const std::string text_script_file = ZAT_FUZZ_DIR "/text_script.zat";
const std::string bigfile_script_file = ZAT_FUZZ_DIR "/bigfile_script.zat";
const std::string pipe_include_file = ZAT_FUZZ_DIR "/pipe_include.zat";
const std::string pipe_bigfile_file = ZAT_FUZZ_DIR "/pipe_bigfile.zat";
constexpr size_t reader_block = 1 << 16; // the block the data, grid and big file readers read in

const char *const fuzzed_fonts[] = {"font.dat", "RM.FMT", "RM.FVE"};

std::string real_root;   // the fuzzer's own folder, with the real font/ and exe/
std::string root;        // the root folder the runs see
std::string inittex;     // the real exe/inittex.ini

std::string slurp(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void link_font(const std::string &name) {
  std::string link = root + "font/" + name;
  unlink(link.c_str());
  if (symlink((real_root + "font/" + name).c_str(), link.c_str()) != 0) std::perror(link.c_str());
}

void make_root() {
  real_root = exe_dir();
  root = fuzz::scratch() + "root/";
  mkdir(root.c_str(), 0755);
  mkdir((root + "font").c_str(), 0755);
  mkdir((root + "exe").c_str(), 0755);
  if (DIR *d = opendir((real_root + "font").c_str())) {
    while (dirent *e = readdir(d))
      if (e->d_name[0] != '.') link_font(e->d_name);
    closedir(d);
  }
  inittex = slurp(real_root + "exe/inittex.ini");
  for (const char *name : {pictures_module, pictures_eps_module}) {
    std::string module = root + name;
    if (symlink((real_root + name).c_str(), module.c_str()) != 0) std::perror(module.c_str());
  }
}

// A script may rightly run for a long time (a loop of a billion turns); the
// fuzzer looks for faults, so a run is stopped as by Ctrl-C after run_max.
// What does not stop then (a line that never ends) the fuzzer's own
// timeout reports.
constexpr auto run_max = std::chrono::milliseconds(300);
std::atomic<long> run_started{0}; // steady-clock ticks of the input running, 0 between inputs

void watchdog() {
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    long t = run_started.load();
    auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    if (t != 0 && now - t > std::chrono::duration_cast<std::chrono::steady_clock::duration>(run_max).count())
      abort_set();
  }
}

// Every module back to the state a new process starts in.
void reset_state() { zat_reset_run(); }

// (Each mode uses some of the helpers below, hence [[maybe_unused]].)

// The picture a script input is drawn to after the plotter, chosen by its
// first byte: the format, --thin or --no-thin, --transparent, and a small
// --dpi (a PNG of the default 150 dpi costs more than the rest of the run).
[[maybe_unused]] std::vector<std::string> picture_options(uint8_t b) {
  static const char *const formats[] = {"pdf", "svg", "png", "eps", "ps"};
  static const char *const dpis[] = {"--dpi=10", "--dpi=24", "--dpi=40", "--dpi=0.5"};
  std::vector<std::string> o{"-o", fuzz::scratch() + "fuzz." + formats[b % 5], (b / 5) % 2 ? "--thin" : "--no-thin",
                             dpis[(b / 10) % 4]};
  if ((b / 40) % 2) o.push_back("--transparent");
  return o;
}

// One kzat run as a new process makes it: every module reset, the fonts and
// exe/inittex.ini as the mode laid them out, standard input answering "n"
// (run a script with errors too) unless the caller set it already.
void run(std::vector<std::string> args, bool answer = true) {
  if (answer) fuzz::answer("n\n");
  set_root_dir(root);
  std::vector<char *> argv{const_cast<char *>("kzat")};
  for (auto &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  fuzz_catching = true;
  run_started = static_cast<long>(std::chrono::steady_clock::now().time_since_epoch().count());
  try {
    zat_main(static_cast<int>(argv.size()) - 1, argv.data());
  } catch (const FuzzExit &) {
    // the fatal path ended the run, as it ends the process
  }
  run_started = 0;
  fuzz_catching = false;
  program_clear(); // the records a run left behind (the abort question, a fatal error)
}

// Data repeated until it crosses the readers' block with a whole copy to spare.
[[maybe_unused]] std::string repeated(const uint8_t *data, size_t size) {
  std::string one(reinterpret_cast<const char *>(data), size), all;
  while (all.size() < reader_block + size) all += one;
  return all;
}

// Runs the script with the data on standard input through a pipe, written
// by a thread of its own as kzat reads. After the run the read end is
// closed, so that a writer kzat left waiting ends (SIGPIPE is ignored).
[[maybe_unused]] void run_piped(const std::string &script, const uint8_t *data, size_t size) {
  int p[2];
  if (pipe(p) != 0) std::abort();
  std::string bytes(reinterpret_cast<const char *>(data), size);
  std::thread writer([fd = p[1], &bytes] {
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    close(fd);
  });
  fuzz::answer(""); // stdin's buffer empty, so that it reads the pipe from its start
  dup2(p[0], 0);
  close(p[0]);
  run({"/OUT=" + fuzz::scratch() + "fuzz.hp", script}, false);
  bigfile_close(); // its own read end of the pipe
  int null = open("/dev/null", O_RDONLY);
  dup2(null, 0);
  close(null);
  writer.join();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  fuzz::start(argc, argv);
  std::signal(SIGPIPE, SIG_IGN); // a pipe kzat stopped reading fails the write instead
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (root.empty()) {
    make_root();
    std::thread(watchdog).detach();
  }
  reset_state();
  for (const char *f : fuzzed_fonts) link_font(f);
  fuzz::write_file(root + "exe/inittex.ini", inittex);
  std::string out = "/OUT=" + fuzz::scratch() + "fuzz.hp", script = fuzz::scratch() + "fuzz.zat";
#if MODE == ZAT_MODE_script
  fuzz::write_file("fuzz.zat", data, size);
  run({out, script});
  if (size > 0) {
    reset_state();
    fuzz::write_file(root + "exe/inittex.ini", inittex); // a script may save its own
    std::vector<std::string> args = picture_options(data[0]);
    args.push_back(script);
    run(args);
  }
  return 0;
#elif MODE == ZAT_MODE_data
  fuzz::write_file("fuzz.dat", data, size);
  fuzz::write_file("fuzz.zat", slurp(data_script_file));
#elif MODE == ZAT_MODE_inittex
  fuzz::write_file(root + "exe/inittex.ini", data, size);
  fuzz::write_file("fuzz.zat", slurp(text_script_file));
#elif MODE == ZAT_MODE_font
  if (size < 1) return 0;
  std::string name = root + "font/" + fuzzed_fonts[data[0] % 3];
  unlink(name.c_str()); // the link, not the real font behind it
  fuzz::write_file(name, data + 1, size - 1);
  fuzz::write_file("fuzz.zat", slurp(text_script_file));
#elif MODE == ZAT_MODE_long
  if (size < 1) return 0;
  bool as_data = data[0] % 2 == 0;
  fuzz::write_file(as_data ? "fuzz.dat" : "fuzz.big", repeated(data, size));
  fuzz::write_file("fuzz.zat", slurp(as_data ? data_script_file : bigfile_script_file));
#elif MODE == ZAT_MODE_pipe
  if (size < 1) return 0;
  fuzz::write_file("fuzz.zat", slurp(data[0] % 2 == 0 ? pipe_include_file : pipe_bigfile_file));
  run_piped(script, data, size);
  return 0;
#else
#error "ZAT_FUZZ_MODE must be script, data, inittex, font, long or pipe"
#endif
  run({out, script});
  return 0;
}

#include "kzat/driver/startup.h"

#include <strings.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <vector>

#include "kzat/compiler/compile.h"
#include "kzat/compiler/qualifier.h"
#include "kzat/device/device.h"
#include "kzat/device/outfile.h"
#include "kzat/base/config.h"
#include "kzat/driver/driver.h"
#include "kzat/driver/exprlink.h"
#include "kzat/driver/reset.h"

#include "kzat/driver/preview.h"
#include "kzat/driver/watch.h"
#include "kzat/base/mem.h"
#include "kzat/base/msg.h"
#include "kzat/exec/exec.h"
#include "kzat/base/textbuf.h"
#include "kzat/graphics/graphics.h"
#include "kzat/text/font.h"
#include "kzat/text/text.h"
#include "lib/platform/console.h"
#include "lib/platform/files.h"
#include "lib/platform/format.h"
#include "lib/platform/memory.h"

namespace {

struct Startup {
  std::string script = "test.zat"; // the script to compile and run
  bool script_named = false;       // the command line named a script
  bool debug_request = false;      // ask for zat_debug and the trace flag
  bool menu = false;               // menu mode: load only
  bool check = false;              // compile only: report, run nothing, draw nothing
  bool gnu = false;                // messages also as FILE:LINE: message on stderr
  int print = 0, eps = 0, fill = 0, font = 0; // accepted, read by nothing
  int colour = 1;                  // cleared by /COLOR, read by nothing
  const zat_device *device = nullptr; // named by --device, -T or /DEVICE=, nullptr none
  std::string device_name;         // its name as given, "" none
  bool watch = false;              // run again on every save (--watch)
  bool serve = false;              // and serve a preview page (--serve)
  int port = 0;                    // --port, 0 the default
  std::string bind;                // --bind, "" the loopback address
  int trace = 0;                   // --trace: each run of a watch echoes its lines
};
Startup st;

constexpr const char *version_text = "KZAT V3.2d";

const char *usage_text =
    "Usage: kzat [options] [script[.zat]]\n"
    "Compiles and runs a ZAT script and writes its picture as an HPGL plotter file\n"
    "(the script's name with the extension .hp), or as PDF, SVG, PNG, EPS or PS\n"
    "when the output name ends in .pdf, .svg, .png, .eps or .ps or a device is named.\n"
    "\n"
    "  /TRACE,  --trace        echo each line while compiling and running\n"
    "  /DEBUG,  --debug        ask for the debugging bits before running\n"
    "  /MENU,   --menu         load the script only\n"
    "  /CHECK,  --check        compile only and report every compile-time message;\n"
    "                          nothing is run and no picture written\n"
    "  /MESSAGES=GNU, --messages=gnu\n"
    "                          repeat each message on standard error as\n"
    "                          FILE:LINE: message, for editors and build tools\n"
    "  /OUT=name, --out=name, -o name\n"
    "                          write the picture to name\n"
    "  /DEVICE=name, --device=name, -T name\n"
    "                          draw as hpgl, pdf, svg, png, eps or ps\n"
    "  /DPI=n,  --dpi=n        PNG resolution in dots per inch (150)\n"
    "  --transparent           PNG without its white background\n"
    "  --watch                 run the script, then again each time it or a file\n"
    "                          it read is saved, until Ctrl-C\n"
    "  --serve                 the same, and a preview page in the browser on\n"
    "                          http://127.0.0.1:8642/ (the next free port if taken)\n"
    "  --port=n, --bind=addr   the port and the address of --serve\n"
    "  /THIN,   --thin         draw graph curves through no more points than\n"
    "                          the picture can show (PDF, SVG, PNG, EPS and PS\n"
    "                          do so unless told not to)\n"
    "  /NOTHIN, --no-thin      draw graph curves through every point\n"
    "  /PRINT /EPS /FILL /FONT /COLOR   accepted, no effect\n"
    "  --help                  show this text\n"
    "  --version               show the version\n"
    "Options are recognised in any case. Without a script name kzat asks for one.\n"
    "Exit status: 0 when the run printed no message, 1 when it printed any (the\n"
    "picture is still written whole) or failed, 2 when stopped or for a usage error.\n";

bool exists_file(const std::string &path) {
  struct stat sb;
  return stat(path.c_str(), &sb) == 0;
}

bool is(const char *arg, const char *name) { return strcasecmp(arg, name) == 0; }

// A usage error ends the program at once with status 2.
[[noreturn]] void usage_error(const char *fmt, const char *arg) {
  std::fprintf(stderr, fmt, arg);
  std::fprintf(stderr, "Try 'kzat --help' for more information.\n");
  std::exit(2);
}

// The name is resolved here, once; a picture format's name loads the module.
void set_device(const char *name) {
  st.device = d_named(name);
  st.device_name = name;
  if (!st.device) {
    std::string fmt = "kzat: unknown device '%s'; the devices are " + d_names() + "\n";
    usage_error(fmt.c_str(), name);
  }
}

// The one other form of messages there is: the one compilers use.
void set_messages(const char *form) {
  if (strcasecmp(form, "gnu") != 0) usage_error("kzat: unknown message form '%s'; the form is gnu\n", form);
  st.gnu = true;
}

constexpr double dpi_max = 10000; // beyond this even a small page makes no PNG

void set_dpi(const char *text) {
  char *end = nullptr;
  double dpi = std::strtod(text, &end);
  if (end == text || *end != '\0' || !(dpi > 0 && dpi <= dpi_max))
    usage_error("kzat: invalid resolution '%s' (dots per inch, above 0 and up to 10000)\n", text);
  set_picture_dpi(dpi);
}

void set_port(const char *text) {
  char *end = nullptr;
  long port = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || port < 1 || port > 65535)
    usage_error("kzat: invalid port '%s' (1 to 65535)\n", text);
  st.port = static_cast<int>(port);
}

// The options of watch and serve mode; true when a was one. They are not
// passed to the runs.
bool watch_option(int argc, char **argv, int &i) {
  const char *a = argv[i];
  if (is(a, "--watch")) st.watch = true;
  else if (is(a, "--serve")) st.serve = true;
  else if (strncasecmp(a, "--port=", 7) == 0) set_port(a + 7);
  else if (strncasecmp(a, "--bind=", 7) == 0) st.bind = a + 7;
  else if (is(a, "--port") || is(a, "--bind")) {
    if (i + 1 >= argc) usage_error("kzat: option '%s' needs a value\n", a);
    if (is(a, "--port")) set_port(argv[++i]);
    else st.bind = argv[++i];
  } else return false;
  return true;
}

// Returns false when the program should end now (help or version shown).
bool read_options(int argc, char **argv) {
  for (int i = 1; i < argc; i++) {
    const char *a = argv[i];
    if (watch_option(argc, argv, i)) continue;
    if (is(a, "/TRACE") || is(a, "--trace")) zat_trace = st.trace = 1;
    else if (is(a, "/DEBUG") || is(a, "--debug")) st.debug_request = true;
    else if (is(a, "/PRINT") || is(a, "--print")) st.print = 1;
    else if (is(a, "/MENU") || is(a, "--menu")) st.menu = true;
    else if (is(a, "/CHECK") || is(a, "--check")) st.check = true;
    else if (strncasecmp(a, "/MESSAGES=", 10) == 0) set_messages(a + 10);
    else if (strncasecmp(a, "--messages=", 11) == 0) set_messages(a + 11);
    else if (is(a, "/THIN") || is(a, "--thin")) set_thin_requested(true);
    else if (is(a, "/NOTHIN") || is(a, "--no-thin")) set_thin_requested(false);
    else if (is(a, "/EPS") || is(a, "--eps")) st.eps = 1;
    else if (is(a, "/FILL") || is(a, "--fill")) st.fill = 1;
    else if (is(a, "/FONT") || is(a, "--font")) st.font = 1;
    else if (is(a, "/COLOR") || is(a, "--color")) st.colour = 0;
    else if (is(a, "/OUT")) {
      // /OUT without a name changes nothing
    } else if (strncasecmp(a, "/OUT=", 5) == 0) set_out_file_name(a + 5);
    else if (strncasecmp(a, "--out=", 6) == 0) set_out_file_name(a + 6);
    else if (is(a, "-o") || is(a, "--out")) {
      if (i + 1 >= argc) usage_error("kzat: option '%s' needs a file name\n", a);
      set_out_file_name(argv[++i]);
    } else if (strncasecmp(a, "/DEVICE=", 8) == 0) set_device(a + 8);
    else if (strncasecmp(a, "--device=", 9) == 0) set_device(a + 9);
    else if (is(a, "-T") || is(a, "--device")) {
      if (i + 1 >= argc) usage_error("kzat: option '%s' needs a device name\n", a);
      set_device(argv[++i]);
    } else if (strncasecmp(a, "/DPI=", 5) == 0) set_dpi(a + 5);
    else if (strncasecmp(a, "--dpi=", 6) == 0) set_dpi(a + 6);
    else if (is(a, "--transparent") || is(a, "/TRANSPARENT")) set_picture_transparent(true);
    else if (is(a, "--help") || is(a, "-h")) {
      std::fputs(usage_text, stdout);
      return false;
    } else if (is(a, "--version")) {
      std::printf("%s\n", version_text);
      return false;
    } else if (a[0] == '-') {
      // A lone "-" too: there is no script on standard input.
      usage_error("kzat: unknown option '%s'\n", a);
    } else if (a[0] != '\0') {
      // Everything else names the script, exactly as typed.
      st.script = a;
      st.script_named = true;
    }
  }
  return true;
}

// ".zat" is added when the last component of the name has no extension.
std::string with_extension(const std::string &name) {
  size_t slash = name.rfind('/');
  size_t base = slash == std::string::npos ? 0 : slash + 1;
  if (name.find('.', base) == std::string::npos) return name + ".zat";
  return name;
}

// A prompt for a line that meets the end of input ends the program instead
// of asking forever.
std::string ask_line(const char *prompt) {
  std::string line;
  std::fputs(prompt, stdout);
  if (!con_read_line(line)) {
    std::printf("\nNo answer (end of input)\n");
    std::exit(2);
  }
  return line;
}

int ask_number(const char *prompt) {
  std::string line = ask_line(prompt);
  return std::atoi(line.c_str());
}

void on_fpe(int sig, siginfo_t *info, void *) {
  d_exit_close();
  int code = 0;
  const char *text = "Floating point Exit handler called";
  switch (info ? info->si_code : 0) {
  case FPE_INTDIV: code = 127; text = "Interger Divide by zero \n"; break;
  case FPE_FLTDIV: code = 131; text = "Divide by zero \n"; break;
  case FPE_FLTOVF: case FPE_INTOVF: code = 132; text = "Numeric overflow \n"; break;
  default: code = info ? info->si_code : 0; break;
  }
  std::printf("Floating point error %d %d \n", sig, code);
  // The fatal path of a watched run leaves this handler by a throw, not by
  // a return: the signal would stay blocked for the runs after it.
  sigset_t fpe;
  sigemptyset(&fpe);
  sigaddset(&fpe, SIGFPE);
  sigprocmask(SIG_UNBLOCK, &fpe, nullptr);
  zat_abort(text);
}

// Signal handlers only set flags and say with write(2) what must be said:
// the picture is closed by the run, outside them. A handler that called the
// device would re-enter cairo (or the stdio lock) in the middle of a write.
volatile sig_atomic_t stop_signal = 0; // a termination, hang-up or quit asked for, its number

void say(const char *text) {
  ssize_t r = write(STDOUT_FILENO, text, std::strlen(text));
  (void)r;
}

// "Exit handler called N 0", formatted without the library.
void say_exit_handler(int sig) {
  char text[40] = "Exit handler called ";
  size_t n = std::strlen(text);
  char digits[12];
  int k = 0;
  for (unsigned v = static_cast<unsigned>(sig); v > 0 || k == 0; v /= 10) digits[k++] = static_cast<char>('0' + v % 10);
  while (k > 0) text[n++] = digits[--k];
  std::memcpy(text + n, " 0 \n", 5);
  say(text);
}

// A watch that a fault ends starts again as a fresh process, the only run
// that is not made in the watching process: after a fault its state is
// unknown, so the handler cannot return to the loop. Its command line and
// environment are made before the first run (a handler may not allocate);
// ZAT_WATCH_RESUMED tells the new process to wait for a save before it runs.
struct Resume {
  std::vector<std::string> args, env; // the strings
  std::vector<char *> argv, envp;     // pointers to them, ending in nullptr
};
Resume resume;

void arm_resume(int argc, char **argv) {
  for (int i = 0; i < argc; i++) resume.args.push_back(argv[i]);
  for (char **e = environ; *e; e++)
    if (std::strncmp(*e, "ZAT_WATCH_RESUMED=", 18) != 0) resume.env.push_back(*e);
  resume.env.push_back("ZAT_WATCH_RESUMED=1");
  for (auto &a : resume.args) resume.argv.push_back(a.data());
  for (auto &e : resume.env) resume.envp.push_back(e.data());
  resume.argv.push_back(nullptr);
  resume.envp.push_back(nullptr);
}

// A fault (a bad address, an illegal instruction, an assertion) cannot go on:
// the picture being written is given up, its temporary file removed, the old
// picture under the name kept, and the program ends at once (a watch starts
// again).
void on_fault(int sig) {
  say_exit_handler(sig);
  outfile_drop_temp();
  con_raw_end();
  if (!resume.argv.empty()) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr); // the fault's signal is blocked in its handler
    execve("/proc/self/exe", resume.argv.data(), resume.envp.data());
  }
  _exit(1);
}

// A termination, hang-up or quit ends the run as the abort key does: after
// the current line, with the picture closed.
void on_stop(int sig) {
  stop_signal = sig; // said when the run has ended, on the fatal path
  abort_set_now();
}

void on_interrupt(int) {
  static const char text[] = "Abort key\n";
  static volatile sig_atomic_t pressed = 0; // interrupts seen so far
  say(text);
  // The first waits for the current line to finish; a second, for a line
  // that takes too long, stops it at once, subroutines included. Either
  // way the run closes the picture, never this handler.
  pressed = pressed + 1;
  if (pressed >= 2) abort_set_now();
  else abort_set();
}

// The picture a watched run writes: the extensions are the devices' own.
std::string watched_picture() {
  std::string ext = ".hp";
  if (!st.device_name.empty() && strcasecmp(st.device_name.c_str(), "hpgl") != 0) {
    ext = "." + ascii_lower(st.device_name);
  }
  return d_output_name(with_extension(st.script), out_file_name(), ext);
}

// The script loaded, with the form of its messages.
void load_script() {
  msg_gnu(st.gnu ? st.script : std::string());
  textbuf_expand(500);
  // Only a script the user named is a failure to read: menu mode may find no test.zat.
  if (!textbuf_load(st.script) && st.script_named) set_exit_status(2);
}

void compile_script() {
  if (st.check)
    compile_check();
  else
    compile_run();
}

// One run of a watch: what a batch run does, in this process, from the
// state a new process starts with. The fatal path ends the run, not the
// process; so does an exception of the library's (a fault of kzat's own,
// which a batch run would end on), reported.
int watched_run() {
  zat_reset_run();
  reserve_alloc(); // the fatal path may have spent it
  zat_trace = st.trace;
  d_use(d_choose(st.device));
  con_text_colours(); // the run's output looks as a plain run's, the watch's own lines do not
  mem_fatal_returns(true);
  try {
    load_script();
    compile_script();
  } catch (const FatalEnd &e) {
    set_exit_status(e.status);
  } catch (const std::exception &e) {
    d_exit_close();
    con_raw_end();
    std::fflush(stdout);
    std::fprintf(stderr, "kzat: the run failed: %s\n", e.what());
    set_exit_status(1);
  }
  mem_fatal_returns(false);
  con_reset_screen();
  return exit_status();
}

int watch_start(int argc, char **argv) {
  if (!st.script_named) usage_error("kzat: %s needs a script\n", st.serve ? "--serve" : "--watch");
  st.script = with_extension(st.script);
  WatchSetup w;
  w.script = st.script;
  if (!exists_file(w.script)) {
    std::fprintf(stderr, "kzat: cannot read %s: %s\n", w.script.c_str(), std::strerror(errno));
    return 2;
  }
  w.run = watched_run;
  driver_set_asking(false); // nobody answers: a script with errors is not run, as in a batch without input
  set_fault_signals();
  if (st.serve) {
    // The preview is an SVG picture of its own, whatever the command line
    // named, with its messages in the form the page reads.
    st.device = nullptr;
    st.gnu = true;
    return preview_serve(w, st.port, st.bind);
  }
  w.picture = watched_picture();
  w.wait_first = !env_get("ZAT_WATCH_RESUMED").empty();
  unsetenv("ZAT_WATCH_RESUMED");
  arm_resume(argc, argv);
  return watch_main(w);
}

} // namespace

void set_fault_signals() {
  struct sigaction sa {};
  sa.sa_sigaction = on_fpe;
  sa.sa_flags = SA_SIGINFO;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGFPE, &sa, nullptr);
  for (int sig : {SIGABRT, SIGILL, SIGSEGV, SIGBUS}) std::signal(sig, on_fault);
}

void set_signals() {
  set_fault_signals();
  // A hang-up or a quit ends the run as a termination request does: the
  // picture is closed, not cut off. No restart: a wait for a key ends too.
  struct sigaction stop {};
  stop.sa_handler = on_stop;
  sigemptyset(&stop.sa_mask);
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT}) sigaction(sig, &stop, nullptr);
  struct sigaction si {};
  si.sa_handler = on_interrupt;
  sigemptyset(&si.sa_mask);
  si.sa_flags = SA_RESTART; // the handler stays installed
  sigaction(SIGINT, &si, nullptr);
}

int zat_main(int argc, char **argv) {
  exprlink_install();
  compile_set_include(include_open); // the compiler and the executor read files through the driver
  exec_set_bigfile(run_bigfile);
  qualifier_set_font_constant(text_font_constant); // SET FONT names become numbers while compiling
  reserve_alloc();
  // The allocator asks the font store for memory back, and the fatal path
  // closes the picture, through handlers: the basement calls nothing above it.
  mem_install({[] { font_make_room(); }, d_exit_close});
  // Each call starts as a new process does (the fuzz targets make one call
  // an input); a root folder set before the call is kept, else root_dir()
  // finds the executable's.
  st = Startup{};
  if (root_dir().empty()) zat_abort("Unable to locate files AGRV[0] wrong");
  if (!read_options(argc, argv)) return 0;
  if (st.watch || st.serve) return watch_start(argc, argv);
  d_use(d_choose(st.device)); // once: the options and the output name decide the device
#ifndef ZAT_FUZZ
  set_signals(); // under the fuzzer its own handlers report a crash
#endif
  con_text_colours();

  std::string device = g_get_type();
  bool batch = device.find("HARDCOPY") != std::string::npos && !st.menu;
  if (batch && !st.script_named) {
    do st.script = ask_line("Enter name of ZAT file ? ");
    while (st.script.empty());
  }
  st.script = with_extension(st.script);
  load_script();

  if (batch) {
    if (st.debug_request) {
      std::printf("Debug options 16=do_pcode, 8=pass 4=polish, 2=eval ");
      zat_debug = ask_number("Debug ");
      zat_trace = ask_number("Trace ");
    }
    compile_script();
    // A termination asked for during the run: the picture is closed; the
    // run ends as the fatal path ends it.
    if (stop_signal) {
      static char text[60];
      std::snprintf(text, sizeof text, "Exit handler called %d %d \n", static_cast<int>(stop_signal), 0);
      zat_abort(text);
    }
    con_reset_screen();
  } else {
    // Menu mode has no editor: with little memory it advises, then ends.
    if (free_memory() < 120000) {
      std::printf("\n\nThere is not enough memory for ZAT to run properly, follow these guidlines\n");
      std::printf("to free up more memory.\n");
      std::printf("\t1) Don't run ZAT from inside editors/file utilities.\n");
      std::printf("\t2) Don't run ZAT at the same time as disk servers like:\n");
      std::printf("\t\tNOVELL, PCSA, VDISK, RAF etc...\n");
      std::printf("\t3) Remove any extra's from CONFIG.SYS and AUTOEXEC.BAT\n");
      std::printf("\t\t(after taking coppies of them)\n\n");
      std::printf("\t(ZAT will attempt to continue by not using any complex fonts)\n");
      std::printf("Press any key to continue");
      font_simple_mode();
      con_key_read();
    }
    con_reset_screen();
  }
  std::fflush(stdout);
  return exit_status();
}

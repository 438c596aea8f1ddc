// General helpers of the expression library, and the program variant it runs as.
//
// The library is one code base linked into kzat, eqmatch and surfgen. Where the
// three programs differ (built-in function table, where messages go, how strict
// the compiler is about types and unknown names, whether user subroutines
// exist, which pi the polar helpers use) the library reads one plain variant
// record that the program installs once at start-up with general_install.
// kzat fills the hooks of that record with its own services (device type, name
// lookups, text measuring, graph mapping, the executor); a hook left empty
// behaves neutrally. Unit tests install each variant in turn in one binary.
//
// Also here: polar/Cartesian conversion in degrees, bounded string copies, and
// the heap helpers eqmatch and surfgen use where kzat has its tagged allocator.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct FnTable;

// Services of kzat that built-in functions and subroutine calls need. Every
// field may be null; the library then yields 0, an empty text or does nothing.
struct ExprHooks {
  std::string (*device_type)();                 // DEVICE$: the device description
  int32_t (*color_by_name)(const char *name);   // CVTCOLOR: colour value of a name
  int32_t (*font_number)(const char *name);     // CVTFONT: font number of a name
  int32_t (*marker_by_name)(const char *name);  // CVTMARKER: marker number of a name
  int32_t (*make_color)(const double rgba[4]);  // RGB, RGB255, RGBA: colour of components 0..1
  void (*text_measure)(const char *text, double &x1, double &x2, double &y2, double &y1); // TDEPTH, THEIGHT, TWIDTH
  void (*text_end)(double &x, double &y);       // XEND, YEND: end of the last text
  double (*map_x)(double x);                    // XG, XGRAPH: graph x to page x
  double (*map_y)(double y);                    // YG, YGRAPH: graph y to page y
  void (*current_point)(double &x, double &y);  // XPOS, YPOS
  void (*run_line)(int &line);                  // runs stored line `line` of a subroutine body
  void (*page_size)(double &w, double &h);      // PAGEWIDTH, PAGEHEIGHT: the page SIZE, cm
  void (*graph_box)(double &w, double &h);      // WIDTH, HEIGHT: the current graph's axes box, cm
  void (*graph_range)(double &xmin, double &xmax, double &ymin, double &ymax); // XMIN .. YMAX of the last graph
};

enum class ExprProgram { kzat, eqmatch, surfgen };

struct ExprVariant {
  ExprProgram program;               // which program this is
  const FnTable *functions;          // the built-in function table
  void (*message)(const char *text); // receives every library message, formatted
  void (*fatal)(const char *text);   // out of memory in the heap helpers; must not return
  const int *debug;                  // debugging bit set (kzat's zat_debug), null for none
  bool append;                       // polish appends at the caller's count, else starts at word 0
  bool strict_types;                 // variables and string constants of the wrong type fail
  bool undefined_fails;              // an unknown word in a numeric context fails
  bool operator_fails;               // an unknown token in operator position fails
  bool subroutines;                  // user subroutine calls compile and run
  bool string_equal;                 // string "=" compares the two strings
  bool count_errors;                 // failures are counted in polish_errors
  double angle_pi;                   // pi of xy_polar's angle
  ExprHooks hooks;                   // kzat's services; empty in the other programs
};

// The three variants with console messages and empty hooks, to adjust and install.
ExprVariant general_kzat();
ExprVariant general_eqmatch();
ExprVariant general_surfgen();
// Makes v the variant in force (selects its function table). Until a program
// installs one, the kzat variant with console messages is in force.
void general_install(const ExprVariant &v);
// The one-call start-up of the other two programs: messages to the console,
// fatal(text) for the heap helpers' "Memory gone\n".
void general_use_eqmatch(void (*fatal)(const char *text));
void general_use_surfgen(void (*fatal)(const char *text));
// The variant in force.
const ExprVariant &general_variant();

// printf-style message through the variant's message routine.
void general_msg(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// True when the debugging bit set includes bit.
bool general_debug(int bit);
// The bits of the debugging bit set the library reads (kzat/base/debug.h
// lists them with kzat's own).
constexpr int debug_eval = 2;          // the evaluator
constexpr int debug_expr_compiler = 4; // the expression compiler (polish)
constexpr int debug_sub = 128;         // subroutine calls

// dx, dy of a vector of length radius at angle degrees (pi taken as 3.14159265).
void polar_xy(double radius, double angle, double *dx, double *dy);
// Length and angle in degrees of (dx, dy); a zero vector is reported and leaves both unchanged.
void xy_polar(double dx, double dy, double *radius, double *angle);
// Copies at most n characters and always ends with a zero at dest[n] (dest holds n + 1).
void ncpy(char *dest, const char *src, size_t n);
// Appends at most n characters and writes a zero at old length + n.
void ncat(char *dest, const char *src, size_t n);

// eqmatch and surfgen heap helpers: a copy, a zero-filled block, and a slot that
// releases its old text and takes a copy (fatal "Memory gone\n" when memory runs out).
char *sdup(const char *text);
void *myallocz(size_t size);
void mystrcpy(char **slot, const char *text);
// kzat diagnostic of the tabbed-text code: "GP> " and each pointer as two 16-bit halves.
void general_pointer_trace(const void *a, const void *b, const void *c, const void *d);

// The run's settings.
#include "kzat/base/config.h"

#include <cstdlib>

#include "kzat/base/textbuf.h"
#include "lib/platform/files.h"

namespace {

struct Config {
  std::string root;     // folder of the executable, ending in "/"
  std::string out_name; // set by /OUT=name
  double dpi = 150;     // PNG resolution, dots per inch
  bool transparent = false; // PNG without its white background
  int thin = -1;        // --thin 1, --no-thin 0, neither -1: the device decides
  int status = 0;       // the exit status the run ends with
  bool marks = false;   // list the line that drew each SVG element
};
Config cf;

} // namespace

const std::string &root_dir() {
  if (cf.root.empty()) cf.root = exe_dir();
  return cf.root;
}
void set_root_dir(const std::string &dir) { cf.root = dir; }
std::string font_path(const std::string &name) { return root_dir() + "font/" + name; }
std::string exe_path(const std::string &name) { return root_dir() + "exe/" + name; }

std::string env_get(const char *name) {
  const char *v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

const std::string &out_file_name() { return cf.out_name; }
void set_out_file_name(const std::string &name) { cf.out_name = name; }
// The script's name is the one the source text buffer was loaded from.
const std::string &script_file_name() { return textbuf_name(); }

double picture_dpi() { return cf.dpi; }
void set_picture_dpi(double dpi) { cf.dpi = dpi; }
bool picture_transparent() { return cf.transparent; }
void set_picture_transparent(bool on) { cf.transparent = on; }

bool thin_wanted(bool by_default) { return cf.thin < 0 ? by_default : cf.thin == 1; }
void set_thin_requested(bool on) { cf.thin = on ? 1 : 0; }

void set_exit_status(int status) {
  if (status > cf.status) cf.status = status;
}
int exit_status() { return cf.status; }
void exit_status_reset() { cf.status = 0; }

bool line_marks() { return cf.marks; }
void set_line_marks(bool on) { cf.marks = on; }

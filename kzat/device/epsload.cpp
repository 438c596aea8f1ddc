// Loading the EPS module.
#include "kzat/device/epsload.h"

#include <cstdio>
#include <string>

#include "kzat/base/config.h"
#include "kzat/device/pictures.h"
#include "lib/platform/module.h"

// Defined only where the EPS functions are linked in (the unit tests); weak,
// so that the picture module links without them.
extern "C" const zat_eps_set *zat_eps_drawing() __attribute__((weak));

namespace {

struct EpsLoad {
  bool tried = false;              // the module was looked for
  const zat_eps_set *set = nullptr; // what it gave, nullptr when it failed
  std::string refusal;             // why it failed
};
EpsLoad el;

const zat_eps_set *load() {
  if (zat_eps_drawing) return zat_eps_drawing();
  std::string path = root_dir() + pictures_eps_module;
  std::string why;
  auto entry = reinterpret_cast<const zat_eps_set *(*)()>(module_entry(path, epsdraw_symbol, why));
  const zat_eps_set *s = entry ? entry() : nullptr;
  if (entry && (!s || s->abi != epsdraw_abi)) {
    s = nullptr;
    why = "made by another build of kzat";
  }
  if (!s) el.refusal = "cannot load " + path + ": " + why;
  return s;
}

} // namespace

const zat_eps_set *epsload_drawing(bool page_told) {
  if (!el.tried) {
    el.tried = true;
    el.set = load();
  }
  if (!el.set) {
    // Printed whole on stderr, as the picture module's own failure is: a
    // script message is cut to 80 columns, and the path alone may be longer.
    // Once a page: a watch draws a page a run, each run says it.
    if (!page_told) std::fprintf(stderr, "kzat: cannot place EPS files: %s\n", el.refusal.c_str());
    set_exit_status(1);
  }
  return el.set;
}

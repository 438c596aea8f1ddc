// Loading the picture module.
#include "kzat/device/pictures.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kzat/base/config.h"

// Defined only where the picture devices are linked in (the unit tests);
// weak, so that kzat itself links without them.
extern "C" const zat_picture_set *zat_picture_devices() __attribute__((weak));

namespace {

struct Pictures {
  const zat_picture_set *set = nullptr; // the picture devices, once found
};
Pictures pc;

// Status 1, not the usage error's 2, even when --device named the format:
// the command line was right, it is the installation that cannot draw it.
[[noreturn]] void refuse(const std::string &path, const std::string &reason) {
  std::fprintf(stderr, "kzat: cannot load the picture devices from %s: %s\n", path.c_str(), reason.c_str());
  std::exit(1);
}

// dlerror's text starts with the file's name, which the message names already.
std::string reason(const std::string &path) {
  const char *e = dlerror();
  std::string r = e ? e : "unknown error";
  if (r.compare(0, path.size() + 2, path + ": ") == 0) r.erase(0, path.size() + 2);
  return r;
}

const zat_picture_set &load() {
  if (zat_picture_devices) return *zat_picture_devices();
  std::string path = root_dir() + pictures_module;
  // RTLD_NOW: a symbol missing on either side fails here, not in the middle of a picture.
  void *h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) refuse(path, reason(path));
  auto entry = reinterpret_cast<const zat_picture_set *(*)()>(dlsym(h, pictures_symbol));
  if (!entry) refuse(path, reason(path));
  const zat_picture_set *s = entry();
  if (!s || s->abi != pictures_abi || !s->device) refuse(path, "made by another build of kzat");
  return *s;
}

} // namespace

const zat_device *pictures_device(std::string_view format) {
  if (!pc.set) pc.set = &load();
  return pc.set->device(std::string(format).c_str());
}

// Loading the picture module.
#include "kzat/device/pictures.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kzat/base/config.h"
#include "lib/platform/module.h"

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

const zat_picture_set &load() {
  if (zat_picture_devices) return *zat_picture_devices();
  std::string path = root_dir() + pictures_module;
  std::string why;
  auto entry = reinterpret_cast<const zat_picture_set *(*)()>(module_entry(path, pictures_symbol, why));
  if (!entry) refuse(path, why);
  const zat_picture_set *s = entry();
  if (!s || s->abi != pictures_abi || !s->device) refuse(path, "made by another build of kzat");
  return *s;
}

} // namespace

const zat_device *pictures_device(std::string_view format) {
  if (!pc.set) pc.set = &load();
  return pc.set->device(std::string(format).c_str());
}

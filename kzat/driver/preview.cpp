// Loading the preview server's module.
#include "kzat/driver/preview.h"

#include <cstdio>

#include "kzat/base/config.h"
#include "lib/platform/module.h"

int preview_serve(WatchSetup &w, int port, const std::string &bind) {
  std::string path = root_dir() + preview_module;
  std::string why;
  auto entry = reinterpret_cast<const zat_preview_set *(*)()>(module_entry(path, preview_symbol, why));
  const zat_preview_set *s = entry ? entry() : nullptr;
  // abi is compared before serve is read, since another build may lay the record out differently.
  // A failed lookup skips this test and keeps the reason module_entry left in why; a refused
  // record joins it in the branch below.
  if (entry && (!s || s->abi != preview_abi || !s->serve)) {
    s = nullptr;
    why = "made by another build of kzat";
  }
  if (!s) {
    std::fprintf(stderr, "kzat: cannot load the preview server from %s: %s\n", path.c_str(), why.c_str());
    return 1;
  }
  return s->serve(w, port, bind);
}

// Loadable modules through the dynamic loader.
#include "lib/platform/module.h"

#include <dlfcn.h>

namespace {

// dlerror's text starts with the file's name, which the caller names already.
std::string loader_reason(const std::string &path) {
  const char *e = dlerror();
  std::string r = e ? e : "unknown error";
  if (r.compare(0, path.size() + 2, path + ": ") == 0) r.erase(0, path.size() + 2);
  return r;
}

} // namespace

void *module_entry(const std::string &path, const char *symbol, std::string &reason) {
  // RTLD_LAZY: a module names some hundreds of functions and a run calls a
  // few of them; each binds on its first call rather than all at the load.
  // The program's modules come from its own build, which exports what they
  // call; their entries carry an ABI number that refuses any other build.
  void *h = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!h) {
    reason = loader_reason(path);
    return nullptr;
  }
  dlerror();
  void *entry = dlsym(h, symbol);
  if (!entry) reason = loader_reason(path);
  return entry;
}

// The entry of the preview server's module: the one symbol kzat looks up in it.
#include "kzat/base/mem.h"
#include "kzat/driver/preview.h"
#include "kzat/driver/serve.h"

namespace {

constexpr zat_preview_set set = {.abi = preview_abi, .serve = serve_main};

} // namespace

// The module has a standard library of its own: its allocation failures
// take kzat's path as well.
extern "C" __attribute__((visibility("default"))) const zat_preview_set *zat_preview_server() {
  std::set_new_handler(mem_new_handler());
  return &set;
}

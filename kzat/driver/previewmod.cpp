// The entry of the preview server's module: the one symbol kzat looks up in it.
#include "kzat/driver/preview.h"
#include "kzat/driver/serve.h"

namespace {

constexpr zat_preview_set set = {.abi = preview_abi, .serve = serve_main};

} // namespace

extern "C" __attribute__((visibility("default"))) const zat_preview_set *zat_preview_server() { return &set; }

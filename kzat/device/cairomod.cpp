// The entry of the picture module: the one symbol kzat looks up in it.
#include <string_view>

#include "kzat/base/mem.h"
#include "kzat/device/cairo.h"
#include "kzat/device/pictures.h"

namespace {

const zat_device *device(const char *format) { return cairodev_device(format); }

constexpr zat_picture_set set = {.abi = pictures_abi, .device = device};

} // namespace

// The module has a standard library of its own: its allocation failures
// take kzat's path as well.
extern "C" __attribute__((visibility("default"))) const zat_picture_set *zat_picture_devices() {
  std::set_new_handler(mem_new_handler());
  return &set;
}

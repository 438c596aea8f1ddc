// Placeholder until the plotter driver lands.
#include "kzat/device/device.h"

void d_exit_close() {}

// Finding the EPS module (epsdraw.h) from the picture devices.
//
// epsload_drawing(): the EPS drawing functions, the module loaded on the
//   first call. nullptr when it cannot be loaded or is not of this build:
//   the first such call says so on stderr, naming the file and the reason,
//   and raises the run's exit status to 1; the picture goes on without the
//   EPS files.
#pragma once
#include "kzat/device/epsdraw.h"

const zat_eps_set *epsload_drawing();

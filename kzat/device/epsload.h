// Finding the EPS module (epsdraw.h) from the picture devices.
//
// epsload_drawing(page_told): the EPS drawing functions, the module loaded
//   on the first call. nullptr when it cannot be loaded or is not of this
//   build (it is looked for once): the call then raises the run's exit
//   status to 1 and, unless page_told (the page was told already), says so
//   on stderr, naming the file and the reason; the picture goes on without
//   the EPS files.
#pragma once
#include "kzat/device/epsdraw.h"

const zat_eps_set *epsload_drawing(bool page_told);

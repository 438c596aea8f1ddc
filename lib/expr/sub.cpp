#include "lib/expr/sub.h"
void sub_clear() {}

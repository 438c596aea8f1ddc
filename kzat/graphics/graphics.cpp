// Placeholder until the graphics core lands.
#include "kzat/graphics/graphics.h"

std::string g_get_type() { return "HARDCOPY, HPGL, VAX, PC"; }
void g_close() {}

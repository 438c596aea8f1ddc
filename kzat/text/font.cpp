// Placeholder until the font store lands.
#include "kzat/text/font.h"

void font_make_room() {}
void font_simple_mode() {}

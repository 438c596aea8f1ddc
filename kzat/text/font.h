// The font store's entry points as the allocator and start-up use them.
//
// font_make_room(): gives loaded font data back to the system.
// font_simple_mode(): use no complex fonts from now on.
#pragma once

void font_make_room();
void font_simple_mode();

// The graphics core's entry points as the driver uses them.
//
// g_get_type(): the device description ("HARDCOPY, HPGL, VAX, PC").
// g_close(): ends the picture and closes the plotter output.
#pragma once
#include <string>

std::string g_get_type();
void g_close();

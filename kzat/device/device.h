// The output device's entry points as the driver uses them.
//
// d_exit_close(): writes the closing string on the abort and exit paths.
#pragma once

void d_exit_close();

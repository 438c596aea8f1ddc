// Serve mode: watch mode (watch.h) that also serves a preview page on
// http://127.0.0.1:PORT/ : the picture as SVG, redrawn in the open page when
// a run has put a new one in place (Server-Sent Events), the run's messages
// with their line numbers, and the script's lines for what the page points at.
// Each element of the picture carries the script line that drew it as
// data-line="N", from the list the SVG device writes beside the picture when
// asked to (set_line_marks). The runs' messages are read in the FILE:LINE:
// form (the run function is to give it: msg_gnu).
// Only the page, the picture, the messages and the events are served, no file
// by name, and only to requests addressed to the server by its own name.
//
// serve_main(w, port, bind): serves until the watch ends; port 0 is 8642, the
//   next free one when taken; bind "" is 127.0.0.1. Returns the exit status.
#pragma once
#include <string>

#include "kzat/driver/watch.h"

int serve_main(WatchSetup &w, int port, const std::string &bind);

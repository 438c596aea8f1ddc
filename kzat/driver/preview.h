// The preview server of --serve (serve.h) as a module of its own. cpp-httplib
// brings OpenSSL, brotli and zlib, and loading them (OpenSSL builds its
// tables as it loads) cost every run of kzat more than a plotter run itself;
// so serve.cpp is built into zatserve.so beside kzat, which only --serve
// opens.
//
// The module exports one C symbol, zat_preview_server, the record below.
//
// preview_serve(w, port, bind): serve_main of the module, loaded first. A
//   module that cannot be loaded or is not of this build: a message naming
//   the file and the reason, and status 1.
#pragma once
#include <string>

#include "kzat/driver/watch.h"

// Raised whenever serve_main or this record changes, so that a module of
// another build is refused rather than called wrongly.
constexpr int preview_abi = 1;

struct zat_preview_set {
  int abi;                                                   // preview_abi of the module's build
  int (*serve)(WatchSetup &w, int port, const std::string &bind); // serve_main
};

constexpr const char *preview_module = "zatserve.so";         // the module's file, in kzat's root folder
constexpr const char *preview_symbol = "zat_preview_server";  // its one exported symbol

int preview_serve(WatchSetup &w, int port, const std::string &bind);

// Start-up of kzat: the command line, the root folder, the script name, and
// the choice between batch compile-and-run and menu mode.
//
// zat_main(argc, argv): the whole program; returns the exit status
//   (0 run finished, 1 fatal path, 2 stopped by the user or a usage error,
//   or a named script that could not be read).
// The settings it reads from the command line live in kzat/base/config.h.
// set_signals(): installs the handlers for arithmetic faults, crashes and the
//   interrupt key (reported, then the abort flag is raised).
// set_fault_signals(): those for arithmetic faults and crashes alone (a
//   watch has its own for the interrupt key).
#pragma once
#include <string>

int zat_main(int argc, char **argv);

void set_signals();
void set_fault_signals();

// Start-up of kzat: the command line, the root folder, the script name, and
// the choice between batch compile-and-run and menu mode.
//
// zat_main(argc, argv): the whole program; returns the exit status
//   (0 run finished, 1 fatal path, 2 stopped by the user or a usage error,
//   or a named script that could not be read).
// root_dir(): the folder of the executable, with a trailing "/".
// set_root_dir(dir): another root folder ("" finds the executable's again).
// font_path(name) / exe_path(name): name inside the font/ and exe/ folders.
// env_get(name): the variable's value, "" when unset.
// out_file_name(): the name given by /OUT=, "" when none.
// thin_requested(): --thin was given.
// script_file_name(): the script's name as the run uses it.
// set_exit_status(status) / exit_status(): the status the run ends with; a
//   smaller status never lowers it.
// set_signals(): installs the handlers for arithmetic faults, crashes and the
//   interrupt key (reported, then the abort flag is raised).
#pragma once
#include <string>

int zat_main(int argc, char **argv);

const std::string &root_dir();
void set_root_dir(const std::string &dir);
std::string font_path(const std::string &name);
std::string exe_path(const std::string &name);
std::string env_get(const char *name);
const std::string &out_file_name();
bool thin_requested();
const std::string &script_file_name();
void set_exit_status(int status); // the status the run ends with, if larger
int exit_status();
void set_signals();

// Loadable modules: a shared object of the program's own, opened by name when
// a run first needs what it holds.
//
// module_entry(path, symbol, reason): the address of symbol in the shared
//   object at path, loading it (once; a later call finds it loaded). nullptr
//   when the file does not load or lacks the symbol, with reason set to the
//   loader's words without the file's name (the caller names the file).
#pragma once
#include <string>

void *module_entry(const std::string &path, const char *symbol, std::string &reason);

// A picture file that is either written whole or reported.
//
// A regular file (or a name not there yet) is written to a temporary file
// beside it, which takes the name only once every write and the close have
// succeeded, so that a failed picture never leaves a cut-off file that looks
// complete. A name that exists and is no regular file (/dev/stdout, a pipe,
// /dev/full), or is a symbolic link, is written directly; a failure there is
// reported all the same.
//
// outfile_open(o, name, mode): opens the picture for writing; false (errno
//   set, nothing created) when it cannot be.
// outfile_write(o, data, n): writes n bytes; a failure is remembered.
// outfile_close(o): flushes and closes, then puts the file in place; false
//   after any failed write or close, which is reported on standard error as
//   "kzat: cannot write NAME: REASON", raises the exit status to 1 and
//   removes the temporary file. Harmless on a closed file (true).
// outfile_report(name, err): that report alone, for a picture never opened.
// outfile_drop_temp(): removes the temporary file of the picture being
//   written, if any; safe in a signal handler (a crash keeps the old picture
//   and leaves nothing beside it).
// outfile_open_page(o, name, mode, unable, fatal): a device opening its page:
//   opens the picture, or says unable (a message format naming the file),
//   makes the report and ends on the fatal path with the text fatal.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

struct zat_outfile {
  FILE *f = nullptr; // the open file, nullptr when closed
  std::string name;  // the picture's name
  std::string temp;  // the temporary file written instead, "" when direct
  int err = 0;       // errno of the first failed write, 0 none
};

bool outfile_open(zat_outfile &o, const std::string &name, const char *mode);
void outfile_write(zat_outfile &o, const void *data, size_t n);
bool outfile_close(zat_outfile &o);
void outfile_report(const std::string &name, int err);
void outfile_drop_temp();
void outfile_open_page(zat_outfile &o, const std::string &name, const char *mode, const char *unable,
                       const char *fatal);

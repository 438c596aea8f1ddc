// Watch mode: the script is run, then run again each time it or a file the
// run read (an INCLUDE, a data or grid file, an EPS or image it placed) is
// saved, until the interrupt key or the script is deleted.
//
// Each run is made in this process by the caller's run function, which
// resets every module's state first and catches the fatal path, so that a
// run that ends there ends that run only. The files it read are learnt
// through files_record_inputs (lib/platform/files.h).
//
// watch_main(w): the watch loop; returns the exit status (0 at the end).
// watch_run(w): one run; its record.
#pragma once
#include <functional>
#include <string>
#include <vector>

struct WatchSetup {
  std::string script;             // the script, with its extension
  std::string picture;            // the picture the runs write
  std::string shown;              // its name in what the watch prints, "" the picture's
  std::function<int()> run;       // one run of the script; its exit status
  bool capture = false;           // keep the run's standard error (else it is the terminal's)
  bool wait_first = false;        // a run crashed the watch before: wait for a save first
  // Called after each run with its record; may be empty.
  std::function<void(const struct WatchRun &)> after_run;
  // Called once the loop ends; may be empty.
  std::function<void()> at_end;
};

struct WatchRun {
  bool updated = false;             // the run put a new picture in place
  int status = 0;                   // the run's exit status
  double seconds = 0;               // how long it took
  std::string errors;               // its standard error, when captured
  std::vector<std::string> inputs;  // the files it read
};

int watch_main(WatchSetup &w);
WatchRun watch_run(const WatchSetup &w);

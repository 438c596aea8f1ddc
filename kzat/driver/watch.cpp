#include "kzat/driver/watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include "kzat/base/msg.h"
#include "lib/platform/files.h"

namespace {

constexpr int quiet_ms = 5; // the quiet after a save's events that ends it

volatile sig_atomic_t interrupted = 0; // the interrupt key or a termination ends the watch

// The run in progress stops at once too; it closes its picture.
void on_interrupt(int) {
  interrupted = 1;
  abort_set_now();
}

// The loop waits in poll(), so the handlers must interrupt it: no restart.
void catch_interrupt() {
  struct sigaction sa {};
  sa.sa_handler = on_interrupt;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
  std::signal(SIGPIPE, SIG_IGN); // a browser that goes away is no reason to end
}

struct Stamp {
  bool there = false;
  ino_t ino = 0;
  timespec mtime{};
};

// The devices put a picture in place by a rename, so a new inode or time
// means the run wrote one; an unchanged stamp means it kept the old.
Stamp stamp(const std::string &path) {
  Stamp s;
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    s.there = true;
    s.ino = st.st_ino;
    s.mtime = st.st_mtim;
  }
  return s;
}

bool same(const Stamp &a, const Stamp &b) {
  return a.there == b.there && a.ino == b.ino && a.mtime.tv_sec == b.mtime.tv_sec &&
         a.mtime.tv_nsec == b.mtime.tv_nsec;
}

bool exists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::string dir_of(const std::string &path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string &path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folders watched (editors save by writing a new file and renaming it
// over the old, so the file's own watch would be lost) and the names in them
// that start a run.
struct Watcher {
  int fd = -1;                                   // the inotify instance
  std::map<int, std::string> dirs;               // watch descriptor to folder
  std::map<std::string, std::set<std::string>> names; // folder to the names in it
};

void watch_file(Watcher &wt, const std::string &path) {
  std::string dir = dir_of(path);
  if (!wt.names.count(dir)) {
    int wd = inotify_add_watch(wt.fd, dir.c_str(),
                               IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_ATTRIB);
    if (wd < 0) return;
    wt.dirs[wd] = dir;
  }
  wt.names[dir].insert(base_of(path));
}

// Whether the events waiting name a watched file.
bool read_events(Watcher &wt) {
  alignas(inotify_event) char buf[16384];
  bool hit = false;
  for (;;) {
    ssize_t n = read(wt.fd, buf, sizeof buf);
    if (n <= 0) break;
    for (char *p = buf; p < buf + n;) {
      auto *e = reinterpret_cast<inotify_event *>(p);
      auto d = wt.dirs.find(e->wd);
      if (d != wt.dirs.end() && e->len > 0 && wt.names[d->second].count(e->name)) hit = true;
      p += sizeof(inotify_event) + e->len;
    }
  }
  return hit;
}

// Waits up to ms for fd to be readable; false on the interrupt or timeout.
bool wait_readable(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, ms) > 0;
}

} // namespace

WatchRun watch_run(const WatchSetup &w) {
  WatchRun r;
  // The run's standard error goes to a file of its own while it runs: a
  // pipe read by nobody until the end would fill and stop the run.
  FILE *errs = w.capture ? std::tmpfile() : nullptr;
  int saved = -1;
  if (errs) {
    std::fflush(stderr);
    saved = dup(STDERR_FILENO);
    dup2(fileno(errs), STDERR_FILENO);
  }
  Stamp before = stamp(w.picture);
  std::vector<std::string> names;
  files_record_inputs(&names);
  auto start = std::chrono::steady_clock::now();
  r.status = w.run();
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  files_record_inputs(nullptr);
  std::fflush(stdout);
  if (errs) {
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::rewind(errs);
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, errs)) > 0;) r.errors.append(buf, n);
    std::fclose(errs);
  }
  r.updated = !same(before, stamp(w.picture)) && exists(w.picture);
  std::set<std::string> seen;
  for (const auto &n : names)
    if (seen.insert(n).second) r.inputs.push_back(n);
  return r;
}

int watch_main(WatchSetup &w) {
  catch_interrupt();
  Watcher wt;
  wt.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (wt.fd < 0) {
    std::perror("kzat: inotify");
    return 2;
  }
  watch_file(wt, w.script);
  bool ended_by_delete = false;
  const char *shown = (w.shown.empty() ? w.picture : w.shown).c_str();
  if (w.wait_first) {
    // The files the crashed run read are not known: the script is watched.
    std::printf("the run crashed; %s keeps the last good picture\n", shown);
    std::fflush(stdout);
  }
  for (bool first = true; !interrupted; first = false) {
    if (!first || !w.wait_first) {
      WatchRun r = watch_run(w);
      // The preview has the new picture before the line says so.
      if (w.after_run) w.after_run(r);
      if (r.updated)
        std::printf("updated %s in %.2f s\n", shown, r.seconds);
      else
        std::printf("the run failed; %s keeps the last good picture\n", shown);
      std::fflush(stdout);
      for (const auto &f : r.inputs) watch_file(wt, f);
    }
    // Wait for a save, then for the editor to finish writing: a save is
    // often several events (a rename, a write, a change of mode), which come
    // within a millisecond or two of each other; a run for each would draw
    // the same picture again.
    bool changed = false;
    while (!interrupted && !changed) {
      if (wait_readable(wt.fd, 200)) changed = read_events(wt);
      if (!exists(w.script)) break;
    }
    while (!interrupted && wait_readable(wt.fd, quiet_ms)) read_events(wt);
    if (!exists(w.script)) {
      // A rename over the script may leave it missing for a moment.
      if (wait_readable(wt.fd, 100)) read_events(wt);
      if (!exists(w.script)) {
        ended_by_delete = true;
        break;
      }
    }
  }
  if (ended_by_delete) std::printf("%s was deleted; watching ends\n", w.script.c_str());
  close(wt.fd);
  if (w.at_end) w.at_end();
  return 0;
}

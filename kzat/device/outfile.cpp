// Picture files written whole or reported.
#include "kzat/device/outfile.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include "kzat/base/config.h"
#include "kzat/base/mem.h"
#include "kzat/base/msg.h"

namespace {

// The finished file takes the name. An old file under it is swapped with the
// new one and then removed, rather than renamed over: the name holds a whole
// picture at every moment either way, but a rename over an old file makes
// ext4 write the new one out before the rename returns (20 ms for 10 MB, more
// than drawing it took). Where files cannot be swapped, or nothing is there
// yet, it is a rename.
bool replace(const std::string &temp, const std::string &name) {
  if (::syscall(SYS_renameat2, AT_FDCWD, temp.c_str(), AT_FDCWD, name.c_str(), RENAME_EXCHANGE) == 0) {
    ::unlink(temp.c_str()); // the old picture
    return true;
  }
  return std::rename(temp.c_str(), name.c_str()) == 0;
}

} // namespace

namespace {
// The temporary file being written, as a signal handler can read it: no
// string of the library's, only bytes and a flag set after them.
char temp_now[4096];
volatile sig_atomic_t temp_known = 0;

void remember_temp(const std::string &temp) {
  temp_known = 0;
  if (temp.size() >= sizeof temp_now) return;
  std::memcpy(temp_now, temp.c_str(), temp.size() + 1);
  temp_known = 1;
}
} // namespace

void outfile_drop_temp() {
  if (temp_known) ::unlink(temp_now);
  temp_known = 0;
}

bool outfile_open(zat_outfile &o, const std::string &name, const char *mode) {
  o = zat_outfile{};
  o.name = name;
  struct stat st {}, link {};
  bool exists = ::stat(name.c_str(), &st) == 0;
  // A link is written through, as a plain open would; so is anything that is
  // no regular file.
  bool linked = ::lstat(name.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
  if (linked || (exists && !S_ISREG(st.st_mode))) {
    o.f = std::fopen(name.c_str(), mode);
    return o.f != nullptr;
  }
  // A file the user may not write stays as it is.
  if (exists && ::access(name.c_str(), W_OK) != 0) return false;
  std::vector<char> temp(name.begin(), name.end());
  const char suffix[] = ".XXXXXX";
  temp.insert(temp.end(), suffix, suffix + sizeof suffix); // with its zero
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  // The finished file gets the permissions a plain open would have given
  // it, or those of the file it replaces.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, exists ? st.st_mode & 07777 : 0666 & ~mask);
  o.temp = temp.data();
  remember_temp(o.temp);
  o.f = ::fdopen(fd, mode);
  if (!o.f) {
    int err = errno;
    temp_known = 0;
    ::close(fd);
    ::unlink(o.temp.c_str());
    errno = err;
    return false;
  }
  return true;
}

void outfile_write(zat_outfile &o, const void *data, size_t n) {
  if (!o.f || n == 0) return;
  if (std::fwrite(data, 1, n, o.f) != n && o.err == 0) o.err = errno ? errno : EIO;
}

void outfile_report(const std::string &name, int err) {
  std::fflush(stdout);
  std::fprintf(stderr, "kzat: cannot write %s: %s\n", name.c_str(), std::strerror(err));
  set_exit_status(1);
}

void outfile_open_page(zat_outfile &o, const std::string &name, const char *mode, const char *unable,
                       const char *fatal) {
  if (outfile_open(o, name, mode)) return;
  int err = errno;
  msg_printf(unable, name.c_str());
  outfile_report(name, err);
  zat_abort(fatal);
}

bool outfile_close(zat_outfile &o) {
  if (!o.f) return true;
  int err = o.err;
  errno = 0;
  if (std::fflush(o.f) != 0 && err == 0) err = errno ? errno : EIO;
  if (std::ferror(o.f) && err == 0) err = errno ? errno : EIO;
  // No fsync, and no waiting for the disk in replace(): a run that fails or
  // is stopped never leaves a cut picture under the name, and only a crash of
  // the whole machine could still lose the new one, which its script makes
  // again. Waiting for the disk on every run would cost more than drawing.
  if (std::fclose(o.f) != 0 && err == 0) err = errno ? errno : EIO;
  o.f = nullptr;
  if (err == 0 && !o.temp.empty() && !replace(o.temp, o.name)) err = errno;
  if (err != 0) {
    if (!o.temp.empty()) ::unlink(o.temp.c_str());
    temp_known = 0;
    outfile_report(o.name, err);
    return false;
  }
  temp_known = 0;
  return true;
}

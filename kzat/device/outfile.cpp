// Picture files written whole or reported.
#include "kzat/device/outfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "kzat/driver/config.h"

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
  o.f = ::fdopen(fd, mode);
  if (!o.f) {
    int err = errno;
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

bool outfile_close(zat_outfile &o) {
  if (!o.f) return true;
  int err = o.err;
  errno = 0;
  if (std::fflush(o.f) != 0 && err == 0) err = errno ? errno : EIO;
  if (std::ferror(o.f) && err == 0) err = errno ? errno : EIO;
  // A file on disk must reach it whole before it takes the picture's name.
  if (!o.temp.empty() && err == 0 && ::fsync(::fileno(o.f)) != 0 && errno != EINVAL) err = errno;
  if (std::fclose(o.f) != 0 && err == 0) err = errno ? errno : EIO;
  o.f = nullptr;
  if (err == 0 && !o.temp.empty() && std::rename(o.temp.c_str(), o.name.c_str()) != 0) err = errno;
  if (err != 0) {
    if (!o.temp.empty()) ::unlink(o.temp.c_str());
    outfile_report(o.name, err);
    return false;
  }
  return true;
}

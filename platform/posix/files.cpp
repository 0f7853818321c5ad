// Files named on the command line, opened for reading on POSIX.
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/backend.h"
#include "platform/posix/posix.h"

// The name NUL-ended in out (room for PATH_MAX bytes); false when it holds
// a NUL of its own or is too long to be a name.
static bool NameOf(const uint8_t* name, int n, char (&out)[4096]) {
  if (n <= 0 || n >= static_cast<int>(sizeof out) || memchr(name, 0, static_cast<size_t>(n)) != nullptr)
    return false;
  memcpy(out, name, static_cast<size_t>(n));
  out[n] = 0;
  return true;
}

// The refusal of a name as this system numbers it.
static int NameError(int e) {
  if (e == ENOENT) return kErrFileNotFound;
  if (e == ENOTDIR || e == ENAMETOOLONG || e == ELOOP) return kErrPathNotFound;
  return MapErrno(e);
}

int SysFileKind(const uint8_t* name, int n, bool* regular) {
  char path[4096];
  if (!NameOf(name, n, path)) return n == 0 ? kErrFileNotFound : kErrPathNotFound;
  struct stat st;
  if (stat(path, &st) != 0) return NameError(errno);
  // A folder cannot be read as a text, as DOS says of one.
  if (S_ISDIR(st.st_mode)) return kErrAccessDenied;
  *regular = S_ISREG(st.st_mode);
  return 0;
}

int SysOpenFile(const uint8_t* name, int n, int* handle) {
  char path[4096];
  if (!NameOf(name, n, path)) return n == 0 ? kErrFileNotFound : kErrPathNotFound;
  int fd;
  do fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return NameError(errno);
  *handle = fd;
  return 0;
}

void SysCloseFile(int handle) { close(handle); }

int SysFilePosition(int handle, int64_t* at) {
  const off_t r = lseek(handle, 0, SEEK_CUR);
  if (r < 0) return MapErrno(errno);
  *at = r;
  return 0;
}

int SysSetFilePosition(int handle, int64_t at) {
  if (lseek(handle, static_cast<off_t>(at), SEEK_SET) < 0) return MapErrno(errno);
  return 0;
}

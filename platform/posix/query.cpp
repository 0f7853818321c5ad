// The system queries on POSIX: the clock, the file system of the current
// directory as drive 0, the process environment, the kernel's release as
// the version, the terminal's size.
#include "platform/query.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include "platform/backend.h"
#include "platform/paths.h"
#include "platform/posix/posix.h"

extern char** environ;

// A clock that gives no date of the years 0 to 65,535 (which the C library
// cannot break down, or whose year the report's 16-bit field would wrap)
// reads as a clock never set: Tuesday 1.1.1980 at 0.0.0, the first day a PC
// knows.
void GetDateAndClock(DateInfo& date, ClockInfo& clock) {
  const time_t t = time(nullptr);
  struct tm tm;
  if (localtime_r(&t, &tm) == nullptr || tm.tm_year < -1900 || tm.tm_year > 65535 - 1900) {
    date = {1980, 1, 1, 2};
    clock = {0, 0, 0};
    return;
  }
  date = {static_cast<uint16_t>(tm.tm_year + 1900), static_cast<uint16_t>(tm.tm_mon + 1),
          static_cast<uint16_t>(tm.tm_mday), static_cast<uint16_t>(tm.tm_wday)};
  // A leap second is shown as the last second of its minute.
  clock = {static_cast<uint16_t>(tm.tm_hour), static_cast<uint16_t>(tm.tm_min),
           static_cast<uint16_t>(tm.tm_sec > 59 ? 59 : tm.tm_sec)};
}

// The free or total bytes of the current directory's file system; -1 for any
// other drive, when it cannot be read, or when it reports no blocks at all
// or blocks of no size: a drive that cannot be read.
static int64_t Disk(uint8_t drive, bool free) {
  struct statvfs vs;
  if (drive != 0 || statvfs(".", &vs) != 0 || vs.f_blocks == 0 || vs.f_frsize == 0) return -1;
  return SaturatedProduct(free ? vs.f_bavail : vs.f_blocks, vs.f_frsize);
}

int64_t SaturatedProduct(uint64_t a, uint64_t b) {
  constexpr uint64_t kMost = 0x7FFFFFFFFFFFFFFF;
  uint64_t product = 0;
  if (__builtin_mul_overflow(a, b, &product) || product > kMost) return static_cast<int64_t>(kMost);
  return static_cast<int64_t>(product);
}

int64_t DiskFreeBytes(uint8_t drive) { return Disk(drive, true); }
int64_t DiskSizeBytes(uint8_t drive) { return Disk(drive, false); }

// Room for a working directory deeper than the kernel's own limit of one
// page: the C library then finds it by walking up the tree.
static char Cwd[65536];

int SysCurrentDrive() { return 0; }

// The entry of the directory parent that is the directory of here: its name
// into name (room for 256); false when there is none.
static bool NameIn(int parent, const struct stat& here, char* name) {
  struct stat up;
  if (fstat(parent, &up) != 0) return false;
  // Listed through a descriptor of its own, so that parent stays as it is.
  const int list = openat(parent, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* d = list >= 0 ? fdopendir(list) : nullptr;
  if (d == nullptr) {
    if (list >= 0) close(list);
    return false;
  }
  bool found = false;
  for (const struct dirent* e; !found && (e = readdir(d)) != nullptr;) {
    const bool dot = e->d_name[0] == '.' && (e->d_name[1] == 0 || (e->d_name[1] == '.' && e->d_name[2] == 0));
    // A file system mounted here shows its mount point's own number.
    if (dot || (e->d_ino != here.st_ino && here.st_dev == up.st_dev) || strlen(e->d_name) > 255) continue;
    struct stat st;
    if (fstatat(parent, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_ino == here.st_ino &&
        st.st_dev == here.st_dev) {
      strcpy(name, e->d_name);
      found = true;
    }
  }
  closedir(d);
  return found;
}

// A working directory deeper than even Cwd holds: found by walking up from
// it to the root, each directory's name looked up in its parent; only the
// first kSysPath bytes are kept, the part a report can show.
static bool DeepDirectory(SysPath& out) {
  out.len = 0;
  int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat here;
  if (fd < 0 || fstat(fd, &here) != 0) {
    if (fd >= 0) close(fd);
    return false;
  }
  for (;;) {
    const int parent = openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(fd);
    fd = parent;
    struct stat up;
    if (fd < 0 || fstat(fd, &up) != 0) break;
    if (up.st_ino == here.st_ino && up.st_dev == here.st_dev) {  // the root
      close(fd);
      if (out.len > 0) out.len--;  // "/" + name + "/" ... without the leading "/"
      memmove(out.text, out.text + 1, out.len);
      return true;
    }
    char name[256];
    if (!NameIn(fd, here, name)) break;
    // "/" + name in front of what was found below, cut to the room.
    const int k = 1 + static_cast<int>(strlen(name));
    const int keep = out.len + k > kSysPath ? kSysPath - k : out.len;
    memmove(out.text + k, out.text, static_cast<size_t>(keep));
    out.text[0] = '/';
    memcpy(out.text + 1, name, static_cast<size_t>(k - 1));
    out.len = static_cast<uint16_t>(k + keep);
    here = up;
  }
  if (fd >= 0) close(fd);
  out.len = 0;
  return false;
}

bool SysDriveDirectory(int drive, SysPath& out) {
  out.len = 0;
  if (drive != 0) return false;
  if (getcwd(Cwd, sizeof Cwd) == nullptr) return errno == ERANGE && DeepDirectory(out);
  if (Cwd[0] != '/') return false;
  AssignPath(out, reinterpret_cast<const uint8_t*>(Cwd + 1), static_cast<int>(strlen(Cwd + 1)));
  return true;
}

bool SysRealDirectory(const SysPath& dir, SysPath& out) {
  char name[kSysPath + 1], real[PATH_MAX];
  memcpy(name, dir.text, dir.len);
  name[dir.len] = 0;
  if (realpath(name, real) == nullptr) return false;
  AssignPath(out, reinterpret_cast<const uint8_t*>(real), static_cast<int>(strlen(real)));
  return true;
}

bool SysIsFile(const SysPath& name) {
  char path[kSysPath + 1];
  struct stat st;
  if (name.len == 0 || memchr(name.text, 0, name.len) != nullptr) return false;
  memcpy(path, name.text, name.len);
  path[name.len] = 0;
  return stat(path, &st) == 0 && !S_ISDIR(st.st_mode);
}

const PathDialect& SystemPaths = kPosixPaths;

// Names are case-sensitive here.
bool SysEnvNamesIgnoreCase() { return false; }

static int32_t EnvAt = 0;  // the walk's next entry in environ

void SysEnvRewind() { EnvAt = 0; }

int SysEnvNext(const uint8_t** bytes) {
  if (environ == nullptr || environ[EnvAt] == nullptr) return -1;
  *bytes = reinterpret_cast<const uint8_t*>(environ[EnvAt]);
  return static_cast<int>(strlen(environ[EnvAt++]));
}

// The leading number of text, at most 255; text moves past it.
static uint16_t ReleaseNumber(const char*& text) {
  unsigned n = 0;
  for (; *text >= '0' && *text <= '9'; text++)
    if (n < 255) n = n * 10 + static_cast<unsigned>(*text - '0');
  return static_cast<uint16_t>(n < 255 ? n : 255);
}

uint16_t GetDosVersion() {
  struct utsname u;
  if (uname(&u) != 0) return 0;
  const char* r = u.release;
  const uint16_t major = ReleaseNumber(r);
  if (*r == '.') r++;
  const uint16_t minor = ReleaseNumber(r);
  return static_cast<uint16_t>(major | (minor << 8));
}

static bool WindowSize(int fd, struct winsize& ws) {
  return ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0;
}

bool SysScreenSize(int* columns, int* rows) {
  struct winsize ws = {};
  bool known = false;
  const int tty = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (tty >= 0) {
    known = WindowSize(tty, ws);
    close(tty);
  }
  if (!known) known = WindowSize(1, ws) || WindowSize(2, ws);
  *columns = ws.ws_col;
  *rows = ws.ws_row;
  return known;
}


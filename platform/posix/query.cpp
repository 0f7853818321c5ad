// The system queries on POSIX: the clock, the file system of the current
// directory as drive 0, the process environment, the kernel's release as
// the version, the terminal's size.
#include "platform/query.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/auxv.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include "platform/backend.h"
#include "platform/paths.h"
#include "platform/posix/posix.h"

extern char** environ;

void GetDateAndClock(DateInfo& date, ClockInfo& clock) {
  const time_t t = time(nullptr);
  struct tm tm;
  localtime_r(&t, &tm);
  date = {static_cast<uint16_t>(tm.tm_year + 1900), static_cast<uint16_t>(tm.tm_mon + 1),
          static_cast<uint16_t>(tm.tm_mday), static_cast<uint16_t>(tm.tm_wday)};
  // A leap second is shown as the last second of its minute.
  clock = {static_cast<uint16_t>(tm.tm_hour), static_cast<uint16_t>(tm.tm_min),
           static_cast<uint16_t>(tm.tm_sec > 59 ? 59 : tm.tm_sec)};
}

// The memory the kernel reports as available to a new program, in bytes:
// MemAvailable of /proc/meminfo, else the free memory that sysinfo tells.
int64_t SysAvailableMemory() {
  char text[512];
  const int fd = open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
  const ssize_t n = fd >= 0 ? read(fd, text, sizeof text - 1) : -1;
  if (fd >= 0) close(fd);
  if (n > 0) {
    text[n] = 0;
    const char* at = strstr(text, "MemAvailable:");
    if (at != nullptr) return strtoll(at + 13, nullptr, 10) * 1024;  // given in kB
  }
  struct sysinfo si;
  if (sysinfo(&si) != 0) return 0;
  return static_cast<int64_t>(si.freeram) * si.mem_unit;
}

// The free or total bytes of the current directory's file system; -1 for any
// other drive, when it cannot be read, or when it reports no blocks at all.
static int64_t Disk(uint8_t drive, bool free) {
  struct statvfs vs;
  if (drive != 0 || statvfs(".", &vs) != 0 || vs.f_blocks == 0) return -1;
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

bool SysDriveDirectory(int drive, SysPath& out) {
  out.len = 0;
  if (drive != 0 || getcwd(Cwd, sizeof Cwd) == nullptr || Cwd[0] != '/') return false;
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

// The name the kernel was given to start the program, as it was given.
void ProgramPath(SysPath& out) {
  out.len = 0;
  const char* name = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  if (name == nullptr && ProgramArgCount > 0) name = ProgramArgs[0];
  if (name != nullptr) AssignPath(out, reinterpret_cast<const uint8_t*>(name), static_cast<int>(strlen(name)));
}

// The system queries on POSIX: the clock, the file system of the current
// directory as drive 0, the process environment, the kernel's release as
// the version, the terminal's size.
#include "platform/query.h"

#include <fcntl.h>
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

#include "platform/cp437.h"
#include "platform/paths.h"
#include "platform/posix/posix.h"

extern char** environ;

static struct tm Now() {
  const time_t t = time(nullptr);
  struct tm tm;
  localtime_r(&t, &tm);
  return tm;
}

DateInfo GetDateInfo() {
  const struct tm tm = Now();
  return {static_cast<uint16_t>(tm.tm_year + 1900), static_cast<uint16_t>(tm.tm_mon + 1),
          static_cast<uint16_t>(tm.tm_mday), static_cast<uint16_t>(tm.tm_wday)};
}

ClockInfo GetClock() {
  const struct tm tm = Now();
  // A leap second is shown as the last second of its minute.
  return {static_cast<uint16_t>(tm.tm_hour), static_cast<uint16_t>(tm.tm_min),
          static_cast<uint16_t>(tm.tm_sec > 59 ? 59 : tm.tm_sec)};
}

// The memory the kernel reports as available to a new program, in bytes:
// MemAvailable of /proc/meminfo, else the free memory that sysinfo tells.
static int64_t AvailableMemory() {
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

int32_t FreeMemory() {
  constexpr int64_t kMost = 655360;  // the most a program's working memory had
  const int64_t avail = AvailableMemory();
  return static_cast<int32_t>(avail < kMost ? avail : kMost);
}

// The free or total bytes of the current directory's file system; -1 for any
// other drive, when it cannot be read, or when it reports no blocks at all.
static int64_t Disk(uint8_t drive, bool free) {
  struct statvfs vs;
  if (drive != 0 || statvfs(".", &vs) != 0 || vs.f_blocks == 0) return -1;
  return static_cast<int64_t>(free ? vs.f_bavail : vs.f_blocks) *
         static_cast<int64_t>(vs.f_frsize);
}

int64_t DiskFreeBytes(uint8_t drive) { return Disk(drive, true); }
int64_t DiskSizeBytes(uint8_t drive) { return Disk(drive, false); }

// The current directory without its leading "/"; false when it cannot be had.
static bool CurrentDir(Str255& out) {
  char path[4096];
  StrClear(out);
  if (getcwd(path, sizeof path) == nullptr || path[0] != '/') return false;
  SystemToCp437(path + 1, static_cast<int>(strlen(path + 1)), out);
  return true;
}

void CurrentDirectory(uint8_t drive, int capacity, Str255& out) {
  Str255 dir;
  StrAssignText(out, "/");
  if (drive == 0 && CurrentDir(dir)) StrAppendStr(out, dir);
  if (out.len > capacity) out.len = static_cast<uint8_t>(capacity);
}

int32_t EnvEntryCount() {
  int32_t n = 0;
  while (environ != nullptr && environ[n] != nullptr) n++;
  return n;
}

void EnvEntry(int32_t i, Str255& out) {
  StrClear(out);
  if (i < 1 || environ == nullptr) return;
  for (int32_t k = 0; environ[k] != nullptr; k++) {
    if (k == i - 1) {
      SystemToCp437(environ[k], static_cast<int>(strlen(environ[k])), out);
      return;
    }
  }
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

void InitScreen() {
  struct winsize ws = {};
  bool known = false;
  const int tty = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (tty >= 0) {
    known = WindowSize(tty, ws);
    close(tty);
  }
  if (!known) known = WindowSize(1, ws) || WindowSize(2, ws);
  int cols = known ? ws.ws_col : 80, rows = known ? ws.ws_row : 25;
  if (cols > 256) cols = 256;
  if (rows > 256) rows = 256;
  ScreenMax = static_cast<uint16_t>(((rows - 1) << 8) | (cols - 1));
}

void ProgramPath(Str255& out) {
  StrClear(out);
  const char* name = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  if (name == nullptr && ProgramArgCount > 0) name = ProgramArgs[0];
  if (name != nullptr) SystemToCp437(name, static_cast<int>(strlen(name)), out);
}

static bool IsFile(const Str255& name) {
  char path[4096];
  struct stat st;
  return name.len > 0 && Cp437ToSystem(name, path, sizeof path) && stat(path, &st) == 0 &&
         !S_ISDIR(st.st_mode);
}

static int NoDrive() { return 0; }

static bool DriveDirectory(int, Str255& out) { return CurrentDir(out); }

static const PathProbe kProbe = {IsFile, NoDrive, DriveDirectory};

void FindOnPath(const Str255& name, const Str255& list, Str255& out) {
  FindOnPathIn(kPosixPaths, kProbe, name, list, out);
}

void ExpandPath(const Str255& name, Str255& out) { ExpandPathIn(kPosixPaths, kProbe, name, out); }

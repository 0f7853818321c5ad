// What the POSIX backend asks of Linux's kernel alone (platform/posix/
// posix.h, platform/backend.h): the memory it can still give, the program's
// own file and command line, its memory kept from other processes, the
// parent's end as a signal, a process's state, Linux's own stray signals,
// random bytes and a file in memory, each from /proc, prctl, getauxval or
// the kernel's own calls.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/auxv.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include "platform/query.h"
#include "platform/system.h"
#include "platform/posix/posix.h"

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

// The name the kernel was given to start the program, as it was given.
void ProgramPath(SysPath& out) {
  out.len = 0;
  const char* name = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  if (name == nullptr && ProgramArgCount > 0) name = ProgramArgs[0];
  if (name != nullptr) AssignPath(out, reinterpret_cast<const uint8_t*>(name), static_cast<int>(strlen(name)));
}

// Not dumpable: no core, and neither ptrace nor /proc/PID/mem reaches the
// keys typed, not even for the same user.
void GuardMemory() { prctl(PR_SET_DUMPABLE, 0, 0, 0, 0); }

bool OwnFileName(char* out, size_t cap) {
  const ssize_t n = readlink("/proc/self/exe", out, cap - 1);
  if (n <= 0) return false;
  out[n] = 0;
  return true;
}

void SignalAtParentEnd(int sig) { prctl(PR_SET_PDEATHSIG, sig); }

// The words become NULs, and the NUL that ends the last word a blank: Linux
// then shows the command line only up to its first NUL, the one after the
// program's name, so that not even the words' length can be read. The words
// are gone from argv as well: they were read before this.
bool HideCommandLine() {
  if (ProgramArgCount < 2) return true;
  char* end = ProgramArgs[ProgramArgCount - 1] + strlen(ProgramArgs[ProgramArgCount - 1]);
  for (int a = 1; a < ProgramArgCount; a++)
    memset(ProgramArgs[a], 0, strlen(ProgramArgs[a]));
  *end = ' ';
  return true;
}

// The stack fault of the coprocessor, I/O becoming possible and the power's
// failing.
int SystemStraySignals(const int** out) {
  static const int kLinuxOwn[] = {SIGSTKFLT, SIGIO, SIGPWR};
  *out = kLinuxOwn;
  return sizeof kLinuxOwn / sizeof kLinuxOwn[0];
}

bool RandomBytes(uint8_t* out, size_t n) {
  return getrandom(out, n, 0) == static_cast<ssize_t>(n);
}

int MemoryFile() { return memfd_create("salpo", MFD_CLOEXEC); }

// The state letter after the name in /proc/PID/stat: Z or X once ended.
bool ProcessEnded(pid_t pid) {
  char path[40], text[256];
  snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  const int f = open(path, O_RDONLY | O_CLOEXEC);
  if (f < 0) return false;  // no /proc to tell
  const ssize_t n = read(f, text, sizeof text - 1);
  close(f);
  if (n <= 0) return false;
  text[n] = 0;
  const char* state = strrchr(text, ')');
  return state != nullptr && state[1] == ' ' && (state[2] == 'Z' || state[2] == 'X');
}


// What the POSIX backend asks of Linux alone (platform/posix/posix.h): the
// memory the kernel can still give, the program's own file, its memory kept
// from other processes, the parent's end as a signal, a process's state and
// a file's access ACL, each from /proc, prctl, getauxval or an extended
// attribute.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/auxv.h>
#include <sys/prctl.h>
#include <sys/sysinfo.h>
#include <sys/xattr.h>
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

// The ACL is the extended attribute system.posix_acl_access, read through
// /proc/self/fd where the opened file has no name to give.
int ReadAccessAcl(int fd, const char* name, AclEntry* out, int cap) {
  static const char kAccessAcl[] = "system.posix_acl_access";
  char self[40];
  snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  uint8_t acl[4 + 8 * 256];
  ssize_t n = getxattr(self, kAccessAcl, acl, sizeof acl);
  if (n < 0 && errno == ENOENT && name != nullptr) n = getxattr(name, kAccessAcl, acl, sizeof acl);
  if (n < 0) return errno == ENODATA || errno == ENOTSUP ? 0 : -1;
  // Little-endian: a version of 4 bytes, then entries of a tag and the
  // permissions (2 bytes each) and an id (4 bytes).
  if (n < 4 || (n - 4) % 8 != 0 || acl[0] != 2 || acl[1] != 0 || acl[2] != 0 || acl[3] != 0)
    return -1;
  enum { kUser = 0x02, kGroup = 0x08, kMask = 0x10 };
  int count = 0;
  for (ssize_t at = 4; at < n && count < cap; at += 8) {
    const int tag = acl[at] | acl[at + 1] << 8;
    if (tag != kUser && tag != kGroup && tag != kMask) continue;
    out[count].kind = tag == kUser ? kAclUser : tag == kGroup ? kAclGroup : kAclMask;
    out[count].perm = static_cast<uint8_t>(acl[at + 2] & 7);
    out[count].id = acl[at + 4] | acl[at + 5] << 8 | acl[at + 6] << 16 |
                    static_cast<uint32_t>(acl[at + 7]) << 24;
    count++;
  }
  return count;
}

// What the POSIX backend asks of Linux's file system alone (platform/posix/
// posix.h): a folder opened only to be walked through (O_PATH), and what a
// file's access ACL, kept as the extended attribute system.posix_acl_access,
// lets others do.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/posix/posix.h"

int OpenToWalk(int at, const char* name) {
  return openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The entries of the ACL's named users and groups and its mask (the owner's,
// the owning group's and the others' entries are the mode's bits), read
// through /proc/self/fd where the opened file has no name to give, the
// folders opened to walk included.
int AclForOthers(int fd, const char* name, bool (*ownGroup)(gid_t)) {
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
  int mask = 7, named = 0;
  for (ssize_t at = 4; at < n; at += 8) {
    const int tag = acl[at] | acl[at + 1] << 8;
    const int perm = acl[at + 2] & 7;
    const uint32_t id = acl[at + 4] | acl[at + 5] << 8 | acl[at + 6] << 16 |
                        static_cast<uint32_t>(acl[at + 7]) << 24;
    if (tag == kMask) mask = perm;
    if (tag == kUser && id != getuid() && id != 0) named |= perm;
    if (tag == kGroup && id != 0 && !ownGroup(static_cast<gid_t>(id))) named |= perm;
  }
  return named & mask;
}

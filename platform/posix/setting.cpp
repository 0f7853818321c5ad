// The screen lock's password setting on POSIX: the places, the file, and the
// hash, a salted yescrypt hash of crypt(3)'s form (HashPhrase). The places,
// in order:
//   $XDG_CONFIG_HOME/salpo/salasana, when XDG_CONFIG_HOME is absolute
//   ~/.config/salpo/salasana (HOME, or the user database without it)
//   the same in the user database's home, when HOME names another folder
//   etc/salpo/salasana beside the program (a build tree ships it there)
//   SALPO_SETTING_DIR/salasana, the system-wide one that installing puts
// Anything at a place counts as being there, a dangling link included, and
// so does a folder on the way that is not one. A place is trusted only when
// nobody but the user and root could have put there what is found, or taken
// away what is not: the file is a regular file of the user or root, and each
// folder on the way, from the user's home (or from "/" outside it) and
// through every link, belongs to the user or root. None of them may be open
// to others' writing, a sticky folder aside; one that its group may write
// passes only when that group is the user's own private group (his primary
// group, of his name, with no other member and no other account's primary
// group), as the user-private-group umask 002 gives. An access ACL that
// lets another user or group write counts as others' writing. The user's
// own setting may not be read by others either, since its hash could be
// tried offline; the shipped ones are read by all. Another user's link in
// a sticky folder open to all is not followed, as the kernel's
// protected_symlinks rule has it. The way is judged by what is opened, one
// name at a time.
#include "platform/setting.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <limits.h>
#include <pwd.h>
#include <stdio.h>
#include <dirent.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/backend.h"
#include "platform/posix/posix.h"
#include "platform/secret.h"
#include "platform/system.h"

static const char kUserFile[] = "salpo/salasana";
static const char kBesideProgram[] = "etc/salpo/salasana";
static const char kSystemFile[] = SALPO_SETTING_DIR "/salasana";
static const char kNewHashMethod[] = "$y$";  // yescrypt at its default cost
// The methods a setting may use: crypt(3)'s strong ones.
static const char* const kMethods[] = {"$y$", "$gy$", "$7$", "$2b$", "$6$"};

const SettingNames kSettingNames = {
    "salpo-asetus", "--help", "$XDG_CONFIG_HOME/salpo/salasana (tai ~/.config/salpo/salasana)",
    "man salpo-asetus", "XDG_CONFIG_HOME", "k\x84ytt\x84j\x84n kotihakemistoa"};

static int File = -1;  // the setting opened by SysOpenSetting
// Room for a hash crypt(3) gives, and for a new hash's setting.
constexpr size_t kHashRoom = 512;

static void Name(const char* path, Str255& where) {
  SystemToCp437(path, static_cast<int>(strlen(path)), where);
}

// The text into out without its trailing slashes ("/" stays); false when it
// does not fit.
static bool Folder(const char* text, char* out, size_t cap) {
  size_t n = strlen(text);
  while (n > 1 && text[n - 1] == '/') n--;
  if (n >= cap) return false;
  memcpy(out, text, n);
  out[n] = 0;
  return true;
}

// The user database's home folder.
static bool DatabaseHome(char* out, size_t cap) {
  const struct passwd* pw = getpwuid(getuid());
  const char* home = pw != nullptr ? pw->pw_dir : nullptr;
  return home != nullptr && home[0] == '/' && Folder(home, out, cap);
}

// HOME when it is absolute, else the user database's home folder; *fromEnv
// tells which.
static bool HomeFolder(char* out, size_t cap, bool* fromEnv = nullptr) {
  const char* home = getenv("HOME");
  const bool env = home != nullptr && home[0] == '/';
  if (fromEnv != nullptr) *fromEnv = env;
  if (!env) return DatabaseHome(out, cap);
  return Folder(home, out, cap);
}

// XDG_CONFIG_HOME when it is absolute; a relative one does not count.
static bool ConfigHome(char* out, size_t cap) {
  const char* xdg = getenv("XDG_CONFIG_HOME");
  return xdg != nullptr && xdg[0] == '/' && Folder(xdg, out, cap);
}

static bool Join(char* out, size_t cap, const char* a, const char* b) {
  const int n = snprintf(out, cap, "%s/%s", strcmp(a, "/") == 0 ? "" : a, b);
  return n > 0 && static_cast<size_t>(n) < cap;
}

// True when no account but the named one has the group as its primary
// group. The whole user database is listed; one that cannot be listed to
// its end counts as shared.
static bool NobodyElsesPrimary(gid_t gid, const char* name) {
  bool alone = true;
  setpwent();
  for (;;) {
    errno = 0;
    const struct passwd* pw = getpwent();
    if (pw == nullptr) {
      if (errno != 0 && errno != ENOENT) alone = false;
      break;
    }
    if (pw->pw_gid == gid && strcmp(pw->pw_name, name) != 0) alone = false;
  }
  endpwent();
  return alone;
}

// The user's own private group, as the user-private-group scheme gives one:
// his primary group, of his name, with nobody else in the group database
// and nobody else's primary group. Only that group may write what the
// setting's trust rests on.
static bool PrivateGroup(gid_t gid) {
  static int known = -1;  // the answer for the primary group, once asked
  static gid_t primary = 0;
  if (known < 0) {
    known = 0;
    const struct passwd* pw = getpwuid(getuid());
    char name[256];
    if (pw != nullptr && strlen(pw->pw_name) < sizeof name) {
      primary = pw->pw_gid;
      strcpy(name, pw->pw_name);
      const struct group* gr = getgrgid(primary);
      if (gr != nullptr && strcmp(gr->gr_name, name) == 0) {
        known = 1;
        for (char* const* m = gr->gr_mem; *m != nullptr; m++)
          if (strcmp(*m, name) != 0) known = 0;
      }
      if (known == 1 && !NobodyElsesPrimary(primary, name)) known = 0;
    }
  }
  return known == 1 && gid == primary;
}

// Who but the user and root could change the opened file or folder of
// status st: another owner, or a writer the access ACL admits (acl, as
// AclForOthers gives it; below 0 when it could not be read), all, or a
// group not the user's private one. A sticky folder, when sticky counts,
// lets nobody else rename or remove what is the user's in it: nobody then.
enum Writer : uint8_t { kNoWriter, kOtherOwner, kAclWriter, kAllWrite, kGroupWrite, kWriterUnknown };
static Writer OtherWriter(const struct stat& st, int acl, bool sticky) {
  if (st.st_uid != getuid() && st.st_uid != 0) return kOtherOwner;
  if (sticky && (st.st_mode & S_ISVTX) != 0) return kNoWriter;
  // Under an ACL the mode's group bits are its mask: the ACL is named first.
  if (acl < 0) return kWriterUnknown;
  if ((acl & 2) != 0) return kAclWriter;
  if ((st.st_mode & S_IWOTH) != 0) return kAllWrite;
  if ((st.st_mode & S_IWGRP) != 0 && !PrivateGroup(st.st_gid)) return kGroupWrite;
  return kNoWriter;
}

// A folder that the user can trust: his or root's, and open to nobody
// else's writing (his private group aside) unless sticky.
static SettingState TrustFolder(const struct stat& st, int fd, const char* name) {
  if (!S_ISDIR(st.st_mode)) return kSettingNotFolder;
  switch (OtherWriter(st, AclForOthers(fd, name, PrivateGroup), true)) {
    case kNoWriter: return kSettingOpen;
    case kOtherOwner: return kSettingFolderNotOwned;
    case kAclWriter: return kSettingAclWritable;
    case kAllWrite: return kSettingFolderWritable;
    case kGroupWrite: return kSettingFolderGroupWritable;
    case kWriterUnknown: break;
  }
  return kSettingUnreadable;
}

// The kernel's protected_symlinks rule: in a sticky folder that all may
// write, only a link of the follower's or of the folder's owner is followed.
static bool LinkMayBeFollowed(int dir, const char* part) {
  struct stat folder, link;
  if (fstat(dir, &folder) != 0 || fstatat(dir, part, &link, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if ((folder.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return true;
  return link.st_uid == getuid() || link.st_uid == folder.st_uid;
}

// The setting's way is walked one name at a time, each folder opened
// without following a link and judged by what was opened, and the file
// opened in the last folder judged: no name is looked up twice, so that
// nothing turned meanwhile can lead the walk elsewhere. A link is read and
// its target walked the same way, up to kMostLinks of them. The folders
// above the user's home are not judged: the home is his as it is.
constexpr int kMostLinks = 40;

struct Walk {
  const char* home;  // null when unknown
  size_t required;   // a folder missing within the first so many bytes of the path is a fault
  SettingState missing;  // that fault
  int links;         // followed so far
  Str255* where;
};

// One way: text, absolute or relative to the folder at (named so), its
// last name the file when file is set. Its folders are judged when judge
// is set; link names the link whose target text is (null for the path
// itself). *out gets the opened folder or file.
static SettingState WalkWay(Walk& w, int at, const char* atName, const char* text, bool judge,
                            const char* link, bool file, int* out) {
  char name[PATH_MAX];
  size_t named = 0;
  *out = -1;
  // Where the judging starts: at the home for a way through it.
  size_t unjudged = 0;  // names ending up to here are the home's ancestors
  int dir;
  if (text[0] == '/') {
    dir = OpenToWalk(AT_FDCWD, "/");
    const size_t h = w.home != nullptr ? strlen(w.home) : 0;
    if (h > 1 && strncmp(text, w.home, h) == 0 && (text[h] == '/' || text[h] == 0))
      unjudged = static_cast<size_t>(strrchr(w.home, '/') - w.home);
    name[0] = 0;
  } else {
    dir = fcntl(at, F_DUPFD_CLOEXEC, 0);
    named = strlen(atName);
    if (named >= sizeof name) named = sizeof name - 1;
    memcpy(name, atName, named);
    name[named] = 0;
  }
  if (dir < 0) return kSettingUnreadable;
  SettingState s = kSettingOpen;
  struct stat st;
  if (text[0] == '/' && judge && unjudged == 0) {
    s = fstat(dir, &st) != 0 ? kSettingUnreadable : TrustFolder(st, dir, "/");
    if (s != kSettingOpen) Name("/", *w.where);
  }
  for (size_t p = 0; s == kSettingOpen;) {
    while (text[p] == '/') p++;
    if (text[p] == 0) break;  // the way ends in a folder
    size_t q = p;
    while (text[q] != 0 && text[q] != '/') q++;
    size_t r = q;
    while (text[r] == '/') r++;
    const bool last = text[r] == 0, isFile = last && file;
    const bool judged = judge && q > unjudged;
    char part[NAME_MAX + 1];
    if (q - p > NAME_MAX || named + 1 + (q - p) >= sizeof name) {
      s = kSettingUnreadable;
      Name(name[0] != 0 ? name : "/", *w.where);
      break;
    }
    memcpy(part, text + p, q - p);
    part[q - p] = 0;
    const size_t base = named;  // the name of the folder dir
    if (named != 1 || name[0] != '/') name[named++] = '/';
    memcpy(name + named, part, q - p + 1);
    named += q - p;
    int next = isFile ? openat(dir, part, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW)
                      : OpenToWalk(dir, part);
    if (next < 0 && (errno == ELOOP || errno == ENOTDIR)) {
      char target[PATH_MAX];
      const ssize_t n = readlinkat(dir, part, target, sizeof target - 1);
      if (n > 0 && !LinkMayBeFollowed(dir, part)) {
        s = kSettingForeignLink;
      } else if (n > 0 && ++w.links > kMostLinks) {
        s = kSettingUnreadable;  // a loop of links, or too long a chain
      } else if (n > 0) {
        target[n] = 0;
        char folder[PATH_MAX];
        memcpy(folder, name, base);
        folder[base] = 0;
        s = WalkWay(w, dir, base > 0 ? folder : "/", target, judged, name, isFile, &next);
        if (s != kSettingOpen) break;  // named by the walk of the target
      } else if (n < 0 && errno == EINVAL) {
        s = kSettingNotFolder;
      } else {
        s = n < 0 && errno == ENOENT ? kSettingAbsent : kSettingUnreadable;
      }
    } else if (next < 0) {
      s = errno == ENOENT ? kSettingAbsent : kSettingUnreadable;
    }
    if (s == kSettingAbsent) {
      if (link != nullptr) {
        s = kSettingLinkNowhere;
        Name(link, *w.where);
      } else if (q <= w.required) {
        s = w.missing;
        Name(name, *w.where);
      }
      break;
    }
    if (s == kSettingOpen && judged && !isFile)
      s = fstat(next, &st) != 0 ? kSettingUnreadable : TrustFolder(st, next, name);
    if (s != kSettingOpen) {
      Name(name, *w.where);
      if (next >= 0) close(next);
      break;
    }
    close(dir);
    dir = next;
    if (isFile) break;
    p = r;
  }
  if (s != kSettingOpen) {
    close(dir);
    return s;
  }
  *out = dir;
  return kSettingOpen;
}

// Opens the file at path (absolute) after judging its way; a folder that
// ends within path[0..required) and is missing is the fault missing. The
// user's own setting (personal) may be read by nobody else.
static SettingState OpenChecked(const char* path, size_t required, const char* home,
                                bool personal, Str255& where,
                                SettingState missing = kSettingNoConfigFolder) {
  Walk w = {home, required, missing, 0, &where};
  int f = -1;
  SettingState s = WalkWay(w, -1, "", path, true, nullptr, true, &f);
  if (s != kSettingOpen) return s;
  File = f;
  Name(path, where);
  // Its kind is asked of what was opened (without blocking, so that a FIFO
  // cannot hold the program), not of the name.
  struct stat file;
  const int acl = AclForOthers(File, path, PrivateGroup);
  if (fstat(File, &file) != 0 || acl < 0) s = kSettingUnreadable;
  else if (!S_ISREG(file.st_mode)) s = kSettingNotFile;
  else switch (OtherWriter(file, acl, false)) {
    case kNoWriter: break;
    case kOtherOwner: s = kSettingNotOwned; break;
    case kAclWriter: s = kSettingAclWritable; break;
    case kAllWrite: s = kSettingWritable; break;
    case kGroupWrite: s = kSettingGroupWritable; break;
    case kWriterUnknown: s = kSettingUnreadable; break;
  }
  if (s == kSettingOpen && personal &&
      ((file.st_mode & S_IROTH) != 0 || (acl & 4) != 0 ||
       ((file.st_mode & S_IRGRP) != 0 && !PrivateGroup(file.st_gid))))
    s = kSettingReadable;
  if (s != kSettingOpen) SysCloseSetting();
  return s;
}

static bool BesideProgram(char* out, size_t cap) {
  char self[PATH_MAX];
  if (!OwnFileName(self, sizeof self)) return false;
  char* slash = strrchr(self, '/');
  if (slash == nullptr) return false;
  slash[1] = 0;
  const int k = snprintf(out, cap, "%s%s", self, kBesideProgram);
  return k > 0 && static_cast<size_t>(k) < cap;
}

// The user's own setting in the home folder: ~/.config/salpo/salasana. The
// home must be there: one not mounted yet (a network or an encrypted home)
// may hold the user's setting, and a shipped one must not stand in for it.
static SettingState OpenInHome(const char* home, const char* xdg, Str255& where) {
  char config[PATH_MAX], path[PATH_MAX];
  if (!Join(config, sizeof config, home, ".config") || !Join(path, sizeof path, config, kUserFile))
    return kSettingUnreadable;
  if (xdg != nullptr && strcmp(xdg, config) == 0) return kSettingAbsent;  // looked at already
  return OpenChecked(path, strlen(home), home, true, where, kSettingHomeMissing);
}

SettingState SysOpenSetting(int k, Str255& where) {
  char home[PATH_MAX], xdg[PATH_MAX], path[PATH_MAX], own[PATH_MAX];
  bool fromEnv = false;
  const bool homeKnown = HomeFolder(home, sizeof home, &fromEnv);
  const bool xdgSet = ConfigHome(xdg, sizeof xdg);
  const char* const h = homeKnown ? home : nullptr;
  StrClear(where);
  switch (k) {
    case 0:  // the folder XDG_CONFIG_HOME names must be there
      if (!xdgSet) return kSettingAbsent;
      if (!Join(path, sizeof path, xdg, kUserFile)) return kSettingUnreadable;
      return OpenChecked(path, strlen(xdg), h, true, where);
    case 1:
      if (!homeKnown) return kSettingNoHome;
      return OpenInHome(home, xdgSet ? xdg : nullptr, where);
    case 2:
      // A HOME other than the user's own home (/tmp, /, a home not yet
      // mounted under another name) may lack the setting that his own home
      // holds: that one is looked at before any shipped one.
      if (!fromEnv || !DatabaseHome(own, sizeof own) || strcmp(own, home) == 0) return kSettingAbsent;
      return OpenInHome(own, xdgSet ? xdg : nullptr, where);
    case 3:
      if (!BesideProgram(path, sizeof path)) return kSettingAbsent;
      return OpenChecked(path, 0, h, false, where);
    case 4:
      return OpenChecked(kSystemFile, 0, h, false, where);
    default:
      return kSettingPastLast;
  }
}

int SysReadSetting(uint8_t* bytes, int n, int* got) {
  *got = 0;
  for (;;) {
    const ssize_t r = read(File, bytes, static_cast<size_t>(n));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return MapErrno(errno);
    *got = static_cast<int>(r);
    return 0;
  }
}

void SysCloseSetting() {
  if (File >= 0) close(File);
  File = -1;
}

// Whether another user could write in the opened folder, where a file is
// to be written: a sticky bit changes nothing, since others could still
// make names in it. 0, kErrSharedFolder, or the error number.
static int SharedFolder(int dir, const char* name) {
  struct stat st;
  if (fstat(dir, &st) != 0) return MapErrno(errno);
  const Writer w = OtherWriter(st, AclForOthers(dir, name, PrivateGroup), false);
  if (w == kWriterUnknown) return MapErrno(errno);
  return w == kNoWriter ? 0 : kErrSharedFolder;
}

static const char kTempStart[] = ".salasana.";  // then 6 letters or digits
constexpr size_t kTempLength = sizeof kTempStart - 1 + 6;

// A writer's hold on its temporary file: a record lock over the whole file,
// taken by the writer (LockWhole) and asked of by the others
// (LockedByWriter: true when another process holds it, or it cannot be
// told).
static struct flock WholeFile() {
  struct flock whole = {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  return whole;
}
static void LockWhole(int fd) {
  struct flock whole = WholeFile();
  fcntl(fd, F_SETLKW, &whole);
}
static bool LockedByWriter(int fd) {
  struct flock whole = WholeFile();
  return fcntl(fd, F_GETLK, &whole) != 0 || whole.l_type != F_UNLCK;
}

// The temporary files that a run killed before its rename left in the
// folder: named so, regular and the user's, and held by no running writer
// (each holds its own locked while it writes).
static void ClearLeftovers(int dir) {
  const int list = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* d = list >= 0 ? fdopendir(list) : nullptr;
  if (d == nullptr) {
    if (list >= 0) close(list);
    return;
  }
  for (struct dirent* e; (e = readdir(d)) != nullptr;) {
    if (strlen(e->d_name) != kTempLength || strncmp(e->d_name, kTempStart, sizeof kTempStart - 1) != 0)
      continue;
    const int f = openat(dir, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (f < 0) continue;
    struct stat st;
    if (fstat(f, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid() &&
        !LockedByWriter(f))
      unlinkat(dir, e->d_name, 0);
    close(f);
  }
  closedir(d);
}

// A new temporary file in the folder, its name in name (room for
// kTempLength + 1), made by this program alone and locked; or -1.
static int MakeTemp(int dir, char* name) {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int tries = 0; tries < 100; tries++) {
    uint8_t random[6];
    if (!RandomBytes(random, sizeof random)) return -1;
    memcpy(name, kTempStart, sizeof kTempStart - 1);
    for (size_t i = 0; i < sizeof random; i++)
      name[sizeof kTempStart - 1 + i] = kLetters[random[i] % (sizeof kLetters - 1)];
    name[kTempLength] = 0;
    const int fd = openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      LockWhole(fd);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// The user's own setting's place: the folder of settings (XDG_CONFIG_HOME,
// or ~/.config) and its salpo folder, where the file is written.
struct OwnPlace {
  char home[PATH_MAX], base[PATH_MAX], folder[PATH_MAX], path[PATH_MAX];
  bool homeKnown;
  size_t required;       // the folders that must be there: the folder of settings' parent and up
  SettingState missing;  // the fault when one of them is not
};

// 0, or the error number when no place can be named (where then stays empty).
static int NameOwnPlace(OwnPlace& p) {
  p.homeKnown = HomeFolder(p.home, sizeof p.home);
  p.missing = kSettingNoConfigFolder;
  if (!ConfigHome(p.base, sizeof p.base)) {
    if (!p.homeKnown) return MapErrno(ENOENT);
    if (!Join(p.base, sizeof p.base, p.home, ".config")) return MapErrno(ENAMETOOLONG);
    p.missing = kSettingHomeMissing;
  }
  p.required = static_cast<size_t>(strrchr(p.base, '/') - p.base);
  if (!Join(p.folder, sizeof p.folder, p.base, "salpo") || !Join(p.path, sizeof p.path, p.folder, "salasana"))
    return MapErrno(ENAMETOOLONG);
  return 0;
}

// The way to the salpo folder is walked and judged as SALPO walks it to
// read the setting, before anything is made or written: a link another
// user left on it, or a folder he may write, is found before it could lead
// the writing elsewhere. A folder missing past the required part stops the
// walk (kSettingAbsent); with make set it is made (0700) in the folder
// walked to, and the walk goes on. The salpo folder, when it is the user's
// own and open to others, is closed to them (with make set; *tightened)
// rather than judged. *dir: the salpo folder opened, or -1.
static SettingState WalkOwnPlace(const OwnPlace& p, bool make, bool* tightened, Str255& where,
                                 int* dir) {
  *dir = -1;
  Walk w = {p.homeKnown ? p.home : nullptr, p.required, p.missing, 0, &where};
  int base = -1;
  SettingState s = WalkWay(w, -1, "", p.base, true, nullptr, false, &base);
  if (s == kSettingAbsent && make) {
    // Only the folder of settings itself is missing: made in its parent.
    char parent[PATH_MAX];
    memcpy(parent, p.base, p.required);
    parent[p.required] = 0;
    int up = -1;
    w.links = 0;
    s = WalkWay(w, -1, "", p.required > 0 ? parent : "/", true, nullptr, false, &up);
    if (s != kSettingOpen) return s;
    const bool made = mkdirat(up, p.base + p.required + 1, 0700) == 0 || errno == EEXIST;
    close(up);
    if (!made) {
      Name(p.base, where);
      return kSettingUnreadable;
    }
    w.links = 0;
    s = WalkWay(w, -1, "", p.base, true, nullptr, false, &base);
  }
  if (s != kSettingOpen) return s;
  struct stat st;
  bool own = false;  // the user's own folder, to be closed to others
  if (fstatat(base, "salpo", &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) s = kSettingUnreadable;
    else if (!make) s = kSettingAbsent;
    else if (mkdirat(base, "salpo", 0700) != 0 && errno != EEXIST) s = kSettingUnreadable;
  } else if (S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    own = true;
    if (make) {
      if (fchmodat(base, "salpo", st.st_mode & 07755, 0) != 0) s = kSettingUnreadable;
      else *tightened = true;
    }
  }
  if (s == kSettingOpen && !(own && !make)) {
    w.links = 0;
    s = WalkWay(w, base, p.base, "salpo", true, nullptr, false, dir);
    // Nobody else may make or turn names where the file is written, not
    // even in a sticky folder, which SALPO would read from.
    if (s == kSettingOpen && SharedFolder(*dir, p.folder) != 0) s = kSettingFolderWritable;
  }
  if (s != kSettingOpen && s != kSettingAbsent && where.len == 0) Name(p.folder, where);
  if (s != kSettingOpen && *dir >= 0) {
    close(*dir);
    *dir = -1;
  }
  close(base);
  return s;
}

// The place is judged before the password is asked, as it stands; what is
// missing of it is made as the setting is written.
SettingState SysSettingPlace(Str255& where) {
  StrClear(where);
  OwnPlace p;
  if (NameOwnPlace(p) != 0) return kSettingOpen;  // said when the setting is written
  int dir = -1;
  const SettingState s = WalkOwnPlace(p, false, nullptr, where, &dir);
  if (dir >= 0) close(dir);
  if (s == kSettingAbsent) StrClear(where);
  return s == kSettingAbsent ? kSettingOpen : s;
}

int SysReplaceSetting(const uint8_t* text, int n, Str255& where, bool* tightened) {
  StrClear(where);
  *tightened = false;
  OwnPlace p;
  int err = NameOwnPlace(p);
  if (err != 0) return err;
  Name(p.path, where);
  // The way is judged again as it is made: it may have changed since the
  // place was judged, while the password was asked.
  Str255 at;
  StrClear(at);
  int dir = -1;
  const SettingState s = WalkOwnPlace(p, true, tightened, at, &dir);
  switch (s) {
    case kSettingOpen: break;
    case kSettingForeignLink: case kSettingFolderNotOwned: case kSettingLinkNowhere:
      return kErrForeignLink;
    case kSettingFolderWritable: case kSettingFolderGroupWritable: case kSettingAclWritable:
      return kErrSharedFolder;
    case kSettingAbsent: case kSettingNoConfigFolder: case kSettingHomeMissing:
      return MapErrno(ENOENT);
    default:
      return kErrGeneral;
  }
  const char* file = "salasana";
  // A setting that is a link (as dotfile managers keep them) stays one: the
  // file it leads to is replaced, beside itself. Only the user's own link is
  // followed; one of another user's could lead to any file of his.
  struct stat st;
  char real[PATH_MAX];
  char* slash = nullptr;
  if (fstatat(dir, file, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
    if (st.st_uid != getuid()) err = kErrForeignLink;
    else if (realpath(p.path, real) == nullptr) slash = nullptr;  // leads nowhere: replaced itself
    else if ((slash = strrchr(real, '/')) == nullptr) err = kErrGeneral;
    if (err != 0) {
      close(dir);
      return err;
    }
  }
  if (slash != nullptr) {
    *slash = 0;
    file = slash + 1;
    close(dir);
    dir = open(real[0] == 0 ? "/" : real, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return MapErrno(errno);
    // What the link leads to must be the user's own file, if anything.
    err = SharedFolder(dir, real);
    if (err == 0 && fstatat(dir, file, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        (!S_ISREG(st.st_mode) || st.st_uid != getuid()))
      err = kErrForeignLink;
    if (err != 0) {
      close(dir);
      return err;
    }
  }
  ClearLeftovers(dir);
  char temp[kTempLength + 1];
  const int fd = MakeTemp(dir, temp);
  if (fd < 0) {
    err = MapErrno(errno);
    close(dir);
    return err;
  }
  err = SysWrite(fd, kHandleRegular, text, n);
  if (err == 0 && fsync(fd) != 0) err = MapErrno(errno);
  if (err == 0 && renameat(dir, temp, dir, file) != 0) err = MapErrno(errno);
  if (err != 0) unlinkat(dir, temp, 0);
  if (close(fd) != 0 && err == 0) err = MapErrno(errno);
  close(dir);
  return err;
}

bool SysHashUsable(char* line, int* n) {
  bool known = false;
  for (const char* m : kMethods) known |= strncmp(line, m, strlen(m)) == 0;
  if (!known) return false;
  // Complete when crypt, given the line as its setting, gives back a hash
  // of exactly its length with the same method, cost and salt: a salt alone
  // or a cut hash comes back longer.
  char r[kHashRoom];
  const char* lastDollar = strrchr(line, '$');
  return HashPhrase("", line, r, sizeof r) && r[0] == '$' && strlen(r) == static_cast<size_t>(*n) &&
         memcmp(r, line, static_cast<size_t>(lastDollar - line)) == 0;
}

int SysHashPassword(const uint8_t* text, int n, const char* like, char* out, int cap) {
  char phrase[256], salt[kHashRoom];
  if (n <= 0 || n >= static_cast<int>(sizeof phrase)) return 0;
  if (like == nullptr) {
    if (!NewHashSetting(kNewHashMethod, salt, sizeof salt)) return 0;
    like = salt;
  }
  memcpy(phrase, text, static_cast<size_t>(n));
  phrase[n] = 0;
  const bool hashed = cap > 0 && HashPhrase(phrase, like, out, static_cast<size_t>(cap));
  Wipe(phrase, sizeof phrase);
  if (hashed && out[0] == '$') return static_cast<int>(strlen(out));
  if (cap > 0) out[0] = 0;
  return 0;
}

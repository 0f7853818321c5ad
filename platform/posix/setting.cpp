// The screen lock's password setting on POSIX: the places, the file, and the
// hash, a salted yescrypt hash from crypt(3). The places, in order:
//   $XDG_CONFIG_HOME/salpo/salasana, when XDG_CONFIG_HOME is absolute
//   ~/.config/salpo/salasana (HOME, or the user database without it)
//   etc/salpo/salasana beside the program (a build tree ships it there)
//   SALPO_SETTING_DIR/salasana, the system-wide one that installing puts
// Anything at a place counts as being there, a dangling link included, and
// so does a folder on the way that is not one. A place is trusted only when
// nobody but the user and root could have put there what is found, or taken
// away what is not: the file (after its links) is a regular file of the user
// or root that only its owner may write, and each folder on the way, as
// named and after its links, from the user's home (or from "/" outside it)
// belongs to the user or root and is not open to others' writing unless it
// is sticky. Group-writable folders pass: with a group of one's own, as the
// user-private-group umask 002 gives, they are common and harmless.
#include "platform/setting.h"

#include <crypt.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/cp437.h"
#include "platform/posix/posix.h"
#include "platform/system.h"

static const char kUserFile[] = "salpo/salasana";
static const char kBesideProgram[] = "etc/salpo/salasana";
static const char kSystemFile[] = SALPO_SETTING_DIR "/salasana";
static const char kNewHashMethod[] = "$y$";  // yescrypt at its default cost
// The methods a setting may use: crypt(3)'s strong ones.
static const char* const kMethods[] = {"$y$", "$gy$", "$7$", "$2b$", "$6$"};

static int File = -1;          // the setting opened by SysOpenSetting
static struct crypt_data Work;  // crypt's scratch space, kept off the stack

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

// HOME when it is absolute, else the user database's home folder.
static bool HomeFolder(char* out, size_t cap) {
  const char* home = getenv("HOME");
  if (home == nullptr || home[0] != '/') {
    const struct passwd* pw = getpwuid(getuid());
    home = pw != nullptr ? pw->pw_dir : nullptr;
  }
  return home != nullptr && home[0] == '/' && Folder(home, out, cap);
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

// Where the way to path starts to count: the length of the home folder when
// path lies under it, else 1 (the root).
static size_t WayStart(const char* path, const char* home) {
  const size_t h = home != nullptr ? strlen(home) : 0;
  if (h > 1 && strncmp(path, home, h) == 0 && path[h] == '/') return h;
  return 1;
}

// A folder that the user can trust: his or root's, and not open to others'
// writing unless sticky (then nobody else may rename or remove what is his).
static SettingState TrustFolder(const struct stat& st) {
  if (!S_ISDIR(st.st_mode)) return kSettingNotFolder;
  if (st.st_uid != getuid() && st.st_uid != 0) return kSettingFolderNotOwned;
  if ((st.st_mode & S_IWOTH) != 0 && (st.st_mode & S_ISVTX) == 0) return kSettingFolderWritable;
  return kSettingOpen;
}

// Checks every folder on the way to the file at path, from the folder that
// ends at path[start] down to the file's own. kSettingOpen when all are
// there and trusted; kSettingAbsent when one is missing (*deepest is then
// the length of the last one there); otherwise the fault, where naming the
// folder. A folder up to path[required] that is missing is a fault too.
static SettingState CheckWay(const char* path, size_t start, size_t required, Str255& where,
                             size_t* deepest) {
  char folder[PATH_MAX];
  *deepest = 0;
  for (size_t end = start;;) {
    memcpy(folder, path, end);
    folder[end] = 0;
    struct stat st;
    SettingState s = kSettingOpen;
    if (lstat(folder, &st) != 0) {
      if (errno != ENOENT && errno != ENOTDIR) s = kSettingUnreadable;
      else if (errno == ENOTDIR) s = kSettingNotFolder;
      else if (end <= required) s = kSettingNoConfigFolder;
      else return kSettingAbsent;
    } else if (S_ISLNK(st.st_mode) && stat(folder, &st) != 0) {
      s = errno == ENOENT ? kSettingLinkNowhere : kSettingUnreadable;
    }
    if (s == kSettingOpen) s = TrustFolder(st);
    if (s != kSettingOpen) {
      Name(folder, where);
      return s;
    }
    *deepest = end;
    size_t next = end + 1;
    while (path[next] != 0 && path[next] != '/') next++;
    if (path[next] == 0) return kSettingOpen;
    end = next;
  }
}

// The same check on the way as the system resolves it, every link followed
// (into real, PATH_MAX bytes): what is named may run through links into
// folders of their own.
static SettingState CheckRealWay(const char* path, const char* home, Str255& where,
                                 char* real) {
  char realHome[PATH_MAX];
  if (realpath(path, real) == nullptr) {
    Name(path, where);
    return errno == ENOENT ? kSettingLinkNowhere : kSettingUnreadable;
  }
  const bool homeKnown = home != nullptr && realpath(home, realHome) != nullptr;
  size_t deepest = 0;
  const SettingState s =
      CheckWay(real, WayStart(real, homeKnown ? realHome : nullptr), 0, where, &deepest);
  return s == kSettingAbsent ? kSettingUnreadable : s;  // it was there a moment ago
}

// A setting missing below the deepest folder of path that is there: the
// folders that are there must still pass, since whoever can write them could
// have removed it.
static SettingState AbsentBelow(const char* path, size_t deepest, const char* home,
                                Str255& where) {
  char folder[PATH_MAX];
  memcpy(folder, path, deepest);
  folder[deepest] = 0;
  char real[PATH_MAX];
  const SettingState s = CheckRealWay(folder, home, where, real);
  return s == kSettingOpen ? kSettingAbsent : s;
}

// Opens the file at path after checking its way from path[start]; required
// as in CheckWay.
static SettingState OpenChecked(const char* path, size_t start, size_t required,
                                const char* home, Str255& where) {
  size_t deepest = 0;
  SettingState s = CheckWay(path, start, required, where, &deepest);
  if (s == kSettingAbsent && deepest == 0) return kSettingAbsent;  // not even the home
  if (s == kSettingAbsent) return AbsentBelow(path, deepest, home, where);
  if (s != kSettingOpen) return s;
  Name(path, where);
  struct stat st;
  if (lstat(path, &st) != 0) {
    if (errno != ENOENT) return kSettingUnreadable;
    return AbsentBelow(path, deepest, home, where);
  }
  // Without blocking, so that a FIFO cannot hold the program; its kind is
  // then asked of what was opened, not of the name.
  File = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (File < 0) return errno == ENOENT || errno == ELOOP ? kSettingLinkNowhere : kSettingUnreadable;
  struct stat file;
  s = kSettingOpen;
  if (fstat(File, &file) != 0) s = kSettingUnreadable;
  else if (!S_ISREG(file.st_mode)) s = kSettingNotFile;
  else if (file.st_uid != getuid() && file.st_uid != 0) s = kSettingNotOwned;
  else if ((file.st_mode & (S_IWGRP | S_IWOTH)) != 0) s = kSettingWritable;
  if (s == kSettingOpen) {
    Str255 folderAtFault;
    StrClear(folderAtFault);
    char real[PATH_MAX];
    s = CheckRealWay(path, home, folderAtFault, real);
    if (s != kSettingOpen) where = folderAtFault;
    // The file opened must be the one whose way was checked: a link on the
    // way, in a folder of someone else's, may have been turned meanwhile.
    struct stat now;
    if (s == kSettingOpen &&
        (stat(real, &now) != 0 || now.st_dev != file.st_dev || now.st_ino != file.st_ino))
      s = kSettingUnreadable;
  }
  if (s != kSettingOpen) SysCloseSetting();
  return s;
}

static bool BesideProgram(char* out, size_t cap) {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return false;
  self[n] = 0;
  char* slash = strrchr(self, '/');
  if (slash == nullptr) return false;
  slash[1] = 0;
  const int k = snprintf(out, cap, "%s%s", self, kBesideProgram);
  return k > 0 && static_cast<size_t>(k) < cap;
}

SettingState SysOpenSetting(int k, Str255& where) {
  char home[PATH_MAX], xdg[PATH_MAX], path[PATH_MAX];
  const bool homeKnown = HomeFolder(home, sizeof home);
  const bool xdgSet = ConfigHome(xdg, sizeof xdg);
  const char* const h = homeKnown ? home : nullptr;
  StrClear(where);
  switch (k) {
    case 0:  // the folder XDG_CONFIG_HOME names must be there
      if (!xdgSet) return kSettingAbsent;
      if (!Join(path, sizeof path, xdg, kUserFile)) return kSettingUnreadable;
      return OpenChecked(path, WayStart(path, h), strlen(xdg), h, where);
    case 1: {
      char config[PATH_MAX];
      if (!homeKnown) return kSettingNoHome;
      if (!Join(config, sizeof config, home, ".config") || !Join(path, sizeof path, config, kUserFile))
        return kSettingUnreadable;
      if (xdgSet && strcmp(xdg, config) == 0) return kSettingAbsent;  // looked at already
      return OpenChecked(path, strlen(home) > 1 ? strlen(home) : 1, 0, h, where);
    }
    case 2:
      if (!BesideProgram(path, sizeof path)) return kSettingAbsent;
      return OpenChecked(path, 1, 0, h, where);
    case 3:
      return OpenChecked(kSystemFile, 1, 0, h, where);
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

// The folder made 0700, or kept; when tightened is given, one that is the
// user's and open to others' writing is closed to them.
static int MakeFolder(const char* path, bool* tightened) {
  if (mkdir(path, 0700) != 0 && errno != EEXIST) return MapErrno(errno);
  if (tightened == nullptr) return 0;
  struct stat st;
  if (lstat(path, &st) != 0) return MapErrno(errno);
  if (S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    if (chmod(path, st.st_mode & 07755) != 0) return MapErrno(errno);
    *tightened = true;
  }
  return 0;
}

int SysReplaceSetting(const uint8_t* text, int n, Str255& where, bool* tightened) {
  char home[PATH_MAX], base[PATH_MAX], folder[PATH_MAX], path[PATH_MAX], temp[PATH_MAX];
  StrClear(where);
  *tightened = false;
  if (!ConfigHome(base, sizeof base)) {
    if (!HomeFolder(home, sizeof home)) return MapErrno(ENOENT);
    if (!Join(base, sizeof base, home, ".config")) return MapErrno(ENAMETOOLONG);
  }
  if (!Join(folder, sizeof folder, base, "salpo") || !Join(path, sizeof path, folder, "salasana") ||
      !Join(temp, sizeof temp, folder, ".salasana.XXXXXX"))
    return MapErrno(ENAMETOOLONG);
  Name(path, where);
  // The folder above is made when missing but otherwise left to the user:
  // other programs share it, and SALPO names it if it cannot be trusted.
  int err = MakeFolder(base, nullptr);
  if (err == 0) err = MakeFolder(folder, tightened);
  if (err != 0) return err;
  // A setting that is a link (as dotfile managers keep them) stays one: the
  // file it leads to is replaced, beside itself.
  struct stat st;
  char real[PATH_MAX];
  if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode) && realpath(path, real) != nullptr) {
    char* slash = strrchr(real, '/');
    if (slash == nullptr || !Folder(real, path, sizeof path)) return MapErrno(ENAMETOOLONG);
    *slash = 0;
    if (!Join(temp, sizeof temp, real[0] == 0 ? "/" : real, ".salasana.XXXXXX"))
      return MapErrno(ENAMETOOLONG);
  }
  const int fd = mkstemp(temp);  // mode 0600
  if (fd < 0) return MapErrno(errno);
  err = SysWrite(fd, kHandleRegular, text, n);
  if (err == 0 && fsync(fd) != 0) err = MapErrno(errno);
  if (close(fd) != 0 && err == 0) err = MapErrno(errno);
  if (err == 0 && rename(temp, path) != 0) err = MapErrno(errno);
  if (err != 0) unlink(temp);
  return err;
}

bool SysHashUsable(char* line, int* n) {
  bool known = false;
  for (const char* m : kMethods) known |= strncmp(line, m, strlen(m)) == 0;
  if (!known) return false;
  // Complete when crypt, given the line as its setting, gives back a hash
  // of exactly its length with the same method, cost and salt: a salt alone
  // or a cut hash comes back longer.
  const char* r = crypt_rn("", line, &Work, sizeof Work);
  const char* lastDollar = strrchr(line, '$');
  return r != nullptr && r[0] == '$' && strlen(r) == static_cast<size_t>(*n) &&
         memcmp(r, line, static_cast<size_t>(lastDollar - line)) == 0;
}

int SysHashPassword(const uint8_t* text, int n, const char* like, char* out, int cap) {
  char phrase[256], salt[CRYPT_GENSALT_OUTPUT_SIZE];
  if (n <= 0 || n >= static_cast<int>(sizeof phrase)) return 0;
  if (like == nullptr) {
    if (crypt_gensalt_rn(kNewHashMethod, 0, nullptr, 0, salt, sizeof salt) == nullptr) return 0;
    like = salt;
  }
  memcpy(phrase, text, static_cast<size_t>(n));
  phrase[n] = 0;
  const char* r = crypt_rn(phrase, like, &Work, sizeof Work);
  explicit_bzero(phrase, sizeof phrase);
  const size_t len = r != nullptr && r[0] == '$' ? strlen(r) : 0;
  if (len > 0 && len < static_cast<size_t>(cap)) memcpy(out, r, len + 1);
  explicit_bzero(&Work, sizeof Work);
  return len > 0 && len < static_cast<size_t>(cap) ? static_cast<int>(len) : 0;
}

void HideCommandLine() {
  if (ProgramArgCount < 2) return;
  char* end = ProgramArgs[ProgramArgCount - 1] + strlen(ProgramArgs[ProgramArgCount - 1]);
  for (int a = 1; a < ProgramArgCount; a++)
    memset(ProgramArgs[a], 0, strlen(ProgramArgs[a]));
  // The NUL that ends the last word becomes a blank. Linux then shows the
  // command line only up to its first NUL, the one after the program's
  // name, so that not even the words' length can be read. The words are
  // gone from argv as well: they were read before this.
  *end = ' ';
}

// The screen lock's password setting on POSIX: a file holding one line, a
// salted yescrypt hash (crypt(3)) of the normalised password's bytes. The
// first of these files that exists is the setting:
//   $XDG_CONFIG_HOME/salpo/salasana, or ~/.config/salpo/salasana without it
//   etc/salpo/salasana beside the program (a build tree ships it there)
//   SALPO_SETTING_DIR/salasana, the system-wide one that installing puts
// A first file that cannot be read or holds no usable hash is no setting: it
// never falls through to the next, whose password may be the shipped one.
#include "platform/setting.h"

#include <crypt.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/cp437.h"
#include "platform/posix/posix.h"
#include "platform/system.h"

#ifndef SALPO_SETTING_DIR
#define SALPO_SETTING_DIR "/etc/salpo"
#endif

static const char kFile[] = "salasana";
static const char kUserFolder[] = "salpo";
static const char kBesideProgram[] = "etc/salpo/salasana";
static const char kHashMethod[] = "$y$";  // yescrypt at its default cost
static const char kHeader[] = "# SALPO: salasanan tiiviste (salpo-asetus)\n";

static char Hash[CRYPT_OUTPUT_SIZE];  // the loaded setting
static bool Loaded = false;
static struct crypt_data Work;         // crypt's scratch space, kept off the stack

// The user's setting folder: $XDG_CONFIG_HOME (when absolute) or
// ~/.config, then "salpo". False when neither can be named.
static bool UserFolder(char* out, size_t cap, bool* inConfig) {
  const char* xdg = getenv("XDG_CONFIG_HOME");
  const char* home = getenv("HOME");
  int n = -1;
  *inConfig = false;
  if (xdg != nullptr && xdg[0] == '/') {
    n = snprintf(out, cap, "%s/%s", xdg, kUserFolder);
  } else if (home != nullptr && home[0] != 0) {
    n = snprintf(out, cap, "%s/.config/%s", home, kUserFolder);
    *inConfig = true;
  }
  return n > 0 && static_cast<size_t>(n) < cap;
}

static bool UserFile(char* out, size_t cap) {
  char folder[4096];
  bool inConfig = false;
  if (!UserFolder(folder, sizeof folder, &inConfig)) return false;
  const int n = snprintf(out, cap, "%s/%s", folder, kFile);
  return n > 0 && static_cast<size_t>(n) < cap;
}

static bool BesideProgram(char* out, size_t cap) {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return false;
  self[n] = 0;
  char* slash = strrchr(self, '/');
  if (slash == nullptr) return false;
  slash[1] = 0;
  const int k = snprintf(out, cap, "%s%s", self, kBesideProgram);
  return k > 0 && static_cast<size_t>(k) < cap;
}

static bool SystemFile(char* out, size_t cap) {
  const int n = snprintf(out, cap, "%s/%s", SALPO_SETTING_DIR, kFile);
  return n > 0 && static_cast<size_t>(n) < cap;
}

// A hash crypt(3) can work with: it computes a result of the same method.
static bool Usable(const char* hash) {
  if (hash[0] != '$') return false;
  const char* r = crypt_rn("", hash, &Work, sizeof Work);
  return r != nullptr && r[0] == '$';
}

// Takes the first line that is not a comment; the file is closed.
static bool ReadHash(int fd) {
  char text[1024];
  size_t have = 0;
  for (;;) {
    const ssize_t r = read(fd, text + have, sizeof text - 1 - have);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    have += static_cast<size_t>(r);
    if (have == sizeof text - 1) break;
  }
  close(fd);
  text[have] = 0;
  for (char* line = text; *line != 0;) {
    char* end = strchr(line, '\n');
    if (end != nullptr) *end = 0;
    size_t n = strlen(line);
    while (n > 0 && (line[n - 1] == '\r' || line[n - 1] == ' ' || line[n - 1] == '\t')) n--;
    line[n] = 0;
    if (n > 0 && line[0] != '#') {
      if (n >= sizeof Hash) return false;
      memcpy(Hash, line, n + 1);
      return Usable(Hash);
    }
    if (end == nullptr) break;
    line = end + 1;
  }
  return false;
}

bool LoadPasswordSetting() {
  bool (*const kPlaces[])(char*, size_t) = {UserFile, BesideProgram, SystemFile};
  Loaded = false;
  for (auto place : kPlaces) {
    char path[4096];
    if (!place(path, sizeof path)) continue;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) continue;
    Loaded = fd >= 0 && ReadHash(fd);
    return Loaded;
  }
  return false;
}

// The bytes as crypt's NUL-ended phrase; false when they hold a 0 byte,
// which no password can (it would cut the phrase short).
static bool Phrase(const uint8_t* text, int n, char* out, int cap) {
  if (n < 0 || n >= cap || memchr(text, 0, static_cast<size_t>(n)) != nullptr) return false;
  memcpy(out, text, static_cast<size_t>(n));
  out[n] = 0;
  return true;
}

bool PasswordSettingMatches(const uint8_t* text, int n) {
  char phrase[256];
  if (!Loaded || !Phrase(text, n, phrase, sizeof phrase)) return false;
  const char* r = crypt_rn(phrase, Hash, &Work, sizeof Work);
  explicit_bzero(phrase, sizeof phrase);
  if (r == nullptr || r[0] != '$' || strlen(r) != strlen(Hash)) return false;
  unsigned char differ = 0;
  for (size_t i = 0; Hash[i] != 0; i++) differ |= static_cast<unsigned char>(r[i] ^ Hash[i]);
  return differ == 0;
}

static int MakeFolder(const char* path) {
  if (mkdir(path, 0700) == 0 || errno == EEXIST) return 0;
  return MapErrno(errno);
}

// The whole text into the new file; a short write there means a full disk.
static int WriteAll(int fd, const char* text) {
  return SysWrite(fd, kHandleRegular, reinterpret_cast<const uint8_t*>(text),
                  static_cast<int>(strlen(text)));
}

int StorePasswordSetting(const uint8_t* text, int n, Str255& where) {
  char phrase[256], salt[CRYPT_GENSALT_OUTPUT_SIZE], folder[4096], path[4096], temp[4096];
  bool inConfig = false;
  StrClear(where);
  if (!UserFolder(folder, sizeof folder, &inConfig)) return MapErrno(ENOENT);
  if (snprintf(path, sizeof path, "%s/%s", folder, kFile) >= static_cast<int>(sizeof path) ||
      snprintf(temp, sizeof temp, "%s/.%s.XXXXXX", folder, kFile) >= static_cast<int>(sizeof temp))
    return MapErrno(ENAMETOOLONG);
  SystemToCp437(path, static_cast<int>(strlen(path)), where);
  if (n == 0 || !Phrase(text, n, phrase, sizeof phrase)) return MapErrno(EINVAL);
  const char* hash = nullptr;
  if (crypt_gensalt_rn(kHashMethod, 0, nullptr, 0, salt, sizeof salt) != nullptr)
    hash = crypt_rn(phrase, salt, &Work, sizeof Work);
  explicit_bzero(phrase, sizeof phrase);
  if (hash == nullptr || hash[0] != '$') return MapErrno(errno != 0 ? errno : EINVAL);

  if (inConfig) {
    char config[4096];
    snprintf(config, sizeof config, "%s", folder);
    *strrchr(config, '/') = 0;
    MakeFolder(config);
  }
  int err = MakeFolder(folder);
  if (err != 0) return err;
  const int fd = mkstemp(temp);  // mode 0600
  if (fd < 0) return MapErrno(errno);
  err = WriteAll(fd, kHeader);
  if (err == 0) err = WriteAll(fd, hash);
  if (err == 0) err = WriteAll(fd, "\n");
  if (err == 0 && fsync(fd) != 0) err = MapErrno(errno);
  if (close(fd) != 0 && err == 0) err = MapErrno(errno);
  if (err == 0 && rename(temp, path) != 0) err = MapErrno(errno);
  if (err != 0) unlink(temp);
  return err;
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

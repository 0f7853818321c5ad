// The path search and the path expansion, over a dialect and a probe.
#include "platform/paths.h"

#include "platform/backend.h"
#include "platform/query.h"

// DOS names are short strings; a POSIX name may take all the room there is.
const PathDialect kDosPaths = {'\\', ';', true, true, false, false, 255};
const PathDialect kWindowsPaths = {'\\', ';', true, true, false, false, kSysPath};
const PathDialect kPosixPaths = {'/', ':', false, false, true, true, kSysPath};

// Room for a drive, a directory, a separator and a name. The work buffers
// are kept off the stack, which is small on some systems.
constexpr int kWork = 2 * kSysPath + 8;
static uint8_t Work[kWork], Folded[kWork];
static SysPath Candidate;

void FindOnPathIn(const PathDialect& d, const PathProbe& p, const SysPath& name,
                  const SysPath& list, SysPath& out) {
  if (p.IsFile(name)) {
    out = name;
    return;
  }
  int i = 0;
  bool more = list.len > 0;
  while (more) {
    int j = i;
    while (j < list.len && list.text[j] != d.listSeparator) j++;
    // A separator at the very end adds no directory, except where an empty
    // entry is the current directory.
    more = j < list.len && (j + 1 < list.len || d.emptyIsCurrent);
    uint8_t* cand = Work;
    int n = 0;
    if (j == i && d.emptyIsCurrent) cand[n++] = '.';
    for (int k = i; k < j; k++) cand[n++] = list.text[k];
    i = j + 1;  // past the separator
    const uint8_t last = n > 0 ? cand[n - 1] : 0;
    if (n == 0 || (last != d.separator && !(d.drives && last == ':'))) cand[n++] = d.separator;
    for (int k = 0; k < name.len; k++) cand[n++] = name.text[k];
    if (n > d.longest) continue;
    AssignPath(Candidate, cand, n);
    if (p.IsFile(Candidate)) {
      out = Candidate;
      return;
    }
  }
  out.len = 0;
}

// The root of a drive: "C:" where there are drives, nothing where there are
// none.
static bool AtRoot(const PathDialect& d, const uint8_t* t, int n) {
  return d.drives ? n > 0 && t[n - 1] == ':' : n == 0;
}

// Where ".." belongs to the system, the end of the name's last ".."
// component; 0 when it has none.
static int AfterLastDotDot(const PathDialect& d, const SysPath& name) {
  int last = 0;
  const uint8_t sep = d.separator;
  for (int i = 0; i + 1 < name.len; i++)
    if (name.text[i] == '.' && name.text[i + 1] == '.' && (i == 0 || name.text[i - 1] == sep) &&
        (i + 2 == name.len || name.text[i + 2] == sep))
      last = i + 2;
  return last;
}

// The expansion's first pass: the drive, the directory, then the rest of
// the name, into buf; its length.
static int FullName(const PathDialect& d, const PathProbe& p, const SysPath& name, uint8_t* buf) {
  int n = 0, k = 0, drive = 0;
  // Where ".." is the parent of what the system finds (a link to a folder
  // elsewhere leads out of it), the name up to its last ".." is resolved by
  // the system itself; what follows is only text.
  const int dotDot = d.systemDotDot && p.RealDirectory != nullptr ? AfterLastDotDot(d, name) : 0;
  bool resolved = false;
  if (dotDot > 0) {
    SysPath real;
    SysPath prefix;
    AssignPath(prefix, name.text, dotDot);
    resolved = p.RealDirectory(prefix, real) && real.len > 0;
    if (resolved) {
      for (int i = 0; i < real.len; i++) buf[n++] = real.text[i];
      if (buf[n - 1] == d.separator && dotDot < name.len) n--;  // the root, then "/rest"
      k = dotDot;
    }
  }
  if (!resolved && d.drives) {
    uint8_t letter;
    if (name.len >= 2 && name.text[1] == ':') {
      letter = name.text[0];
      if (letter >= 'a' && letter <= 'z') letter = static_cast<uint8_t>(letter - 32);
      k = 2;
    } else {
      letter = static_cast<uint8_t>(64 + p.CurrentDrive());
    }
    drive = letter - 64;
    buf[n++] = letter;
    buf[n++] = ':';
  }
  if (!resolved && (k == name.len || name.text[k] != d.separator)) {
    buf[n++] = d.separator;
    SysPath dir;
    if (p.DriveDirectory(drive, dir)) {
      for (int i = 0; i < dir.len; i++) buf[n++] = dir.text[i];
      if (dir.len > 0) buf[n++] = d.separator;
    }
  }
  for (int i = k; i < name.len; i++) buf[n++] = name.text[i];
  return n;
}

// The expansion's second pass over the n bytes of buf: case, then "." and
// ".." folded whenever a separator or the end is reached, into res; its
// length.
static int FoldName(const PathDialect& d, const uint8_t* buf, int n, uint8_t* res) {
  int m = 0;
  const uint8_t sep = d.separator;
  for (int i = 0; i <= n; i++) {
    if (i == n || buf[i] == sep) {
      if (m >= 2 && res[m - 1] == '.' && res[m - 2] == sep) {
        m -= 2;
      } else if (m >= 3 && res[m - 1] == '.' && res[m - 2] == '.' && res[m - 3] == sep) {
        m -= 3;
        if (!AtRoot(d, res, m)) {
          while (m > 0 && res[m - 1] != sep) m--;
          if (m > 0) m--;
        }
      }
      if (i < n) res[m++] = sep;
    } else {
      uint8_t c = buf[i];
      if (d.upperCase && c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 32);
      res[m++] = c;
    }
  }
  if (AtRoot(d, res, m)) res[m++] = sep;
  return m;
}

void ExpandPathIn(const PathDialect& d, const PathProbe& p, const SysPath& name,
                  SysPath& out) {
  const int n = FullName(d, p, name, Work);
  const int m = FoldName(d, Work, n, Folded);
  AssignPath(out, Folded, m < d.longest ? m : d.longest);
}

// The system's own path functions: the rules above over its dialect and
// the backend's answers.
static const PathProbe kSystemProbe = {SysIsFile, SysCurrentDrive, SysDriveDirectory,
                                       SysRealDirectory};

void FindOnPath(const SysPath& name, const Str255& list, SysPath& out) {
  // The list's separators are ASCII, the same bytes in every system's set.
  SysPath dirs;
  dirs.len = 0;
  if (Cp437ToSystem(list, reinterpret_cast<char*>(dirs.text), kSysPath))
    while (dirs.text[dirs.len] != 0) dirs.len++;
  FindOnPathIn(SystemPaths, kSystemProbe, name, dirs, out);
}

void ExpandPath(const SysPath& name, Str255& out) {
  SysPath full;
  ExpandPathIn(SystemPaths, kSystemProbe, name, full);
  SystemToCp437(reinterpret_cast<const char*>(full.text), full.len, out);
}

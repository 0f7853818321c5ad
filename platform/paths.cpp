// The path search and the path expansion, over a dialect and a probe.
#include "platform/paths.h"

const PathDialect kDosPaths = {'\\', ';', true, true, false};
const PathDialect kPosixPaths = {'/', ':', false, false, true};

// Room for a drive, a directory of 255, a separator and a name of 255.
constexpr int kWork = 600;

void FindOnPathIn(const PathDialect& d, const PathProbe& p, const Str255& name,
                  const Str255& list, Str255& out) {
  StrClear(out);
  if (p.IsFile(name)) {
    StrAppendStr(out, name);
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
    uint8_t cand[kWork];
    int n = 0;
    if (j == i && d.emptyIsCurrent) cand[n++] = '.';
    for (int k = i; k < j; k++) cand[n++] = list.text[k];
    i = j + 1;  // past the separator
    const uint8_t last = n > 0 ? cand[n - 1] : 0;
    if (n == 0 || (last != d.separator && !(d.drives && last == ':'))) cand[n++] = d.separator;
    for (int k = 0; k < name.len; k++) cand[n++] = name.text[k];
    if (n > 255) continue;
    Str255 c;
    StrClear(c);
    StrAppendBytes(c, cand, n);
    if (p.IsFile(c)) {
      out = c;
      return;
    }
  }
}

// The root of a drive: "C:" where there are drives, nothing where there are
// none.
static bool AtRoot(const PathDialect& d, const uint8_t* t, int n) {
  return d.drives ? n > 0 && t[n - 1] == ':' : n == 0;
}

void ExpandPathIn(const PathDialect& d, const PathProbe& p, const Str255& name,
                  Str255& out) {
  // First pass: drive, directory, the rest of the name.
  uint8_t buf[kWork];
  int n = 0, k = 0, drive = 0;
  if (d.drives) {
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
  if (k == name.len || name.text[k] != d.separator) {
    buf[n++] = d.separator;
    Str255 dir;
    if (p.DriveDirectory(drive, dir)) {
      for (int i = 0; i < dir.len; i++) buf[n++] = dir.text[i];
      if (dir.len > 0) buf[n++] = d.separator;
    }
  }
  for (int i = k; i < name.len; i++) buf[n++] = name.text[i];

  // Second pass: case, then "." and ".." folded whenever a separator or the
  // end is reached.
  uint8_t res[kWork];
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
  StrClear(out);
  StrAppendBytes(out, res, m);
}

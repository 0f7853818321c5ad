// The path search and the path expansion, written once over a dialect (how
// paths are spelt) and a probe (what the file system answers). Names here
// are in the system's own bytes, never turned into code page 437 on the
// way: a name with a character that code page 437 lacks must still name
// its file.
#pragma once
#include <cstdint>

#include "platform/systypes.h"

struct PathProbe {
  // True when the name is an existing file that is not a directory (nor a
  // volume label).
  bool (*IsFile)(const SysPath& name);
  // The current drive, 1 = A; unused where there are no drives.
  int (*CurrentDrive)();
  // The drive's current directory without drive and leading separator (""
  // for the root); false when the drive cannot be read.
  bool (*DriveDirectory)(int drive, SysPath& out);
  // The system's own absolute name of a directory, ".." and links resolved
  // as the system resolves them; false when it cannot tell. Used only where
  // the dialect leaves ".." to the system; may be null elsewhere.
  bool (*RealDirectory)(const SysPath& dir, SysPath& out);
};

extern const PathDialect kDosPaths;
extern const PathDialect kWindowsPaths;  // DOS's spelling, names longer than 255
extern const PathDialect kPosixPaths;

// A candidate longer than the dialect's longest name is never a hit; it
// could only be probed cut short, under another name.
void FindOnPathIn(const PathDialect& d, const PathProbe& p, const SysPath& name,
                  const SysPath& list, SysPath& out);
// The result is cut to the dialect's longest name.
void ExpandPathIn(const PathDialect& d, const PathProbe& p, const SysPath& name,
                  SysPath& out);

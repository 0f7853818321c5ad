// The path search and the path expansion, written once over a dialect (how
// paths are spelt) and a probe (what the file system answers).
#pragma once
#include <cstdint>

#include "platform/shortstr.h"

struct PathProbe {
  // True when the name is an existing file that is not a directory (nor a
  // volume label).
  bool (*IsFile)(const Str255& name);
  // The current drive, 1 = A; unused where there are no drives.
  int (*CurrentDrive)();
  // The drive's current directory without drive and leading separator (""
  // for the root); false when the drive cannot be read.
  bool (*DriveDirectory)(int drive, Str255& out);
};

struct PathDialect {
  uint8_t separator;      // between directory names
  uint8_t listSeparator;  // between the directories of a search list
  bool drives;            // names may begin with a drive letter and ":"
  bool upperCase;         // expansion turns a-z into A-Z
  bool emptyIsCurrent;    // an empty list entry is the current directory,
                          // not the root
};

extern const PathDialect kDosPaths;
extern const PathDialect kPosixPaths;

// A candidate longer than 255 characters is never a hit; it could only be
// probed cut short, under another name.
void FindOnPathIn(const PathDialect& d, const PathProbe& p, const Str255& name,
                  const Str255& list, Str255& out);
// The result is cut to 255 characters.
void ExpandPathIn(const PathDialect& d, const PathProbe& p, const Str255& name,
                  Str255& out);

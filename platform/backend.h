// The plain questions that each operating system's backend answers. The
// rules built on the answers (limits, cuts, the path search and expansion)
// live once in the portable core. Names and texts are in the system's own
// bytes: code page 437 on DOS, UTF-8 on Windows, the locale's set on POSIX.
#pragma once
#include <cstdint>

#include "platform/paths.h"

// How this system spells its paths.
extern const PathDialect& SystemPaths;

// True when the name is an existing file, neither a directory nor a volume label.
bool SysIsFile(const SysPath& name);
// The current drive, 1 = A; 0 where the system has no drive letters.
int SysCurrentDrive();
// The drive's current directory without drive and leading separator ("" at the root); false when the drive cannot be read.
bool SysDriveDirectory(int drive, SysPath& out);
// The system's absolute name of a directory, ".." and links resolved its own way; false when it cannot tell.
bool SysRealDirectory(const SysPath& dir, SysPath& out);

// Starts a walk over the environment entries from the first, as they stand now.
void SysEnvRewind();
// The walk's next entry, NAME=value, whole: its length, with *bytes at it until the next call; -1 past the last, and after.
int SysEnvNext(const uint8_t** bytes);
// True where the system finds a variable whatever the case of its stored name (Windows keeps "Path").
bool SysEnvNamesIgnoreCase();

// The screen's columns and rows, measured at the program's start (readied for text first where that is needed); false when there is none.
bool SysScreenSize(int* columns, int* rows);
// The bytes of working memory that the system could still give the program.
int64_t SysAvailableMemory();

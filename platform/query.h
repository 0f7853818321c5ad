// The system queries. None fails: a refusal gives a fixed value (-1, "", or
// the root form of a directory). Texts are code page 437 short strings;
// the names of the path search are in the system's own bytes.
#pragma once
#include <cstdint>

#include "platform/shortstr.h"
#include "platform/systypes.h"

struct DateInfo {
  uint16_t year, month, day;
  uint16_t dayOfWeek;  // 0 = Sunday ... 6 = Saturday
};
struct ClockInfo {
  uint16_t hour, minute, second;
};

// The date and the time of day, both from one reading of the clock.
void GetDateAndClock(DateInfo& date, ClockInfo& clock);

// The largest block of working memory still free, in bytes, at most 655,360.
int32_t FreeMemory();

// Drive 0 is the current drive, 1 = A and so on. Bytes; -1 when the drive
// cannot be read; never 0 for a drive that exists.
int64_t DiskFreeBytes(uint8_t drive);
int64_t DiskSizeBytes(uint8_t drive);

// The full path of the drive's current directory, cut to capacity.
void CurrentDirectory(uint8_t drive, int capacity, Str255& out);

// The value of the variable (its name's first 31 characters, a-z taken as
// A-Z), or "" when it is not set.
void EnvValue(const Str255& name, Str255& out);
// The number of environment entries.
int32_t EnvEntryCount();
// Entry i (from 1) exactly as stored, NAME=value, cut to 255; "" outside
// 1 to the count. The entries asked in rising order (from 1, or after the
// count) cost one walk over the environment in all.
void EnvEntry(int32_t i, Str255& out);

// Major version in the low byte, minor in the high byte.
uint16_t GetDosVersion();

// Measures the screen once, at the program's start.
void InitScreen();
uint16_t ScreenColumns();
uint16_t ScreenRows();
// Low byte columns - 1, high byte rows - 1; filled by InitScreen.
extern uint16_t ScreenMax;

// The file name under which the program was started, in the system's own
// bytes; "" when there is none.
void ProgramPath(SysPath& out);

// The first candidate (the name alone, then each directory of the list
// followed by the name) that names an existing file, or "". The name and
// the result are in the system's own bytes, the list in code page 437.
void FindOnPath(const SysPath& name, const Str255& list, SysPath& out);

// The full name of a file (given in the system's own bytes), "." and ".."
// folded, as code page 437 text cut to 255.
void ExpandPath(const SysPath& name, Str255& out);

// The core's half of the system queries: the rules over the backend's
// answers on memory and on the current directory.
#include "platform/query.h"

#include "platform/backend.h"

int32_t FreeMemory() {
  constexpr int64_t kMost = 655360;  // the most a program's working memory had
  const int64_t avail = SysAvailableMemory();
  return static_cast<int32_t>(avail < kMost ? avail : kMost);
}

// The drive's root form ("C:\" or "/"), then its directory, cut to the
// capacity; a drive that cannot be read keeps the root form alone.
void CurrentDirectory(uint8_t drive, int capacity, Str255& out) {
  const PathDialect& d = SystemPaths;
  const int n = drive == 0 ? SysCurrentDrive() : drive;
  StrClear(out);
  if (d.drives) {
    StrAppend(out, static_cast<uint8_t>(64 + n));
    StrAppend(out, ':');
  }
  StrAppend(out, d.separator);
  SysPath dir;
  if (SysDriveDirectory(n, dir)) {
    Str255 shown;
    SystemToCp437(reinterpret_cast<const char*>(dir.text), dir.len, shown);
    StrAppendStr(out, shown);
  }
  if (out.len > capacity) out.len = static_cast<uint8_t>(capacity < 0 ? 0 : capacity);
}

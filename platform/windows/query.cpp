// The system queries on Windows: the local clock, drive letters with their
// own current directories, the process environment, the system's version,
// the console window's size.
#include "platform/query.h"

#include "platform/backend.h"
#include "platform/windows/windows.h"

void GetDateAndClock(DateInfo& date, ClockInfo& clock) {
  SYSTEMTIME t;
  GetLocalTime(&t);
  date = {t.wYear, t.wMonth, t.wDay, t.wDayOfWeek};  // 0 is Sunday there too
  clock = {t.wHour, t.wMinute, t.wSecond};
}

int64_t SysAvailableMemory() {
  constexpr DWORDLONG kMost = 0x7FFFFFFFFFFFFFFF;
  MEMORYSTATUSEX m;
  m.dwLength = sizeof m;
  if (!GlobalMemoryStatusEx(&m)) return 0;
  return static_cast<int64_t>(m.ullAvailPhys < kMost ? m.ullAvailPhys : kMost);
}

// The current drive, 1 = A; 0 when the current directory has no letter.
int SysCurrentDrive() {
  wchar_t dir[MAX_PATH];
  const DWORD n = GetCurrentDirectoryW(MAX_PATH, dir);
  if (n < 2 || n >= MAX_PATH || dir[1] != L':') return 0;
  const wchar_t c = dir[0] >= L'a' ? static_cast<wchar_t>(dir[0] - 32) : dir[0];
  return c >= L'A' && c <= L'Z' ? c - L'A' + 1 : 0;
}

static int64_t Disk(uint8_t drive, bool free) {
  wchar_t root[] = L"A:\\";
  root[0] = static_cast<wchar_t>(L'A' + drive - 1);
  ULARGE_INTEGER avail, total, all;
  if (drive > 26 ||
      !GetDiskFreeSpaceExW(drive == 0 ? nullptr : root, &avail, &total, &all) || total.QuadPart == 0)
    return -1;
  return static_cast<int64_t>(free ? avail.QuadPart : total.QuadPart);
}

int64_t DiskFreeBytes(uint8_t drive) { return Disk(drive, true); }
int64_t DiskSizeBytes(uint8_t drive) { return Disk(drive, false); }

// The drive's current directory as "X:\path", with no "\" at its end but
// at the root; false when the drive cannot be read.
static bool DriveDir(int drive, wchar_t* full, DWORD cap) {
  DWORD n;
  if (drive == 0 || drive == SysCurrentDrive()) {
    n = GetCurrentDirectoryW(cap, full);
  } else {
    if (drive < 1 || drive > 26) return false;
    const wchar_t letter[] = {static_cast<wchar_t>(L'A' + drive - 1), L':', 0};
    const wchar_t root[] = {letter[0], L':', L'\\', 0};
    if (GetFileAttributesW(root) == INVALID_FILE_ATTRIBUTES) return false;
    n = GetFullPathNameW(letter, cap, full, nullptr);
  }
  if (n == 0 || n >= cap) return false;
  if (n > 3 && full[n - 1] == L'\\') full[n - 1] = 0;
  return true;
}

// The walk holds the system's copy of the environment block from one
// rewind to the next, so each entry is found where the last one ended.
static wchar_t* EnvBlock = nullptr;
static const wchar_t* EnvAt = nullptr;  // the walk's next entry in the block

void SysEnvRewind() {
  if (EnvBlock != nullptr) FreeEnvironmentStringsW(EnvBlock);
  EnvBlock = GetEnvironmentStringsW();
  EnvAt = EnvBlock;
}

// The entry as UTF-8, the narrow system text, kept until the next call.
static uint8_t Entry[32768 * 3];

// Windows keeps the search path as "Path" and finds it by any case.
bool SysEnvNamesIgnoreCase() { return true; }

// The hidden entries, whose names begin with "=", are passed over.
int SysEnvNext(const uint8_t** bytes) {
  while (EnvAt != nullptr && *EnvAt != 0) {
    const wchar_t* e = EnvAt;
    int len = 0;
    while (e[len] != 0) len++;
    EnvAt = e + len + 1;
    if (e[0] == L'=') continue;
    const int n = WideCharToMultiByte(CP_UTF8, 0, e, len, reinterpret_cast<char*>(Entry),
                                      static_cast<int>(sizeof Entry), nullptr, nullptr);
    *bytes = Entry;
    return n > 0 ? n : 0;
  }
  return -1;
}

uint16_t GetDosVersion() {
  // RtlGetVersion tells the truth where GetVersionEx answers for the
  // version a program was marked for.
  using Query = LONG(WINAPI*)(OSVERSIONINFOW*);
  OSVERSIONINFOW v = {};
  v.dwOSVersionInfoSize = sizeof v;
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  const Query query =
      ntdll != nullptr ? reinterpret_cast<Query>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
                       : nullptr;
  if (query == nullptr || query(&v) != 0) return 0;
  const DWORD major = v.dwMajorVersion < 255 ? v.dwMajorVersion : 255;
  const DWORD minor = v.dwMinorVersion < 255 ? v.dwMinorVersion : 255;
  return static_cast<uint16_t>(major | (minor << 8));
}

bool SysScreenSize(int* columns, int* rows) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info) &&
      !GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) {
    // Both redirected: the console the program runs in, if it has one.
    const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                       0, nullptr);
    if (console == INVALID_HANDLE_VALUE) return false;
    const BOOL known = GetConsoleScreenBufferInfo(console, &info);
    CloseHandle(console);
    if (!known) return false;
  }
  *columns = info.srWindow.Right - info.srWindow.Left + 1;
  *rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  return true;
}

void ProgramPath(SysPath& out) {
  wchar_t name[1024];
  const DWORD n = GetModuleFileNameW(nullptr, name, 1024);
  out.len = 0;
  if (n > 0 && n < 1024) WideToSystem(name, static_cast<int>(n), out);
}

bool SysIsFile(const SysPath& name) {
  wchar_t wide[1024];
  if (name.len == 0 || !SystemToWide(name, wide, 1024)) return false;
  const DWORD a = GetFileAttributesW(wide);
  // Neither a directory (10h) nor a volume label (08h).
  return a != INVALID_FILE_ATTRIBUTES && (a & 0x18) == 0;
}

bool SysDriveDirectory(int drive, SysPath& out) {
  wchar_t full[1024];
  out.len = 0;
  if (!DriveDir(drive, full, 1024)) return false;
  int n = 0;
  while (full[n] != 0) n++;
  // Without "X:\", as the path of a drive's directory is kept.
  if (n >= 3) WideToSystem(full + 3, n - 3, out);
  return true;
}

// ".." is folded by the text rules of the drive-letter dialect.
bool SysRealDirectory(const SysPath&, SysPath&) { return false; }

const PathDialect& SystemPaths = kWindowsPaths;

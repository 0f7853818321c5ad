// The standard handles, the command line, breaks and the program's end on
// Windows.
#include "platform/system.h"

#include "platform/cp437.h"
#include "platform/secret.h"
#include "platform/windows/windows.h"
#include "platform/words.h"

void SetProgramStart(int, char**) {}

// Another process of the same user may read this one's memory here.
void GuardMemory() {}

int MapError(DWORD e) {
  // 19 to 31 are the critical errors (write-protected, not ready, ... general
  // failure), numbered from 150 here.
  if (e >= ERROR_WRITE_PROTECT && e <= ERROR_GEN_FAILURE)
    return static_cast<int>(kErrWriteProtected + e - ERROR_WRITE_PROTECT);
  switch (e) {
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL: return kErrDiskFull;
    // A pipe whose reader has gone: the three ways Windows says it.
    case ERROR_BROKEN_PIPE: case ERROR_NO_DATA: case ERROR_PIPE_NOT_CONNECTED:
      return kErrPipeClosed;
    case ERROR_INVALID_HANDLE: return kErrBadHandle;
    case ERROR_ACCESS_DENIED: return kErrAccessDenied;
    default: return kErrGeneral;
  }
}

static HANDLE Std(int handle) {
  return GetStdHandle(handle == 0 ? STD_INPUT_HANDLE
                                  : handle == 1 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

int SysHandleKind(int handle, uint8_t* kind) {
  const HANDLE h = Std(handle);
  if (h == INVALID_HANDLE_VALUE || h == nullptr) return kErrBadHandle;
  *kind = 0;
  SetLastError(NO_ERROR);
  const DWORD type = GetFileType(h);
  if (type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) return MapError(GetLastError());
  DWORD mode;
  if (type == FILE_TYPE_DISK) *kind = kHandleRegular;
  if (type == FILE_TYPE_CHAR) {
    *kind = kHandleDevice;
    if (GetConsoleMode(h, &mode)) *kind |= kHandleTerminal;
  }
  return 0;
}

int WriteGlyphs(HANDLE console, const uint8_t* bytes, int n) {
  wchar_t wide[128];
  while (n > 0) {
    const int piece = n < 128 ? n : 128;
    for (int i = 0; i < piece; i++) wide[i] = static_cast<wchar_t>(Cp437Unicode[bytes[i]]);
    DWORD done = 0;
    for (int at = 0; at < piece; at += static_cast<int>(done))
      if (!WriteConsoleW(console, wide + at, static_cast<DWORD>(piece - at), &done, nullptr) || done == 0)
        return MapError(GetLastError());
    bytes += piece;
    n -= piece;
  }
  return 0;
}

int SysWrite(int handle, uint8_t kind, const uint8_t* bytes, int n) {
  const HANDLE h = Std(handle);
  if ((kind & kHandleTerminal) != 0) return WriteGlyphs(h, bytes, n);
  while (n > 0) {
    DWORD done = 0;
    if (!WriteFile(h, bytes, static_cast<DWORD>(n), &done, nullptr)) return MapError(GetLastError());
    // A file that takes less has no room for the rest; a device or pipe
    // takes the rest in the next request.
    if (static_cast<int>(done) < n && (kind & kHandleRegular) != 0) return kErrDiskFull;
    if (done == 0) return kErrGeneral;
    bytes += done;
    n -= static_cast<int>(done);
  }
  return 0;
}

int SysRead(int handle, uint8_t kind, uint8_t* bytes, int n, int* got) {
  const HANDLE h = Std(handle);
  *got = 0;
  if ((kind & kHandleTerminal) != 0) {
    wchar_t wide[128];
    DWORD done = 0;
    if (!ReadConsoleW(h, wide, static_cast<DWORD>(n < 128 ? n : 128), &done, nullptr))
      return MapError(GetLastError());
    for (DWORD i = 0; i < done; i++) {
      const int b = Cp437FromUnicode(wide[i]);
      bytes[i] = b < 0 ? '?' : static_cast<uint8_t>(b);
    }
    *got = static_cast<int>(done);
    return 0;
  }
  DWORD done = 0;
  if (!ReadFile(h, bytes, static_cast<DWORD>(n), &done, nullptr)) {
    const DWORD e = GetLastError();
    if (e == ERROR_BROKEN_PIPE || e == ERROR_HANDLE_EOF) return 0;  // the writer is done
    return MapError(e);
  }
  *got = static_cast<int>(done);
  return 0;
}

wchar_t* AfterProgramName(wchar_t* s) {
  if (*s == L'"') {
    for (s++; *s != 0 && *s != L'"'; s++) {}
    if (*s == L'"') s++;
  } else {
    while (*s != 0 && *s != L' ' && *s != L'\t') s++;
  }
  return s;
}

// The command tail: the command line after the program's name, in UTF-8
// (the narrow form of the system's own text here), made once.
static char Tail[3 * 32768];
static int TailLength = -1;

int CommandTailPiece(int k, const uint8_t** bytes) {
  if (TailLength < 0) {
    const wchar_t* s = AfterProgramName(GetCommandLineW());
    TailLength = WideCharToMultiByte(CP_UTF8, 0, s, -1, Tail, sizeof Tail, nullptr, nullptr);
    TailLength = TailLength > 0 ? TailLength - 1 : 0;  // without its NUL
  }
  if (k > 0) return -1;
  *bytes = reinterpret_cast<const uint8_t*>(Tail);
  return TailLength;
}

void SysMessage(int handle, const uint8_t* line, int n) {
  const HANDLE h = Std(handle);
  wchar_t wide[513];
  if (n > 512) n = 512;
  for (int i = 0; i < n; i++) wide[i] = static_cast<wchar_t>(Cp437Unicode[line[i]]);
  wide[n++] = L'\n';
  DWORD mode, done;
  if (GetConsoleMode(h, &mode)) {
    WriteConsoleW(h, wide, static_cast<DWORD>(n), &done, nullptr);
    return;
  }
  // Elsewhere (a file, a pipe) in the system's own narrow character set.
  char narrow[513 * 4];
  const int k = WideCharToMultiByte(CP_ACP, 0, wide, n, narrow, sizeof narrow, nullptr, nullptr);
  if (k > 0) WriteFile(h, narrow, static_cast<DWORD>(k), &done, nullptr);
}

static UINT SavedErrorMode;
static bool BreaksTaken = false;
static BreakKey BreakKeyDoes;
static volatile LONG BreakKeyPressed = 0;  // noted, and never looked at

// Ctrl-C ends the program at once; nothing still buffered is written.
static BOOL WINAPI OnBreak(DWORD event) {
  if (event == CTRL_BREAK_EVENT && BreakKeyDoes == kBreakKeyNoted) {
    InterlockedExchange(&BreakKeyPressed, 1);
    return TRUE;
  }
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) ExitProcess(255);
  return FALSE;
}

void TakeOverBreaks(BreakKey breakKey) {
  BreaksTaken = true;
  BreakKeyDoes = breakKey;
  // A drive or printer that is not ready fails the request at once, with no
  // question to the user.
  SavedErrorMode = SetErrorMode(SEM_FAILCRITICALERRORS);
  SetConsoleCtrlHandler(OnBreak, TRUE);
}

void EndProgram(int code) {
  WipeSecrets();
  if (BreaksTaken) {
    SetConsoleCtrlHandler(OnBreak, FALSE);
    SetErrorMode(SavedErrorMode);
  }
  ExitProcess(static_cast<UINT>(code));
}

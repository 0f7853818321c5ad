// The standard handles, the command line, breaks and the program's end on
// Windows.
#include "platform/system.h"

// clang-format off
#include <windows.h>
#include <winternl.h>
// clang-format on

#include "platform/backend.h"
#include "platform/cp437.h"
#include "platform/secret.h"
#include "platform/windows/windows.h"
#include "platform/words.h"

// The C runtime's argv, whose words HideCommandLine blanks.
static int ArgCount = 0;
static char** Args = nullptr;

void SetProgramStart(int argc, char** argv) {
  ArgCount = argc;
  Args = argv;
}

// Another process of the same user may read this one's memory here.
void GuardMemory() {}

// The text after the program's name made NULs, so that neither the words
// nor their length is left; the length is cut to the name, and the
// capacity to the name and its NUL.
template <typename Char>
static void Cut(Char* line, USHORT* length = nullptr, USHORT* capacity = nullptr) {
  if (line == nullptr) return;
  Char* s = AfterProgramName(line);
  const size_t kept = static_cast<size_t>(s - line);
  for (; *s != 0; s++) *s = 0;
  if (length != nullptr && *length > kept * sizeof(Char)) *length = static_cast<USHORT>(kept * sizeof(Char));
  if (capacity != nullptr && *capacity > (kept + 1) * sizeof(Char))
    *capacity = static_cast<USHORT>((kept + 1) * sizeof(Char));
}

// Each word after the program's name made NULs, the strings left in place.
template <typename Char>
static void CutWords(Char** args, int n) {
  for (int i = 1; args != nullptr && i < n; i++)
    for (Char* s = args[i]; s != nullptr && *s != 0; s++) *s = 0;
}

// One of a C runtime DLL's data: exported by its name, or by the function
// that gives its address (__p_ and the name); null without either.
template <typename T>
static T* RuntimeData(HMODULE crt, const char* name, const char* getter) {
  if (crt == nullptr) return nullptr;
  if (const FARPROC data = GetProcAddress(crt, name)) return reinterpret_cast<T*>(reinterpret_cast<void*>(data));
  using Getter = T*(__cdecl*)();
  const FARPROC get = GetProcAddress(crt, getter);
  return get != nullptr ? reinterpret_cast<Getter>(reinterpret_cast<void*>(get))() : nullptr;
}

// A C runtime DLL's copies: its two of the line (_acmdln, _wcmdln), its
// argv and its wargv. A runtime that keeps its argv unseen until a program
// asks for it (ucrtbase, which Wine fills at its start) is asked first,
// from the line already cut, so that it shows the one it keeps.
static void CutRuntimeCopies(const wchar_t* dll) {
  const HMODULE crt = GetModuleHandleW(dll);
  if (crt == nullptr) return;
  char** const narrowLine = RuntimeData<char*>(crt, "_acmdln", "__p__acmdln");
  wchar_t** const wideLine = RuntimeData<wchar_t*>(crt, "_wcmdln", "__p__wcmdln");
  if (narrowLine != nullptr) Cut(*narrowLine);
  if (wideLine != nullptr) Cut(*wideLine);
  using Configure = int(__cdecl*)(int);
  constexpr int kUnexpanded = 1;  // _crt_argv_unexpanded_arguments
  static const char* const kConfigure[] = {"_configure_narrow_argv", "_configure_wide_argv"};
  for (const char* name : kConfigure)
    if (const FARPROC configure = GetProcAddress(crt, name))
      reinterpret_cast<Configure>(reinterpret_cast<void*>(configure))(kUnexpanded);
  const int* const count = RuntimeData<int>(crt, "__argc", "__p___argc");
  char*** const argv = RuntimeData<char**>(crt, "__argv", "__p___argv");
  wchar_t*** const wargv = RuntimeData<wchar_t**>(crt, "__wargv", "__p___wargv");
  if (count != nullptr && argv != nullptr) CutWords(*argv, *count);
  if (count != nullptr && wargv != nullptr) CutWords(*wargv, *count);
}

// An argv that a runtime built at its start and then left behind in a heap
// for a new one (Wine's msvcrt does), no longer reached by anything: pointers
// into the same block, the first to the program's name as argv gives it,
// then the words. The heap may report a block of its own that holds many
// small ones (Wine's low-fragmentation heap), so the argv is looked for at
// every pointer's place of each block. Its words are made NULs.
static void CutLeftArgvs(const char* name) {
  if (name == nullptr) return;
  HANDLE heaps[64];
  const DWORD count = GetProcessHeaps(64, heaps);
  for (DWORD h = 0; h < count && h < 64; h++) {
    if (!HeapLock(heaps[h])) continue;
    PROCESS_HEAP_ENTRY e = {};
    while (HeapWalk(heaps[h], &e)) {
      if ((e.wFlags & PROCESS_HEAP_ENTRY_BUSY) == 0 || e.cbData < 3 * sizeof(char*)) continue;
      char* const end = static_cast<char*>(e.lpData) + e.cbData;
      for (char** args = static_cast<char**>(e.lpData);
           reinterpret_cast<char*>(args + 3) <= end; args++) {
        const auto inside = [&](const char* s) { return s > reinterpret_cast<char*>(args) && s < end; };
        if (!inside(args[0])) continue;
        int i = 0;
        while (args[0] + i < end && name[i] != 0 && args[0][i] == name[i]) i++;
        if (args[0] + i >= end || name[i] != 0 || args[0][i] != 0) continue;
        for (i = 1; reinterpret_cast<char*>(args + i + 1) <= end && inside(args[i]); i++)
          for (char* s = args[i]; s < end && *s != 0; s++) *s = 0;
      }
    }
    HeapUnlock(heaps[h]);
  }
}

bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

bool WineTestRun() { return GetEnvironmentVariableW(L"SALPO_WINE_KOE", nullptr, 0) != 0; }

static void SplitTail();
static char Tail[3 * 32768];
static int PieceStart[16384 + 1];
static int PieceCount = -1;

bool HideCommandLine() {
  // Other processes read the command line from the process's parameters,
  // as long as its length says, and see its capacity; the system's copies
  // for GetCommandLine stay in this process's memory, and so do those of
  // each C runtime DLL loaded (msvcrt, and ucrtbase, which system DLLs
  // load), and the start-up code's own copy of argv handed to main. All of
  // them end at the program's name.
  PEB* peb;  // at 0x60 in the thread's block on x64
  asm("movq %%gs:0x60, %0" : "=r"(peb));
  UNICODE_STRING& line = peb->ProcessParameters->CommandLine;
  wchar_t* const wide = GetCommandLineW();
  Cut(line.Buffer, &line.Length, &line.MaximumLength);
  if (wide != line.Buffer) Cut(wide);
  Cut(GetCommandLineA());
  CutRuntimeCopies(L"msvcrt.dll");
  CutRuntimeCopies(L"ucrtbase.dll");
  CutWords(Args, ArgCount);
  CutLeftArgvs(ArgCount > 0 ? Args[0] : nullptr);
  // And this backend's own split of the tail, with where its words began.
  if (PieceCount < 0) SplitTail();
  Wipe(Tail, static_cast<int>(sizeof Tail));
  Wipe(PieceStart, static_cast<int>(sizeof PieceStart));
  PieceCount = 0;
  // Under Wine the process was started by a Unix process whose command line
  // holds the words, and ps shows it for as long as the program runs: no
  // Windows program can reach it.
  return !UnderWine() || WineTestRun();
}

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

int WriteGlyphs(HANDLE console, const uint8_t* bytes, int n, bool controls) {
  wchar_t wide[128];
  while (n > 0) {
    const int piece = n < 128 ? n : 128;
    for (int i = 0; i < piece; i++)
      wide[i] = static_cast<wchar_t>(controls ? Cp437Glyph(bytes[i]) : Cp437Unicode[bytes[i]]);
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
  if ((kind & kHandleTerminal) != 0) return WriteGlyphs(h, bytes, n, (kind & kWriteGlyphs) != 0);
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

// The C runtime's rules, which every Windows program follows: blanks and
// tabs outside quotes part the arguments; a quote begins or ends a quoted
// part and is dropped; "" inside quotes is a quote; 2n backslashes before a
// quote are n backslashes, 2n + 1 are n and a quote; other backslashes stay.
int NextArgument(const wchar_t*& s, wchar_t* arg) {
  while (*s == L' ' || *s == L'\t') s++;
  if (*s == 0) return -1;
  int n = 0;
  bool quoted = false;
  for (;;) {
    int slashes = 0;
    while (*s == L'\\') {
      slashes++;
      s++;
    }
    if (*s == L'"') {
      for (int i = 0; i < slashes / 2; i++) arg[n++] = L'\\';
      if (slashes % 2 == 1 || (quoted && s[1] == L'"')) {
        arg[n++] = L'"';
        s += slashes % 2 == 1 ? 1 : 2;
      } else {
        quoted = !quoted;
        s++;
      }
      continue;
    }
    for (int i = 0; i < slashes; i++) arg[n++] = L'\\';
    if (*s == 0 || (!quoted && (*s == L' ' || *s == L'\t'))) return n;
    arg[n++] = *s++;
  }
}

// The command tail's arguments, each a piece in UTF-8 (the narrow form of
// the system's own text here), split once; HideCommandLine wipes them, and
// so does every way out of the program. A command line holds at most
// 32,767 characters, so at most half as many arguments.
static void SplitTail() {
  static wchar_t arg[32768];
  KeepSecret(Tail, static_cast<int>(sizeof Tail));
  const wchar_t* s = AfterProgramName(GetCommandLineW());
  int at = 0;
  PieceCount = 0;
  for (int n; PieceCount < 16384 && (n = NextArgument(s, arg)) >= 0;) {
    PieceStart[PieceCount++] = at;
    const int k = n > 0 ? WideCharToMultiByte(CP_UTF8, 0, arg, n, Tail + at,
                                              static_cast<int>(sizeof Tail) - at, nullptr, nullptr)
                        : 0;
    at += k > 0 ? k : 0;
  }
  PieceStart[PieceCount] = at;
  Wipe(arg, sizeof arg);  // no second copy of a password given as a word
}

int CommandTailPiece(int k, const uint8_t** bytes) {
  if (PieceCount < 0) SplitTail();
  if (k < 0 || k >= PieceCount) return -1;
  *bytes = reinterpret_cast<const uint8_t*>(Tail + PieceStart[k]);
  return PieceStart[k + 1] - PieceStart[k];
}

// Each piece is one argument of the command line, its quotes taken away.
bool SysPiecesAreArguments() { return true; }

void SysMessage(int handle, const uint8_t* line, int n) {
  const HANDLE h = Std(handle);
  wchar_t wide[kMessageMost + 1];
  for (int i = 0; i < n; i++) wide[i] = static_cast<wchar_t>(Cp437Unicode[line[i]]);
  wide[n++] = L'\n';
  DWORD mode, done;
  if (GetConsoleMode(h, &mode)) {
    WriteConsoleW(h, wide, static_cast<DWORD>(n), &done, nullptr);
    return;
  }
  // Elsewhere (a file, a pipe) in the code page that type and more show:
  // the console's output code page, or the OEM one without a console.
  UINT page = GetConsoleOutputCP();
  if (page == 0) page = GetOEMCP();
  char narrow[(kMessageMost + 1) * 4];
  const int k = WideCharToMultiByte(page, 0, wide, n, narrow, sizeof narrow, nullptr, nullptr);
  if (k > 0) WriteFile(h, narrow, static_cast<DWORD>(k), &done, nullptr);
}

static UINT SavedErrorMode;
static bool BreaksTaken = false;
static BreakKey BreakKeyDoes;

// Ctrl-C ends the program at once; nothing still buffered is written.
static BOOL WINAPI OnBreak(DWORD event) {
  if (event == CTRL_BREAK_EVENT && BreakKeyDoes == kBreakKeyNoted) return TRUE;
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

// The screen lock's password setting on Windows: the places, the file, and
// the hash, a salted PBKDF2-SHA256 hash from the system's BCrypt, written as
//   $pbkdf2-sha256$ROUNDS$SALT$HASH   (salt and hash in hexadecimal)
// The places, in order:
//   %APPDATA%\salpo\salasana, the user's own
//   salasana beside the program, the shipped one
// Who may write them is the file system's access lists' business: the
// user's profile is his alone, and the program's folder the installer's.
// Only an APPDATA folder that is there without a salpo folder in it leads
// on to the shipped setting: an APPDATA that names nothing, or a salpo (or
// a salasana) that is not what it should be, is a fault of the user's own.
#include "platform/setting.h"

// clang-format off
#include <windows.h>
#include <bcrypt.h>
#include <winternl.h>
// clang-format on

#include "platform/hashline.h"
#include "platform/system.h"
#include "platform/windows/windows.h"

static const wchar_t kUserFolder[] = L"\\salpo";
static const wchar_t kFile[] = L"\\salasana";
constexpr uint32_t kRounds = 200000;  // of a new setting
constexpr int kSaltBytes = kPbkdf2SaltBytes, kHashBytes = kPbkdf2HashBytes;

const SettingNames kSettingNames = {"salpo-asetus.exe", "/?", "%APPDATA%\\salpo\\salasana",
                                    "README.md", "APPDATA"};

static HANDLE File = INVALID_HANDLE_VALUE;  // the setting opened by SysOpenSetting

static bool UserFolder(wchar_t* out, DWORD cap) {
  const DWORD n = GetEnvironmentVariableW(L"APPDATA", out, cap);
  if (n == 0 || n + 16 >= cap) return false;
  lstrcatW(out, kUserFolder);
  return true;
}

static bool BesideProgram(wchar_t* out, DWORD cap) {
  const DWORD n = GetModuleFileNameW(nullptr, out, cap - 16);
  if (n == 0 || n >= cap - 16) return false;
  wchar_t* slash = out + n;
  while (slash > out && slash[-1] != L'\\') slash--;
  *slash = 0;
  lstrcatW(out, kFile + 1);
  return true;
}

// Whether the name is missing: not there, or on a drive or share that is
// not there.
static bool Missing(DWORD e) {
  return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND || e == ERROR_INVALID_DRIVE ||
         e == ERROR_BAD_NETPATH || e == ERROR_BAD_NET_NAME || e == ERROR_NOT_READY ||
         e == ERROR_INVALID_NAME || e == ERROR_DIRECTORY;
}

// The folders above the user's own file: APPDATA must be a folder that is
// there; salpo in it a folder, or nothing (kSettingAbsent).
static SettingState CheckUserFolders(wchar_t* path, Str255& where) {
  const DWORD n = GetEnvironmentVariableW(L"APPDATA", path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return kSettingNoHome;  // no profile to look in
  WideToCp437(path, lstrlenW(path), where);
  DWORD attributes = GetFileAttributesW(path);
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return Missing(GetLastError()) ? kSettingNoConfigFolder : kSettingUnreadable;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return kSettingNotFolder;
  lstrcatW(path, kUserFolder);
  WideToCp437(path, lstrlenW(path), where);
  attributes = GetFileAttributesW(path);
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return Missing(GetLastError()) ? kSettingAbsent : kSettingUnreadable;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return kSettingNotFolder;
  lstrcatW(path, kFile);
  return kSettingOpen;
}

SettingState SysOpenSetting(int k, Str255& where) {
  wchar_t path[MAX_PATH + 32];
  StrClear(where);
  if (k == 0) {
    const SettingState s = CheckUserFolders(path, where);
    if (s != kSettingOpen) return s;
  } else if (k == 1) {
    if (!BesideProgram(path, MAX_PATH + 32)) return kSettingAbsent;
  } else {
    return kSettingPastLast;
  }
  WideToCp437(path, lstrlenW(path), where);
  const DWORD attributes = GetFileAttributesW(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD e = GetLastError();
    return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? kSettingAbsent
                                                                  : kSettingUnreadable;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return kSettingNotFile;
  File = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (File == INVALID_HANDLE_VALUE) return kSettingUnreadable;
  if (GetFileType(File) != FILE_TYPE_DISK) {
    SysCloseSetting();
    return kSettingNotFile;
  }
  return kSettingOpen;
}

int SysReadSetting(uint8_t* bytes, int n, int* got) {
  DWORD done = 0;
  *got = 0;
  if (!ReadFile(File, bytes, static_cast<DWORD>(n), &done, nullptr)) return MapError(GetLastError());
  *got = static_cast<int>(done);
  return 0;
}

void SysCloseSetting() {
  if (File != INVALID_HANDLE_VALUE) CloseHandle(File);
  File = INVALID_HANDLE_VALUE;
}

int SysReplaceSetting(const uint8_t* text, int n, Str255& where, bool* tightened) {
  wchar_t folder[MAX_PATH + 32], path[MAX_PATH + 32], temp[MAX_PATH + 32];
  StrClear(where);
  *tightened = false;
  if (!UserFolder(folder, MAX_PATH)) return MapError(ERROR_PATH_NOT_FOUND);
  lstrcpyW(path, folder);
  lstrcatW(path, kFile);
  lstrcpyW(temp, path);
  lstrcatW(temp, L".uusi");
  WideToCp437(path, lstrlenW(path), where);
  char lines[1024];  // the text with CR LF line ends
  DWORD size = 0;
  for (int i = 0; i < n; i++) {
    if (size + 2 > sizeof lines) return MapError(ERROR_INVALID_DATA);
    if (text[i] == '\n') lines[size++] = '\r';
    lines[size++] = static_cast<char>(text[i]);
  }
  if (!CreateDirectoryW(folder, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
    return MapError(GetLastError());
  const HANDLE f = CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return MapError(GetLastError());
  DWORD done = 0;
  BOOL ok = WriteFile(f, lines, size, &done, nullptr) && done == size && FlushFileBuffers(f);
  DWORD e = ok ? 0 : GetLastError();
  CloseHandle(f);
  if (ok && !MoveFileExW(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ok = FALSE;
    e = GetLastError();
  }
  if (!ok) {
    DeleteFileW(temp);
    return e == 0 ? kErrDiskFull : MapError(e);
  }
  return 0;
}

bool SysHashUsable(char* line, int* n) {
  uint32_t rounds;
  uint8_t salt[kSaltBytes], hash[kHashBytes];
  if (!ParsePbkdf2Line(line, *n, &rounds, salt, hash)) return false;
  *n = FormatPbkdf2Line(rounds, salt, hash, line);  // hex in lower case, as written
  return true;
}

// PBKDF2-SHA256 of the text with the salt; false when BCrypt cannot do it.
static bool Derive(const uint8_t* text, int n, const uint8_t* salt, uint32_t rounds,
                   uint8_t* out) {
  BCRYPT_ALG_HANDLE alg;
  if (BCryptOpenAlgorithmProvider(&alg, BCRYPT_SHA256_ALGORITHM, nullptr,
                                  BCRYPT_ALG_HANDLE_HMAC_FLAG) != 0)
    return false;
  const LONG r = BCryptDeriveKeyPBKDF2(alg, const_cast<PUCHAR>(text), static_cast<ULONG>(n),
                                       const_cast<PUCHAR>(salt), kSaltBytes, rounds, out,
                                       kHashBytes, 0);
  BCryptCloseAlgorithmProvider(alg, 0);
  return r == 0;
}

int SysHashPassword(const uint8_t* text, int n, const char* like, char* out, int cap) {
  uint32_t rounds = kRounds;
  uint8_t salt[kSaltBytes], hash[kHashBytes];
  if (n <= 0 || cap < kPbkdf2LineRoom) return 0;
  if (like != nullptr) {
    if (!ParsePbkdf2Line(like, lstrlenA(like), &rounds, salt, hash)) return 0;
  } else if (BCryptGenRandom(nullptr, salt, kSaltBytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) {
    return 0;
  }
  if (!Derive(text, n, salt, rounds, hash)) return 0;
  const int len = FormatPbkdf2Line(rounds, salt, hash, out);
  SecureZeroMemory(hash, sizeof hash);
  return len;
}

// The text after the program's name made NULs, so that neither the words
// nor their length is left.
static void Cut(wchar_t* line, USHORT* length) {
  wchar_t* s = AfterProgramName(line);
  const size_t kept = static_cast<size_t>(s - line);
  for (; *s != 0; s++) *s = 0;
  if (length != nullptr && *length > kept * sizeof(wchar_t))
    *length = static_cast<USHORT>(kept * sizeof(wchar_t));
}

void HideCommandLine() {
  // Other processes read the command line from the process's parameters,
  // as long as its length says; the system's copies for GetCommandLine
  // stay in this process's memory. All of them end at the program's name.
  PEB* peb;  // at 0x60 in the thread's block on x64
  asm("movq %%gs:0x60, %0" : "=r"(peb));
  UNICODE_STRING& line = peb->ProcessParameters->CommandLine;
  wchar_t* const wide = GetCommandLineW();
  if (line.Buffer != nullptr && line.Buffer != wide) Cut(line.Buffer, &line.Length);
  Cut(wide, line.Buffer == wide ? &line.Length : nullptr);
  char* narrow = GetCommandLineA();
  char* s = narrow;
  if (*s == '"') {
    for (s++; *s != 0 && *s != '"'; s++) {}
    if (*s == '"') s++;
  } else {
    while (*s != 0 && *s != ' ' && *s != '\t') s++;
  }
  for (; *s != 0; s++) *s = 0;
}

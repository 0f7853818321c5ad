// The screen lock's password setting on Windows: the places, the file, and
// the hash, a salted PBKDF2-SHA256 hash from the system's BCrypt, written as
//   $pbkdf2-sha256$ROUNDS$SALT$HASH   (salt and hash in hexadecimal)
// The places, in order:
//   %APPDATA%\salpo\salasana, the user's own
//   salasana beside the program, the shipped one
// Who may write them is the file system's access lists' business: the
// user's profile is his alone, and the program's folder the installer's.
// Only an APPDATA folder that is there without a salpo folder in it leads
// on to the shipped setting: an APPDATA that names nothing, a salpo (or a
// salasana) that is not what it should be, or a salpo folder without its
// salasana (which salpo-asetus made, and which someone or something has
// emptied since) is a fault of the user's own, never the shipped password.
#include "platform/setting.h"

// clang-format off
#include <windows.h>
#include <bcrypt.h>
// clang-format on

#include "platform/backend.h"
#include "platform/hashline.h"
#include "platform/system.h"
#include "platform/windows/windows.h"

static const wchar_t kUserFolder[] = L"\\salpo";
static const wchar_t kFile[] = L"\\salasana";
constexpr uint32_t kRounds = 200000;  // of a new setting

const SettingNames kSettingNames = {"salpo-asetus.exe", "/?", "%APPDATA%\\salpo\\salasana",
                                    "LUEMINUT.TXT", "APPDATA", "ymp\x84rist\x94muuttujaa APPDATA"};

static HANDLE File = INVALID_HANDLE_VALUE;  // the setting opened by SysOpenSetting

// The folder's name without the backslashes (or slashes) that end it, so
// that a name joined to it has one between them: an APPDATA ending in a
// backslash gives one backslash before salpo, not two.
static void DropEndingSlashes(wchar_t* folder) {
  int n = lstrlenW(folder);
  while (n > 0 && (folder[n - 1] == L'\\' || folder[n - 1] == L'/')) folder[--n] = 0;
}

static bool UserFolder(wchar_t* out, DWORD cap) {
  const DWORD n = GetEnvironmentVariableW(L"APPDATA", out, cap);
  if (n == 0 || n + 16 >= cap) return false;
  DropEndingSlashes(out);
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
  DropEndingSlashes(path);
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
  const bool own = k == 0;
  if (own) {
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
    if (e != ERROR_FILE_NOT_FOUND && e != ERROR_PATH_NOT_FOUND) return kSettingUnreadable;
    if (!own) return kSettingAbsent;
    path[lstrlenW(path) - lstrlenW(kFile)] = 0;  // the folder is named
    WideToCp437(path, lstrlenW(path), where);
    return kSettingFolderEmpty;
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

// The folders above the file must be there as SALPO reads them: no salpo
// folder yet is fine (it is made), an empty one too. And what the save
// does first must be possible: the salpo folder made in APPDATA (and taken
// away again at once), or the new file made in the salpo folder (deleted
// when closed). A folder that the user may not write, or a read-only
// drive, is found here, before anything is asked.
SettingState SysSettingPlace(Str255& where) {
  wchar_t path[MAX_PATH + 32];
  StrClear(where);
  const SettingState s = CheckUserFolders(path, where);
  if (s == kSettingAbsent) {
    if (!CreateDirectoryW(path, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
      path[lstrlenW(path) - lstrlenW(kUserFolder)] = 0;  // APPDATA is named
      WideToCp437(path, lstrlenW(path), where);
      return kSettingFolderReadOnly;
    }
    RemoveDirectoryW(path);
    return kSettingOpen;
  }
  if (s != kSettingOpen) return s;
  path[lstrlenW(path) - lstrlenW(kFile)] = 0;
  WideToCp437(path, lstrlenW(path), where);
  lstrcatW(path, kFile);
  lstrcatW(path, L".uusi");
  const HANDLE probe = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return kSettingFolderReadOnly;
  CloseHandle(probe);
  StrClear(where);
  return kSettingOpen;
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
  uint8_t lines[1024];
  const int crlf = WithCrLf(text, n, lines, sizeof lines);
  if (crlf < 0) return kErrGeneral;
  const DWORD size = static_cast<DWORD>(crlf);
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

bool SysHashUsable(char* line, int* n) { return Pbkdf2LineUsable(line, n); }

static bool MakeSalt(uint8_t* salt) {
  return BCryptGenRandom(nullptr, salt, kPbkdf2SaltBytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
}

// PBKDF2-SHA256 of the text with the salt; false when BCrypt cannot do it.
static bool Derive(const uint8_t* text, int n, const uint8_t* salt, uint32_t rounds,
                   uint8_t* out) {
  BCRYPT_ALG_HANDLE alg;
  if (BCryptOpenAlgorithmProvider(&alg, BCRYPT_SHA256_ALGORITHM, nullptr,
                                  BCRYPT_ALG_HANDLE_HMAC_FLAG) != 0)
    return false;
  const LONG r = BCryptDeriveKeyPBKDF2(alg, const_cast<PUCHAR>(text), static_cast<ULONG>(n),
                                       const_cast<PUCHAR>(salt), kPbkdf2SaltBytes, rounds, out,
                                       kPbkdf2HashBytes, 0);
  BCryptCloseAlgorithmProvider(alg, 0);
  return r == 0;
}

int SysHashPassword(const uint8_t* text, int n, const char* like, char* out, int cap) {
  return MakePbkdf2Line(text, n, like, kRounds, MakeSalt, Derive, out, cap);
}

// The screen lock's password setting on Windows: a file holding one line,
//   $pbkdf2-sha256$ROUNDS$SALT$HASH   (salt and hash in hexadecimal)
// a salted PBKDF2-SHA256 hash, from the system's BCrypt, of the normalised
// password's bytes. The first of these files that exists is the setting:
//   %APPDATA%\salpo\salasana, the user's own
//   salasana beside the program, the shipped one
// A first file that cannot be read or holds no usable hash is no setting: it
// never falls through to the next, whose password may be the shipped one.
#include "platform/setting.h"

// clang-format off
#include <windows.h>
#include <bcrypt.h>
// clang-format on

#include "platform/system.h"
#include "platform/windows/windows.h"

static const wchar_t kUserFolder[] = L"\\salpo";
static const wchar_t kFile[] = L"\\salasana";
static const char kMethod[] = "$pbkdf2-sha256$";
static const char kHeader[] = "# SALPO: salasanan tiiviste (salpo-asetus)\r\n";
constexpr unsigned long kRounds = 200000;
constexpr int kSaltBytes = 16, kHashBytes = 32;

static unsigned long Rounds;  // the loaded setting
static uint8_t Salt[kSaltBytes], Hash[kHashBytes];
static bool Loaded = false;

static bool UserFolder(wchar_t* out, DWORD cap) {
  const DWORD n = GetEnvironmentVariableW(L"APPDATA", out, cap);
  if (n == 0 || n + 16 >= cap) return false;
  lstrcatW(out, kUserFolder);
  return true;
}

static bool UserFile(wchar_t* out, DWORD cap) {
  if (!UserFolder(out, cap - 16)) return false;
  lstrcatW(out, kFile);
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

static int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

static bool ReadHex(const char*& s, uint8_t* out, int n) {
  for (int i = 0; i < n; i++, s += 2) {
    const int hi = Hex(s[0]), lo = hi < 0 ? -1 : Hex(s[1]);
    if (lo < 0) return false;
    out[i] = static_cast<uint8_t>(hi << 4 | lo);
  }
  return true;
}

// Reads "$pbkdf2-sha256$ROUNDS$SALT$HASH" from the first line that is not a
// comment.
static bool ParseSetting(char* text) {
  for (char* line = text; *line != 0;) {
    char* end = line;
    while (*end != 0 && *end != '\n') end++;
    const bool last = *end == 0;
    *end = 0;
    if (line[0] != '#' && line[0] != '\r' && line[0] != 0) {
      const char* s = line;
      for (const char* m = kMethod; *m != 0; m++, s++)
        if (*s != *m) return false;
      Rounds = 0;
      for (; *s >= '0' && *s <= '9' && Rounds < 100000000; s++) Rounds = Rounds * 10 + static_cast<unsigned long>(*s - '0');
      if (Rounds == 0 || *s++ != '$' || !ReadHex(s, Salt, kSaltBytes) || *s++ != '$' ||
          !ReadHex(s, Hash, kHashBytes))
        return false;
      return *s == 0 || *s == '\r';
    }
    if (last) break;
    line = end + 1;
  }
  return false;
}

bool LoadPasswordSetting() {
  bool (*const kPlaces[])(wchar_t*, DWORD) = {UserFile, BesideProgram};
  Loaded = false;
  for (auto place : kPlaces) {
    wchar_t path[MAX_PATH + 32];
    if (!place(path, MAX_PATH + 32)) continue;
    const HANDLE f = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) {
      const DWORD e = GetLastError();
      if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) continue;
      return false;
    }
    char text[1024];
    DWORD got = 0;
    const BOOL ok = ReadFile(f, text, sizeof text - 1, &got, nullptr);
    CloseHandle(f);
    text[ok ? got : 0] = 0;
    Loaded = ok && ParseSetting(text);
    return Loaded;
  }
  return false;
}

// PBKDF2-SHA256 of the text with the salt; false when BCrypt cannot do it.
static bool Derive(const uint8_t* text, int n, const uint8_t* salt, unsigned long rounds,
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

bool PasswordSettingMatches(const uint8_t* text, int n) {
  uint8_t got[kHashBytes];
  for (int i = 0; i < n; i++)
    if (text[i] == 0) return false;
  if (!Loaded || n <= 0 || !Derive(text, n, Salt, Rounds, got)) return false;
  unsigned char differ = 0;
  for (int i = 0; i < kHashBytes; i++) differ |= static_cast<unsigned char>(got[i] ^ Hash[i]);
  SecureZeroMemory(got, sizeof got);
  return differ == 0;
}

static void PutHex(char*& s, const uint8_t* bytes, int n) {
  for (int i = 0; i < n; i++) {
    *s++ = "0123456789abcdef"[bytes[i] >> 4];
    *s++ = "0123456789abcdef"[bytes[i] & 15];
  }
}

int StorePasswordSetting(const uint8_t* text, int n, Str255& where) {
  wchar_t folder[MAX_PATH + 32], path[MAX_PATH + 32], temp[MAX_PATH + 32];
  StrClear(where);
  if (!UserFolder(folder, MAX_PATH)) return MapError(ERROR_PATH_NOT_FOUND);
  lstrcpyW(path, folder);
  lstrcatW(path, kFile);
  lstrcpyW(temp, path);
  lstrcatW(temp, L".uusi");
  WideToCp437(path, lstrlenW(path), where);
  for (int i = 0; i < n; i++)
    if (text[i] == 0) return MapError(ERROR_INVALID_DATA);
  uint8_t salt[kSaltBytes], hash[kHashBytes];
  if (n <= 0 || BCryptGenRandom(nullptr, salt, kSaltBytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0 ||
      !Derive(text, n, salt, kRounds, hash))
    return MapError(ERROR_INVALID_DATA);
  char line[256];
  char* s = line;
  for (const char* h = kHeader; *h != 0;) *s++ = *h++;
  for (const char* m = kMethod; *m != 0;) *s++ = *m++;
  char digits[12];
  int k = 0;
  for (unsigned long r = kRounds; r != 0; r /= 10) digits[k++] = static_cast<char>('0' + r % 10);
  while (k > 0) *s++ = digits[--k];
  *s++ = '$';
  PutHex(s, salt, kSaltBytes);
  *s++ = '$';
  PutHex(s, hash, kHashBytes);
  *s++ = '\r';
  *s++ = '\n';

  if (!CreateDirectoryW(folder, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
    return MapError(GetLastError());
  const HANDLE f = CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return MapError(GetLastError());
  DWORD done = 0;
  const DWORD size = static_cast<DWORD>(s - line);
  BOOL ok = WriteFile(f, line, size, &done, nullptr) && done == size && FlushFileBuffers(f);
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

void HideCommandLine() {
  // The words after the program's name, blanked where the system keeps the
  // command line for others to read.
  for (wchar_t* s = AfterProgramName(GetCommandLineW()); *s != 0; s++) *s = L' ';
}

// The screen lock's password setting on DOS: a text file beside the program
// holding one line
//   $pbkdf2-sha256$ROUNDS$SALT$HASH   (salt and hash in hexadecimal)
// a salted PBKDF2-SHA256 hash of the normalised password's bytes, written by
// the DOS backend itself (platform/dos/sha256.cpp). Two files, the first that
// exists being the setting:
//   SALASANA.OMA beside the program, the user's own (written by SALPOAS)
//   SALASANA     beside the program, the shipped one
// A first file that cannot be read or holds no usable hash is no setting: it
// never falls through to the shipped password.
#include "platform/setting.h"

#include "platform/dos/dos.h"
#include "platform/system.h"
#include "platform/dos/sha256.h"
#include "platform/query.h"

static const char kOwnFile[] = "SALASANA.OMA";
static const char kShippedFile[] = "SALASANA";
static const char kNewFile[] = "SALASANA.UUS";
static const char kMethod[] = "$pbkdf2-sha256$";
static const char kHeader[] = "# SALPO: salasanan tiiviste (SALPOAS)\r\n";
// Rounds of a new setting: a round costs two SHA-256 compressions, about
// 3.6 ms on the 386 that DOSBox emulates at its default speed (cycles=auto),
// so a check takes about 0.75 s there and stays under a second.
constexpr uint32_t kRounds = 200;
constexpr int kSaltBytes = 16, kHashBytes = 32;

static uint32_t Rounds;  // the loaded setting
static uint8_t Salt[kSaltBytes], Hash[kHashBytes];
static bool Loaded = false;

// The file's name beside the program: the directory of the name DOS started
// it under (the current directory before DOS 3.0, which records no name).
static void BesideProgram(const char* file, Str255& out) {
  static SysPath program;
  ProgramPath(program);
  StrClear(out);
  StrAppendBytes(out, program.text, program.len);
  int cut = out.len;
  while (cut > 0 && out.text[cut - 1] != '\\' && out.text[cut - 1] != ':') cut--;
  out.len = static_cast<uint8_t>(cut);
  StrAppendText(out, file);
}

static int Hex(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

static bool ReadHex(const uint8_t*& s, uint8_t* out, int n) {
  for (int i = 0; i < n; i++, s += 2) {
    const int hi = Hex(s[0]), lo = hi < 0 ? -1 : Hex(s[1]);
    if (lo < 0) return false;
    out[i] = static_cast<uint8_t>(hi << 4 | lo);
  }
  return true;
}

// "$pbkdf2-sha256$ROUNDS$SALT$HASH" on the first line that is no comment.
static bool ParseSetting(uint8_t* text) {
  for (uint8_t* line = text; *line != 0;) {
    uint8_t* end = line;
    while (*end != 0 && *end != '\n') end++;
    const bool last = *end == 0;
    *end = 0;
    if (line[0] != '#' && line[0] != '\r' && line[0] != 0) {
      const uint8_t* s = line;
      for (const char* m = kMethod; *m != 0; m++, s++)
        if (*s != static_cast<uint8_t>(*m)) return false;
      Rounds = 0;
      for (; *s >= '0' && *s <= '9' && Rounds < 100000000; s++) Rounds = Rounds * 10 + (*s - '0');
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

static uint16_t Near(const void* p) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)); }

// 0 with the handle, or DOS's error code.
static uint16_t Open(const char* name, uint16_t mode, uint16_t* handle) {
  DosRegs r = {static_cast<uint16_t>(0x3D00 | mode), 0, 0, Near(name), 0, 0};
  if (Int21(r)) return r.ax;
  *handle = r.ax;
  return 0;
}

static void Close(uint16_t handle) {
  DosRegs r = {0x3E00, handle, 0, 0, 0, 0};
  Int21(r);
}

bool LoadPasswordSetting() {
  const char* const kPlaces[] = {kOwnFile, kShippedFile};
  Loaded = false;
  for (const char* place : kPlaces) {
    Str255 path;
    char name[256];
    BesideProgram(place, path);
    if (!AsDosName(path, name, 256)) continue;
    uint16_t f = 0;
    const uint16_t err = Open(name, 0x00, &f);
    if (err == 2 || err == 3) continue;  // no such file or directory
    if (err != 0) return false;
    uint8_t text[512];
    DosRegs r = {0x3F00, f, sizeof text - 1, Near(text), 0, 0};
    const bool failed = Int21(r);
    Close(f);
    text[failed ? 0 : r.ax] = 0;
    Loaded = !failed && ParseSetting(text);
    return Loaded;
  }
  return false;
}

bool PasswordSettingMatches(const uint8_t* text, int n) {
  for (int i = 0; i < n; i++)
    if (text[i] == 0) return false;
  if (!Loaded || n <= 0) return false;
  uint8_t got[kHashBytes];
  Pbkdf2Sha256(text, n, Salt, kSaltBytes, Rounds, got);
  uint8_t differ = 0;
  for (int i = 0; i < kHashBytes; i++) differ = static_cast<uint8_t>(differ | (got[i] ^ Hash[i]));
  for (uint8_t& b : got) *static_cast<volatile uint8_t*>(&b) = 0;
  return differ == 0;
}

// What a DOS PC offers as chance: the timer chip's counter, the BIOS tick
// count, the clock's hundredths and the date, hashed together. The timer
// counts 1,193,182 times a second, so its value when the user presses Enter
// is beyond anyone's guess.
static void MakeSalt(uint8_t salt[kSaltBytes]) {
  Sha256 h;
  Sha256Start(h);
  for (int round = 0; round < 4; round++) {
    uint8_t lo, hi;
    asm volatile("movb $0, %%al\n\toutb %%al, $0x43\n\tinb $0x40, %%al\n\tmovb %%al, %0\n\tinb $0x40, %%al\n\tmovb %%al, %1"
                 : "=q"(lo), "=q"(hi)
                 :
                 : "ax", "memory");
    DosRegs t = {0x2C00, 0, 0, 0, 0, 0}, d = {0x2A00, 0, 0, 0, 0, 0};
    Int21(t);
    Int21(d);
    const uint16_t ticks[2] = {FarWord(kBiosData, 0x6C), FarWord(kBiosData, 0x6E)};
    const uint8_t bytes[] = {lo, hi,
                             static_cast<uint8_t>(t.cx), static_cast<uint8_t>(t.cx >> 8),
                             static_cast<uint8_t>(t.dx), static_cast<uint8_t>(t.dx >> 8),
                             static_cast<uint8_t>(d.cx), static_cast<uint8_t>(d.dx),
                             static_cast<uint8_t>(ticks[0]), static_cast<uint8_t>(ticks[0] >> 8),
                             static_cast<uint8_t>(ticks[1])};
    Sha256Add(h, bytes, sizeof bytes);
  }
  uint8_t all[32];
  Sha256End(h, all);
  for (int i = 0; i < kSaltBytes; i++) salt[i] = all[i];
}

static void PutHex(uint8_t*& s, const uint8_t* bytes, int n) {
  for (int i = 0; i < n; i++) {
    *s++ = static_cast<uint8_t>("0123456789abcdef"[bytes[i] >> 4]);
    *s++ = static_cast<uint8_t>("0123456789abcdef"[bytes[i] & 15]);
  }
}

int StorePasswordSetting(const uint8_t* text, int n, Str255& where) {
  Str255 path, temp;
  char name[256], tempName[256];
  BesideProgram(kOwnFile, path);
  BesideProgram(kNewFile, temp);
  where = path;
  for (int i = 0; i < n; i++)
    if (text[i] == 0) return kErrGeneral;  // no password can hold it
  if (n <= 0) return kErrGeneral;
  if (!AsDosName(path, name, 256) || !AsDosName(temp, tempName, 256)) return 3;

  uint8_t salt[kSaltBytes], hash[kHashBytes];
  MakeSalt(salt);
  Pbkdf2Sha256(text, n, salt, kSaltBytes, kRounds, hash);
  uint8_t line[256];
  uint8_t* s = line;
  for (const char* h = kHeader; *h != 0;) *s++ = static_cast<uint8_t>(*h++);
  for (const char* m = kMethod; *m != 0;) *s++ = static_cast<uint8_t>(*m++);
  char digits[12];
  int k = 0;
  for (uint32_t r = kRounds; r != 0; r /= 10) digits[k++] = static_cast<char>('0' + r % 10);
  while (k > 0) *s++ = static_cast<uint8_t>(digits[--k]);
  *s++ = '$';
  PutHex(s, salt, kSaltBytes);
  *s++ = '$';
  PutHex(s, hash, kHashBytes);
  *s++ = '\r';
  *s++ = '\n';

  // The new file is written whole and closed (DOS writes it out on closing)
  // before the old one goes; DOS renames onto no existing name, so the old
  // is deleted first.
  DosRegs r = {0x3C00, 0, 0, Near(tempName), 0, 0};
  if (Int21(r)) return DosError(r.ax);
  const uint16_t f = r.ax;
  const uint16_t size = static_cast<uint16_t>(s - line);
  r = {0x4000, f, size, Near(line), 0, 0};
  const bool failed = Int21(r);
  const int err = failed ? DosError(r.ax) : r.ax < size ? kErrDiskFull : 0;
  Close(f);
  if (err == 0) {
    r = {0x4100, 0, 0, Near(name), 0, 0};
    if (Int21(r) && r.ax != 2) return DosError(r.ax);
    r = {0x5600, 0, 0, Near(tempName), 0, Near(name)};
    if (!Int21(r)) return 0;
    return DosError(r.ax);
  }
  r = {0x4100, 0, 0, Near(tempName), 0, 0};
  Int21(r);
  return err;
}

void HideCommandLine() {
  // The command tail in the PSP, blanked: a memory viewer or a program
  // started later from this one sees no password.
  const int n = FarByte(DosPsp, 0x80);
  for (int i = 0; i < n && i < 126; i++) FarPutByte(DosPsp, static_cast<uint16_t>(0x81 + i), ' ');
}

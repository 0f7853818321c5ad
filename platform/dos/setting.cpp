// The screen lock's password setting on DOS: the places, the file, and the
// hash, a salted PBKDF2-SHA256 hash that this backend computes itself
// (platform/dos/sha256.cpp), in the same line form as on Windows. The
// places, all beside the program, in order:
//   SALASANA.OMA, the user's own (written by SALPOAS)
//   SALASANA.VAN, the user's old one while SALPOAS puts a new one in place
//   SALASANA, the shipped one
// DOS keeps no owners: whoever can reach the program's folder can change
// them. When the program's folder is unknown, no place is: a setting is
// never taken from the current folder.
#include "platform/setting.h"

#include "platform/backend.h"
#include "platform/dos/dos.h"
#include "platform/dos/sha256.h"
#include "platform/hashline.h"
#include "platform/query.h"
#include "platform/system.h"

static const char kOwnFile[] = "SALASANA.OMA";
static const char kShippedFile[] = "SALASANA";
static const char kNewFile[] = "SALASANA.UUS";
static const char kOldFile[] = "SALASANA.VAN";
static const char* const kPlaces[] = {kOwnFile, kOldFile, kShippedFile};
// Rounds of a new setting: a round costs two SHA-256 compressions, about
// 3.6 ms on the 386 that DOSBox emulates at its default speed (cycles=auto),
// so a check takes about 0.75 s there and stays under a second.
constexpr uint32_t kRounds = 200;

const SettingNames kSettingNames = {"SALPOAS", "/?", "SALASANA.OMA ohjelman omaan hakemistoon",
                                    "LUEMINUT.TXT", "", "ohjelman omaa hakemistoa"};

static uint16_t File = 0xFFFF;  // the setting opened by SysOpenSetting

// The file's name beside the program, NUL-ended in dosName as well: the
// directory of the name DOS started it under. False when that is unknown
// (DOS before 3.0 records no name), and out is then empty.
static bool BesideProgram(const char* file, Str255& out, char* dosName) {
  static SysPath program;
  ProgramPath(program);
  StrClear(out);
  StrAppendBytes(out, program.text, program.len);
  int cut = out.len;
  while (cut > 0 && out.text[cut - 1] != '\\' && out.text[cut - 1] != ':') cut--;
  out.len = static_cast<uint8_t>(cut);
  StrAppendText(out, file);
  if (cut > 0 && AsDosName(out, dosName, 256)) return true;
  StrClear(out);
  return false;
}

// int 21h 3Eh, 41h and 56h, each 0 or DOS's error. Closing a file DOS
// writes out what it still holds.
static int Close(uint16_t handle) {
  DosRegs r = {0x3E00, handle, 0, 0, 0, 0};
  return Int21(r) ? r.ax : 0;
}
static int Delete(const char* name) {
  DosRegs r = {0x4100, 0, 0, Near(name), 0, 0};
  return Int21(r) ? r.ax : 0;
}
static int Rename(const char* from, const char* to) {
  DosRegs r = {0x5600, 0, 0, Near(from), 0, Near(to)};
  return Int21(r) ? r.ax : 0;
}

SettingState SysOpenSetting(int k, Str255& where) {
  if (k >= static_cast<int>(sizeof kPlaces / sizeof kPlaces[0])) return kSettingPastLast;
  char name[256];
  if (!BesideProgram(kPlaces[k], where, name)) return kSettingNoHome;
  DosRegs r = {0x3D00, 0, 0, Near(name), 0, 0};
  if (Int21(r)) return r.ax == 2 || r.ax == 3 ? kSettingAbsent : kSettingUnreadable;
  File = r.ax;
  // A device's name (CON, NUL, ...) opens anywhere: it is no setting.
  r = {0x4400, File, 0, 0, 0, 0};
  if (Int21(r) || (r.dx & 0x80) != 0) {
    SysCloseSetting();
    return kSettingNotFile;
  }
  return kSettingOpen;
}

int SysReadSetting(uint8_t* bytes, int n, int* got) {
  *got = 0;
  DosRegs r = {0x3F00, File, static_cast<uint16_t>(n), Near(bytes), 0, 0};
  if (Int21(r)) return DosError(r.ax);
  *got = r.ax;
  return 0;
}

void SysCloseSetting() {
  if (File != 0xFFFF) Close(File);
  File = 0xFFFF;
}

// The program's own folder takes the setting, as far as anything can be
// known before it is written; where DOS names no folder of the program's
// (DOS 2), there is no place, and nothing is asked.
SettingState SysSettingPlace(Str255& where) {
  char name[256];
  return BesideProgram(kOwnFile, where, name) ? kSettingOpen : kSettingNoHome;
}

// Whether the named file holds exactly the bytes, read back from the disk:
// DOS's buffers and a disk cache are written out first (int 21h 0Dh, which
// a write-behind cache such as SMARTDRV obeys), so that a write the drive
// took but never stored (a full network or host disk, a failing cache)
// shows as a file that differs.
static bool Holds(const char* name, const uint8_t* bytes, uint16_t size) {
  DosRegs r = {0x0D00, 0, 0, 0, 0, 0};
  Int21(r);
  r = {0x3D00, 0, 0, Near(name), 0, 0};
  if (Int21(r)) return false;
  const uint16_t f = r.ax;
  uint8_t chunk[64];
  uint16_t at = 0;
  bool same = true;
  for (;;) {
    r = {0x3F00, f, sizeof chunk, Near(chunk), 0, 0};
    if (Int21(r)) same = false;
    if (!same || r.ax == 0) break;
    for (uint16_t i = 0; i < r.ax && same; i++) same = at + i < size && chunk[i] == bytes[at + i];
    at = static_cast<uint16_t>(at + r.ax);
  }
  Close(f);
  return same && at == size;
}

// DOS renames onto no existing name, so the old setting cannot simply be
// replaced. The new one is written whole and closed (DOS writes it out on
// closing) as SALASANA.UUS and read back; only when it holds what was
// written does the old one become SALASANA.VAN, which SALPO reads while
// SALASANA.OMA is missing, and SALASANA.UUS become SALASANA.OMA, which is
// read back once more before SALASANA.VAN goes. Whatever fails, or
// wherever the PC is switched off, either SALASANA.OMA or SALASANA.VAN
// holds a setting of the user's, never neither: the shipped password never
// takes over.
int SysReplaceSetting(const uint8_t* text, int n, Str255& where, bool* tightened) {
  Str255 temp, old;
  char name[256], tempName[256], oldName[256];
  *tightened = false;
  if (!BesideProgram(kOwnFile, where, name) || !BesideProgram(kNewFile, temp, tempName) ||
      !BesideProgram(kOldFile, old, oldName)) {
    StrClear(where);
    return DosError(3);
  }
  uint8_t lines[512];
  const int crlf = WithCrLf(text, n, lines, sizeof lines);
  if (crlf < 0) return kErrGeneral;
  const uint16_t size = static_cast<uint16_t>(crlf);
  DosRegs r = {0x3C00, 0, 0, Near(tempName), 0, 0};
  if (Int21(r)) return DosError(r.ax);
  const uint16_t f = r.ax;
  r = {0x4000, f, size, Near(lines), 0, 0};
  const bool failed = Int21(r);
  int err = failed ? DosError(r.ax) : r.ax < size ? kErrDiskFull : 0;
  const int closed = Close(f);
  if (err == 0 && closed != 0) err = DosError(static_cast<uint16_t>(closed));
  if (err == 0 && !Holds(tempName, lines, size)) err = kErrWriteFault;
  // A SALASANA.VAN beside a SALASANA.OMA is left from an earlier save and
  // goes; with no SALASANA.OMA (error 2) it is the setting, and stays.
  bool moved = false;
  if (err == 0) {
    const int e = Rename(name, oldName);
    if (e == 5) {  // SALASANA.VAN may be in the way
      const int d = Delete(oldName);
      err = d == 0 ? Rename(name, oldName) : d == 2 ? e : d;
    } else {
      err = e == 2 ? 0 : e;
    }
    moved = e != 2 && err == 0;
    if (err != 0) err = DosError(static_cast<uint16_t>(err));
  }
  if (err == 0) {
    const int e = Rename(tempName, name);
    if (e == 0 && Holds(name, lines, size)) {
      Delete(oldName);
      return 0;
    }
    // A SALASANA.OMA that does not hold the new setting is taken away
    // again, so that SALPO reads the old one in SALASANA.VAN, put back in
    // its place where it was.
    if (e == 0) {
      err = kErrWriteFault;
      Delete(name);
    } else {
      err = DosError(static_cast<uint16_t>(e));
    }
    if (moved) Rename(oldName, name);
  }
  Delete(tempName);
  return err;
}

bool SysHashUsable(char* line, int* n) { return Pbkdf2LineUsable(line, n); }

// The count of the timer chip's channel 0 (it counts down, 1,193,182 times a
// second): the latch command 00h (channel 0, counter latch) to port 43h, then
// the latched count from port 40h, low byte first.
static uint16_t ReadTimer() {
  uint8_t lo, hi;
  asm volatile("movb $0, %%al\n\t"
               "outb %%al, $0x43\n\t"  // latch channel 0
               "inb $0x40, %%al\n\t"
               "movb %%al, %0\n\t"     // the low byte
               "inb $0x40, %%al\n\t"
               "movb %%al, %1"          // the high byte
               : "=q"(lo), "=q"(hi)
               :
               : "ax", "memory");
  return static_cast<uint16_t>(hi << 8 | lo);
}

// What a DOS PC offers as chance: the timer chip's counter, the BIOS tick
// count, the clock's hundredths and the date, hashed together. The timer
// counts 1,193,182 times a second, so its value when the user presses Enter
// is beyond anyone's guess.
static bool MakeSalt(uint8_t* salt) {
  Sha256 h;
  Sha256Start(h);
  for (int round = 0; round < 4; round++) {
    const uint16_t timer = ReadTimer();
    DosRegs t = {0x2C00, 0, 0, 0, 0, 0}, d = {0x2A00, 0, 0, 0, 0, 0};
    Int21(t);
    Int21(d);
    const uint16_t ticks[2] = {FarWord(kBiosData, 0x6C), FarWord(kBiosData, 0x6E)};
    const uint8_t bytes[] = {static_cast<uint8_t>(timer), static_cast<uint8_t>(timer >> 8),
                             static_cast<uint8_t>(t.cx), static_cast<uint8_t>(t.cx >> 8),
                             static_cast<uint8_t>(t.dx), static_cast<uint8_t>(t.dx >> 8),
                             static_cast<uint8_t>(d.cx), static_cast<uint8_t>(d.dx),
                             static_cast<uint8_t>(ticks[0]), static_cast<uint8_t>(ticks[0] >> 8),
                             static_cast<uint8_t>(ticks[1])};
    Sha256Add(h, bytes, sizeof bytes);
  }
  uint8_t all[32];
  Sha256End(h, all);
  for (int i = 0; i < kPbkdf2SaltBytes; i++) salt[i] = all[i];
  return true;
}

static bool Derive(const uint8_t* text, int n, const uint8_t* salt, uint32_t rounds,
                   uint8_t* hash) {
  Pbkdf2Sha256(text, n, salt, kPbkdf2SaltBytes, rounds, hash);
  return true;
}

int SysHashPassword(const uint8_t* text, int n, const char* like, char* out, int cap) {
  return MakePbkdf2Line(text, n, like, kRounds, MakeSalt, Derive, out, cap);
}

// The system queries on DOS: int 21h for the clock, the version, the drives
// and the file attributes, the program segment prefix and the environment
// block for memory, entries and the program's own name, and the video BIOS
// for the screen size.
#include "platform/query.h"

#include "platform/backend.h"

#include "platform/dos/dos.h"
#include "platform/paths.h"

static DateInfo DosDate() {
  DosRegs r = {0x2A00, 0, 0, 0, 0, 0};
  Int21(r);
  return {r.cx, static_cast<uint16_t>(r.dx >> 8), static_cast<uint16_t>(r.dx & 0xFF),
          static_cast<uint16_t>(r.ax & 0xFF)};
}

static ClockInfo DosClock() {
  DosRegs r = {0x2C00, 0, 0, 0, 0, 0};
  Int21(r);
  return {static_cast<uint16_t>(r.cx >> 8), static_cast<uint16_t>(r.cx & 0xFF),
          static_cast<uint16_t>(r.dx >> 8)};
}

// Date and time are two calls: a date that changed between them was read
// before midnight and the time after it, so the time is read again and goes
// with the later date.
void GetDateAndClock(DateInfo& date, ClockInfo& clock) {
  date = DosDate();
  clock = DosClock();
  const DateInfo again = DosDate();
  if (again.day != date.day || again.month != date.month || again.year != date.year) {
    date = again;
    clock = DosClock();
  }
}

// From the first paragraph above the stack to the end of the block DOS
// granted (the PSP's word at 02h); nothing is allocated before.
int64_t SysAvailableMemory() {
  const uint32_t stackEnd =
      OwnSegment() + (static_cast<uint32_t>(reinterpret_cast<uintptr_t>(__stack_top)) + 15) / 16;
  const uint32_t end = FarWord(DosPsp, 0x02);
  return end <= stackEnd ? 0 : static_cast<int64_t>(16 * (end - stackEnd));
}

// int 21h 36h: FFFFh sectors a cluster for a drive that cannot be read.
// Sectors a cluster, bytes a sector and clusters are 16 bits each, so the
// product (below 2^48: a drive of 128 sectors of 512 bytes a cluster and
// 65,535 clusters holds 4 GB) is formed in 64 bits and never wraps nor
// reaches the largest count the POSIX backend stops at. A drive that says
// it has no bytes at all counts as unreadable, as on POSIX: the report
// divides by the size.
static int64_t Disk(uint8_t drive, bool free) {
  DosRegs r = {0x3600, 0, 0, drive, 0, 0};
  Int21(r);
  if (r.ax == 0xFFFF) return -1;
  const uint64_t cluster = static_cast<uint64_t>(r.ax) * r.cx;
  if (cluster * r.dx == 0) return -1;
  return static_cast<int64_t>(cluster * (free ? r.bx : r.dx));
}

int64_t DiskFreeBytes(uint8_t drive) { return Disk(drive, true); }
int64_t DiskSizeBytes(uint8_t drive) { return Disk(drive, false); }

const PathDialect& SystemPaths = kDosPaths;

int SysCurrentDrive() {
  DosRegs r = {0x1900, 0, 0, 0, 0, 0};
  Int21(r);
  return (r.ax & 0xFF) + 1;
}

// int 21h 47h: the directory without drive and leading "\", 64 bytes at most.
bool SysDriveDirectory(int drive, SysPath& out) {
  char dir[68];
  out.len = 0;
  DosRegs r = {0x4700, 0, 0, static_cast<uint16_t>(drive), Near(dir), 0};
  if (Int21(r)) return false;
  int n = 0;
  while (n < 64 && dir[n] != 0) n++;
  AssignPath(out, reinterpret_cast<const uint8_t*>(dir), n);
  return true;
}

// ".." is a text rule on DOS: there is nothing for the system to resolve.
bool SysRealDirectory(const SysPath&, SysPath&) { return false; }

// The environment block, read afresh at every call from the segment that the
// PSP names at 2Ch: zero-ended entries up to an empty one.
static uint16_t EnvSegment() { return FarWord(DosPsp, 0x2C); }

// A zero-ended text of the block at off, its first cap bytes kept in out
// (when given); returns the offset after its zero byte.
static uint16_t TakeText(uint16_t seg, uint16_t off, uint8_t* out, int cap, int* n) {
  if (n != nullptr) *n = 0;
  for (;; off++) {
    const uint8_t c = FarByte(seg, off);
    if (c == 0) return static_cast<uint16_t>(off + 1);
    if (out != nullptr && *n < cap) out[(*n)++] = c;
    if (off == 0xFFFF) return off;  // a block without its end: go no further
  }
}

// Enough of an entry for the entry's 255 and for a value of 255 behind the
// longest name a lookup compares (31 characters and "=").
static uint8_t EntryCopy[255 + 32];

// SET stores names in upper case; a lower-case one is found by no name.
bool SysEnvNamesIgnoreCase() { return false; }

static uint16_t EnvAt = 0;  // the walk's next entry: its offset in the block

void SysEnvRewind() { EnvAt = 0; }

int SysEnvNext(const uint8_t** bytes) {
  const uint16_t seg = EnvSegment();
  if (EnvAt >= 0x8000 || FarByte(seg, EnvAt) == 0) return -1;
  int n = 0;
  const uint16_t next = TakeText(seg, EnvAt, EntryCopy, sizeof EntryCopy, &n);
  // A block without its end stops the walk at the last byte.
  EnvAt = next > EnvAt ? next : 0x8000;
  *bytes = EntryCopy;
  return n;
}

uint16_t GetDosVersion() {
  DosRegs r = {0x3000, 0, 0, 0, 0, 0};
  Int21(r);
  return r.ax;
}

bool SysScreenSize(int* columns, int* rows) {
  DosRegs r = {0x0F00, 0, 0, 0, 0, 0};
  Int10(r);
  const uint8_t mode = static_cast<uint8_t>(r.ax & 0xFF);
  if (mode > 3 && mode != 7) {
    // Not a text mode: the EGA/VGA information byte's bit 0 off (the
    // cursor emulation), then 80 x 25 colour text, which clears the screen.
    FarPutByte(kBiosData, 0x87, static_cast<uint8_t>(FarByte(kBiosData, 0x87) & 0xFE));
    r = {0x0003, 0, 0, 0, 0, 0};
    Int10(r);
  }
  r = {0x0F00, 0, 0, 0, 0, 0};
  Int10(r);
  *columns = r.ax >> 8;
  // Character generator information: DL is the rows - 1; a BIOS without the
  // service leaves the 0 put there, which stands for 25 rows. It answers in
  // ES:BP as well, so both are kept.
  uint16_t dx = 0;
  asm volatile("push %%bp\n\tpush %%es\n\tint $0x10\n\tpop %%es\n\tpop %%bp"
               : "+d"(dx)
               : "a"(uint16_t{0x1130}), "b"(uint16_t{0})
               : "cx", "memory", "cc");
  *rows = (dx & 0xFF) != 0 ? (dx & 0xFF) + 1 : 25;
  return true;
}

// Past the entries and the empty one, past the count (1, the name's): the
// program's name (DOS 3.0 on). A block without entries holds two zero bytes
// before the count, not one.
void ProgramPath(SysPath& out) {
  out.len = 0;
  if ((GetDosVersion() & 0xFF) < 3) return;
  const uint16_t seg = EnvSegment();
  uint16_t off = 0;
  while (FarByte(seg, off) != 0 && off < 0x8000) off = TakeText(seg, off, nullptr, 0, nullptr);
  if (off == 0 && FarWord(seg, 1) != 1 && FarByte(seg, 1) == 0 && FarWord(seg, 2) == 1) off = 1;
  int n = 0;
  static uint8_t name[255];
  TakeText(seg, static_cast<uint16_t>(off + 3), name, sizeof name, &n);
  AssignPath(out, name, n);
}

// int 21h 4300h: neither a directory (10h) nor a volume label (08h).
bool SysIsFile(const SysPath& name) {
  char dosName[256];
  if (name.len == 0 || !AsDosName(name, dosName, sizeof dosName)) return false;
  DosRegs r = {0x4300, 0, 0, Near(dosName), 0, 0};
  return !Int21(r) && (r.cx & 0x18) == 0;
}

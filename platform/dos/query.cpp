// The system queries on DOS: int 21h for the clock, the version, the drives
// and the file attributes, the program segment prefix and the environment
// block for memory, entries and the program's own name, and the video BIOS
// for the screen size.
#include "platform/query.h"

#include "platform/dos/dos.h"
#include "platform/paths.h"

DateInfo GetDateInfo() {
  DosRegs r = {0x2A00, 0, 0, 0, 0, 0};
  Int21(r);
  return {r.cx, static_cast<uint16_t>(r.dx >> 8), static_cast<uint16_t>(r.dx & 0xFF),
          static_cast<uint16_t>(r.ax & 0xFF)};
}

ClockInfo GetClock() {
  DosRegs r = {0x2C00, 0, 0, 0, 0, 0};
  Int21(r);
  return {static_cast<uint16_t>(r.cx >> 8), static_cast<uint16_t>(r.cx & 0xFF),
          static_cast<uint16_t>(r.dx >> 8)};
}

int32_t FreeMemory() {
  // From the first paragraph above the stack to the end of the block DOS
  // granted (the PSP's word at 02h); nothing is allocated before.
  const uint32_t stackEnd =
      OwnSegment() + (static_cast<uint32_t>(reinterpret_cast<uintptr_t>(__stack_top)) + 15) / 16;
  const uint32_t end = FarWord(DosPsp, 0x02);
  if (end <= stackEnd) return 0;
  const int32_t bytes = static_cast<int32_t>(16 * (end - stackEnd));
  return bytes > 655360 ? 655360 : bytes;
}

// int 21h 36h: FFFFh sectors a cluster for a drive that cannot be read.
static int64_t Disk(uint8_t drive, bool free) {
  DosRegs r = {0x3600, 0, 0, drive, 0, 0};
  Int21(r);
  if (r.ax == 0xFFFF) return -1;
  const uint32_t cluster = static_cast<uint32_t>(r.ax) * r.cx;
  return static_cast<int32_t>(cluster * (free ? r.bx : r.dx));
}

int64_t DiskFreeBytes(uint8_t drive) { return Disk(drive, true); }
int64_t DiskSizeBytes(uint8_t drive) { return Disk(drive, false); }

static int CurrentDrive() {
  DosRegs r = {0x1900, 0, 0, 0, 0, 0};
  Int21(r);
  return (r.ax & 0xFF) + 1;
}

// int 21h 47h: the directory without drive and leading "\", 64 bytes at most.
static bool DriveDirectory(int drive, Str255& out) {
  char dir[68];
  StrClear(out);
  DosRegs r = {0x4700, 0, 0, static_cast<uint16_t>(drive), static_cast<uint16_t>(reinterpret_cast<uintptr_t>(dir)), 0};
  if (Int21(r)) return false;
  for (int i = 0; i < 64 && dir[i] != 0; i++) StrAppend(out, static_cast<uint8_t>(dir[i]));
  return true;
}

void CurrentDirectory(uint8_t drive, int capacity, Str255& out) {
  const int d = drive == 0 ? CurrentDrive() : drive;
  Str255 dir;
  StrClear(out);
  StrAppend(out, static_cast<uint8_t>(64 + d));
  StrAppendText(out, ":\\");
  if (DriveDirectory(d, dir)) StrAppendStr(out, dir);
  if (out.len > capacity) out.len = static_cast<uint8_t>(capacity);
}

// The environment block, read afresh at every call from the segment that the
// PSP names at 2Ch: zero-ended entries up to an empty one.
static uint16_t EnvSegment() { return FarWord(DosPsp, 0x2C); }

// A zero-ended text of the block at off, cut to 255; returns the offset
// after its zero byte.
static uint16_t TakeText(uint16_t seg, uint16_t off, Str255* out) {
  if (out != nullptr) StrClear(*out);
  for (;; off++) {
    const uint8_t c = FarByte(seg, off);
    if (c == 0) return static_cast<uint16_t>(off + 1);
    if (out != nullptr) StrAppend(*out, c);
    if (off == 0xFFFF) return off;  // a block without its end: go no further
  }
}

int32_t EnvEntryCount() {
  const uint16_t seg = EnvSegment();
  int32_t n = 0;
  for (uint16_t off = 0; FarByte(seg, off) != 0 && off < 0x8000; n++) off = TakeText(seg, off, nullptr);
  return n;
}

void EnvEntry(int32_t i, Str255& out) {
  const uint16_t seg = EnvSegment();
  StrClear(out);
  uint16_t off = 0;
  for (int32_t k = 1; k <= i && FarByte(seg, off) != 0 && off < 0x8000; k++)
    off = TakeText(seg, off, k == i ? &out : nullptr);
}

uint16_t GetDosVersion() {
  DosRegs r = {0x3000, 0, 0, 0, 0, 0};
  Int21(r);
  return r.ax;
}

uint8_t TextColour = 7;

void InitScreen() {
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
  const uint8_t columns = static_cast<uint8_t>(r.ax >> 8);
  const uint8_t page = static_cast<uint8_t>(r.bx >> 8);
  // Character generator information: DL is the rows - 1; a BIOS without the
  // service leaves the 0 put there, which stands for 25 rows. It answers in
  // ES:BP as well, so both are kept.
  uint16_t dx = 0;
  asm volatile("push %%bp\n\tpush %%es\n\tint $0x10\n\tpop %%es\n\tpop %%bp"
               : "+d"(dx)
               : "a"(uint16_t{0x1130}), "b"(uint16_t{0})
               : "cx", "memory", "cc");
  const uint8_t rows = static_cast<uint8_t>(dx & 0xFF) != 0 ? static_cast<uint8_t>(dx & 0xFF) : 24;
  ScreenMax = static_cast<uint16_t>(rows << 8 | static_cast<uint8_t>(columns - 1));
  // The colour under the cursor, without its blink bit, for the drawing.
  r = {0x0800, static_cast<uint16_t>(page << 8), 0, 0, 0, 0};
  Int10(r);
  TextColour = static_cast<uint8_t>((r.ax >> 8) & 0x7F);
}

// Past the entries and the empty one, past the count: the program's name
// (DOS 3.0 on).
void ProgramPath(Str255& out) {
  StrClear(out);
  if ((GetDosVersion() & 0xFF) < 3) return;
  const uint16_t seg = EnvSegment();
  uint16_t off = 0;
  while (FarByte(seg, off) != 0 && off < 0x8000) off = TakeText(seg, off, nullptr);
  TakeText(seg, static_cast<uint16_t>(off + 3), &out);
}

// int 21h 4300h: neither a directory (10h) nor a volume label (08h).
static bool IsFile(const Str255& name) {
  char dosName[256];
  if (name.len == 0 || !AsDosName(name, dosName, 256)) return false;
  DosRegs r = {0x4300, 0, 0, static_cast<uint16_t>(reinterpret_cast<uintptr_t>(dosName)), 0, 0};
  return !Int21(r) && (r.cx & 0x18) == 0;
}

static const PathProbe kProbe = {IsFile, CurrentDrive, DriveDirectory};

void FindOnPath(const Str255& name, const Str255& list, Str255& out) {
  FindOnPathIn(kDosPaths, kProbe, name, list, out);
}

void ExpandPath(const Str255& name, Str255& out) { ExpandPathIn(kDosPaths, kProbe, name, out); }

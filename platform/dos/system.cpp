// The standard handles, the command tail, breaks and the program's end on
// DOS: handles by int 21h 3Fh/40h with IOCTL 4400h for "device or file",
// the command tail from the program segment prefix, the interrupt vectors
// 23h, 24h and 1Bh taken over and given back on every way out.
#include "platform/system.h"

#include "platform/backend.h"
#include "platform/dos/dos.h"
#include "platform/secret.h"

void SetProgramStart(int, char**) {}  // DOS keeps all of it in the PSP

void GuardMemory() {}  // one program runs at a time, and nothing dumps it

// The command tail at offset 80h of the PSP: its length, then the bytes up
// to the CR that DOS puts after them; the core splits it into words. The
// copy here is a secret: it may hold the lock's password.
static uint8_t Tail[127];
static int TailLength = -1;

bool HideCommandLine() {
  // Every copy of the tail DOS left in the PSP: the tail and its length at
  // 80h, and its first two words, which DOS parsed into the file control
  // blocks at 5Ch and 6Ch. They go, and the backend's own copy is wiped:
  // the PSP outlives the program in freed memory, where a memory viewer or
  // the next program finds it.
  for (uint16_t off = 0x5C; off < 0x100; off++) FarPutByte(DosPsp, off, 0);
  FarPutByte(DosPsp, 0x81, 13);
  Wipe(Tail, sizeof Tail);
  TailLength = 0;
  return true;
}

int DosError(uint16_t code) {
  // 83: the call met a critical error, which the int 24h handler failed.
  if (code == 83) return kErrWriteProtected + DosCriticalCode;
  return code;
}

int SysHandleKind(int handle, uint8_t* kind) {
  DosRegs r = {0x4400, static_cast<uint16_t>(handle), 0, 0, 0, 0};
  if (Int21(r)) return DosError(r.ax);
  *kind = (r.dx & 0x80) != 0 ? kHandleDevice : kHandleRegular;
  return 0;
}

int SysWrite(int handle, uint8_t kind, const uint8_t* bytes, int n) {
  if (n <= 0) return 0;  // a write of 0 bytes would cut a file there
  DosRegs r = {0x4000, static_cast<uint16_t>(handle), static_cast<uint16_t>(n),
               Near(bytes), 0, 0};
  if (Int21(r)) return DosError(r.ax);
  // A file that takes less is full; a device may take less and that is all.
  if (r.ax < n && (kind & kHandleRegular) != 0) return kErrDiskFull;
  return 0;
}

// A line for a person: code page 437 is DOS's own, and the line ends in CR
// LF, all in one request.
void SysMessage(int handle, const uint8_t* line, int n) {
  uint8_t text[kMessageMost + 2];
  int m = 0;
  for (; m < n; m++) text[m] = line[m];
  text[m++] = 13;
  text[m++] = 10;
  DosRegs r = {0x4000, static_cast<uint16_t>(handle), static_cast<uint16_t>(m),
               Near(text), 0, 0};
  Int21(r);
}

int SysRead(int handle, uint8_t, uint8_t* bytes, int n, int* got) {
  DosRegs r = {0x3F00, static_cast<uint16_t>(handle), static_cast<uint16_t>(n),
               Near(bytes), 0, 0};
  *got = 0;
  if (Int21(r)) return DosError(r.ax);
  *got = r.ax;
  return 0;
}

static void ReadTail() {
  if (TailLength >= 0) return;
  KeepSecret(Tail, sizeof Tail);
  int n = FarByte(DosPsp, 0x80);
  if (n > 126) n = 126;
  for (int i = 0; i < n; i++) Tail[i] = FarByte(DosPsp, static_cast<uint16_t>(0x81 + i));
  TailLength = n;
}

// The whole tail is one piece.
int CommandTailPiece(int k, const uint8_t** bytes) {
  ReadTail();
  if (k != 0) return -1;
  *bytes = Tail;
  return TailLength;
}

bool SysPiecesAreArguments() { return false; }

struct SavedVector {
  uint8_t number;
  uint16_t offset, segment;
};
static SavedVector Saved[8];
static int SavedCount = 0;

void TakeVector(uint8_t number, void (*handler)()) {
  uint16_t off, seg;
  // int 21h 35h answers in ES:BX; ES goes back to DS at once.
  asm volatile("push %%es\n\tint $0x21\n\tmov %%es, %1\n\tpop %%es"
               : "=b"(off), "=r"(seg)
               : "a"(static_cast<uint16_t>(0x3500 | number))
               : "memory");
  if (SavedCount == 8) return;  // a vector that could not be given back is not taken
  Saved[SavedCount++] = {number, off, seg};
  DosRegs r = {static_cast<uint16_t>(0x2500 | number), 0, 0,
               static_cast<uint16_t>(reinterpret_cast<uintptr_t>(handler)), 0, 0};
  Int21(r);
}

void GiveBackVectors() {
  while (SavedCount > 0) {
    const SavedVector& v = Saved[--SavedCount];
    asm volatile("push %%ds\n\tmov %2, %%ds\n\tint $0x21\n\tpop %%ds"
                 :
                 : "a"(static_cast<uint16_t>(0x2500 | v.number)), "d"(v.offset), "r"(v.segment)
                 : "memory");
  }
}

void TakeOverBreaks(BreakKey breakKey) {
  TakeVector(0x24, DosFailCritical);  // never "Abort, Retry, Fail?"
  TakeVector(0x23, DosBreakEnds);
  // DOS's own int 1Bh makes Ctrl-Break a Ctrl-C; the report only notes it.
  if (breakKey == kBreakKeyNoted) TakeVector(0x1B, DosBreakNote);
}

void EndProgram(int code) {
  WipeSecrets();
  GiveBackVectors();
  const uint16_t end = static_cast<uint16_t>(0x4C00 | (code & 0xFF));
  if (!SecretsNoted()) {
    DosRegs r = {end, 0, 0, 0, 0, 0};
    Int21(r);
  }
  // The stack outlives the program in freed memory, with what its calls
  // left there: copies of keys, of the word and of its normalised form
  // among it, in frames still live as well. The whole of it is cleared, a
  // double word at a time, and the program ends without another call.
  const uint32_t bottom = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(__bss_end));
  const uint32_t top = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(__stack_top));
  asm volatile("xorl %%eax, %%eax\n\trep stosl\n\tmovw %%dx, %%ax\n\tint $0x21"
               :
               : "D"(bottom), "c"((top - bottom) / 4), "d"(end)
               : "eax", "memory");
  __builtin_unreachable();
}

bool AsDosName(const uint8_t* text, int n, char* out, int cap) {
  if (n >= cap) return false;
  for (int i = 0; i < n; i++) {
    if (text[i] == 0) return false;
    out[i] = static_cast<char>(text[i]);
  }
  out[n] = 0;
  return true;
}

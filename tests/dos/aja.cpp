// AJA: the tests' starter.
//   AJA [K:hhhh]... [R:FILE] [W:LOG] [B:] [E:[hh]] [P:] [M:hh] [F:ddd] [D:FILE] PROGRAM [WORDS]
// puts each key hhhh (scan code and character, as int 16h gives them) into
// the BIOS keyboard buffer, makes standard output a handle on FILE opened
// for reading only (so that every write to it fails), starts PROGRAM with
// the words as its command tail, and ends with PROGRAM's exit code.
// - W:LOG watches int 21h meanwhile and writes to LOG the size of every
//   write request on handle 1, one a line (a single byte's write with the
//   byte in hexadecimal after a blank), and last "clear N": how many times the video BIOS
//   was asked to clear the whole window (int 10h 0600h).
// - B: does at each read and write request what DOS does at a console
//   request and DOSBox leaves out: a Ctrl-C waiting in the keyboard buffer
//   is taken and int 23h raised.
// - E: makes every write request on handle 1 meet a critical error as DOS
//   raises one (int 24h: drive A: not ready, so that the drive's number and
//   the error's differ; fail, retry and ignore allowed), and does what the
//   program's handler answers: fail (3) fails the request with DOS's error
//   83, ignore (0) reports it done without writing, retry (1) hands it on to
//   DOS as if the drive had become ready, and abort (2) or any other answer
//   ends PROGRAM with the exit code 251. E:hh raises critical-error code
//   hh instead of 02 (09: the printer is out of paper).
// - P: does at PROGRAM's first look at the keyboard (int 16h) what a PC's
//   BIOS does at a Ctrl-Break, which DOSBox 0.74 has not (its Ctrl+Pause is
//   Pause): leaves the key 0000h and raises int 1Bh. The key goes in front
//   of any keys already waiting (the BIOS would have emptied the buffer,
//   but a key typed meanwhile must not be lost to the timing).
// - M:hh sets video mode hh first; M:50 sets mode 3 with the 8 x 8 font,
//   50 rows on a VGA.
// - N:ddd starts PROGRAM ddd times (decimal) one after another, and T:FILE
//   writes to FILE the BIOS clock ticks (18.2 a second) those runs took,
//   for the benchmarks. V:ddd gives PROGRAM this program's environment
//   with ddd entries more (E001=x, E002=x, ...), past what DOSBox's shell
//   has room for.
// - F:ddd fails the ddd-th (from 1) of PROGRAM's requests that create,
//   delete or rename a file, or write or close a handle above 4, with DOS's
//   error 5, as a full or locked disk would: the other requests go through.
// - D:FILE writes to FILE, once PROGRAM has ended, the BIOS data area's
//   first 256 bytes and then 72 KB of the memory PROGRAM was given and has
//   freed, for a search for what it left there.
// AJA ends with 252 instead when PROGRAM left the Ctrl-Break vector (int
// 1Bh) changed, and sets it back. Keys go in after the batch file's last look at the
// keyboard, so that even Ctrl-C reaches the program as a key.
#include <cstdint>
#include <cstring>

#include "platform/dos/dos.h"
#include "platform/system.h"

static uint8_t Tail[128];
static char Name[128];
static char ReadOnly[128];
static char LogName[128];
static char TimeName[128];
static char DumpName[128];
alignas(16) static uint8_t Environment[8192];  // V:, paragraph-aligned for DOS
static uint16_t Block[7];  // environment, tail, the two FCBs (far pointers)

extern "C" uint16_t DosExec(const char* name, uint16_t* block);
asm(R"(
    .text
    .globl DosExec
DosExec:
    pushl %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    movl 20(%esp), %edx
    movl 24(%esp), %ebx
    mov %sp, %cs:SavedSp
    movw $0x4b00, %ax
    int $0x21
    mov %cs, %bx
    mov %bx, %ds
    mov %bx, %es
    cli
    mov %bx, %ss
    mov %cs:SavedSp, %sp
    sti
    jc .LExecRefused
    movb $0x4d, %ah
    int $0x21
    movb $0, %ah
    jmp .LExecCode
.LExecRefused:
    movw $0x100, %ax
.LExecCode:
    movzwl %ax, %eax
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    retl

    # int 21h while PROGRAM runs: the size of each write on handle 1 noted,
    # and with B: a waiting Ctrl-C raised as int 23h before a read.
    .globl WatchWrites
WatchWrites:
    cmpb $0, %cs:FailWrites
    je .LBreakCheck
    cmpb $0x40, %ah
    jne .LBreakCheck
    cmpw $1, %bx
    jne .LBreakCheck
    push %ax
    push %di
    movzbw %cs:CriticalCode, %di   # the error: 02 not ready, unless E:hh
    movw $0x3900, %ax   # a write on drive A:, fail, retry and ignore allowed
    int $0x24
    pop %di
    cmpb $3, %al
    je .LFailed
    cmpb $1, %al
    je .LRetried
    cmpb $0, %al
    je .LIgnored
    pop %ax
    movw $0x4cfb, %ax   # abort: the program ends
    jmp .LOnToDos
.LRetried:
    pop %ax
    jmp .LBreakCheck
.LIgnored:
    pop %ax
    mov %cx, %ax
    push %bp
    mov %sp, %bp
    andw $0xfffe, 6(%bp)
    pop %bp
    iret
.LFailed:
    pop %ax
    push %bp
    mov %sp, %bp
    orw $1, 6(%bp)
    pop %bp
    movw $83, %ax
    iret
    # With B: Ctrl-C waiting in the keyboard buffer before a read or write.
.LBreakCheck:
    cmpb $0, %cs:BreakCheck
    je .LWriteCount
    cmpb $0x3f, %ah
    je .LLookForBreak
    cmpb $0x40, %ah
    jne .LWriteCount
.LLookForBreak:
    push %ax
    movb $1, %ah
    int $0x16
    jz .LNoBreak
    cmpw $0x2e03, %ax
    jne .LNoBreak
    movb $0, %ah
    int $0x16
    pop %ax
    int $0x23
    jmp .LWriteCount
.LNoBreak:
    pop %ax
    # Each write on handle 1: its size, and a one-byte write's byte.
.LWriteCount:
    cmpb $0x40, %ah
    jne .LOnToDos
    cmpw $1, %bx
    jne .LOnToDos
    push %si
    mov %cs:WriteCount, %si
    cmp $1024, %si
    jae .LCounted
    mov %si, %cs:WriteIndex
    shl $1, %si
    mov %cx, %cs:WriteSizes(%si)
    cmp $1, %cx
    jne .LSizeNoted
    push %bx
    mov %dx, %bx
    movb (%bx), %bl
    mov %cs:WriteIndex, %si
    movb %bl, %cs:WriteBytes(%si)
    pop %bx
.LSizeNoted:
    incw %cs:WriteCount
.LCounted:
    pop %si
.LOnToDos:
    ljmpw *%cs:Old21

    # int 16h while PROGRAM runs: with P:, a Ctrl-Break before its first
    # look at the keyboard.
    .globl WatchKeys
WatchKeys:
    cmpb $0, %cs:BreakKey
    je .LOnToKeys
    movb $0, %cs:BreakKey
    push %ds
    push %ax
    push %bx
    movw $0x40, %ax
    mov %ax, %ds
    movw 0x1a, %bx      # the head moved back a key, wrapping at the start
    cmpw 0x80, %bx
    ja .LHeadBack
    movw 0x82, %bx
.LHeadBack:
    subw $2, %bx
    movw $0, (%bx)      # the key 0000h there, in front of the others
    movw %bx, 0x1a
    pop %bx
    pop %ax
    pop %ds
    int $0x1b
.LOnToKeys:
    ljmpw *%cs:Old16

    # int 10h while PROGRAM runs: each clearing of the window counted.
    .globl WatchVideo
WatchVideo:
    cmpw $0x0600, %ax
    jne .LOnToBios
    incw %cs:ClearCount
.LOnToBios:
    ljmpw *%cs:Old10

    .data
SavedSp: .word 0
    .globl BreakKey, Old16
BreakKey: .byte 0
Old16: .word 0, 0
    .globl ClearCount, Old10
ClearCount: .word 0
Old10: .word 0, 0
    .globl WriteCount, Old21
WriteCount: .word 0
WriteIndex: .word 0
    .globl BreakCheck, FailWrites, CriticalCode
CriticalCode: .byte 2
BreakCheck: .byte 0
FailWrites: .byte 0
Old21: .word 0, 0
    .globl FaultCountdown, FaultOld21
FaultCountdown: .word 0
FaultOld21: .word 0, 0
    .text
    # F: the FaultCountdown-th request that creates (3Ch), deletes (41h) or
    # renames (56h) a file, or writes (40h) or closes (3Eh) a handle above
    # 4, fails with the carry set and error 5; the others go on to DOS.
    .globl FailNth
FailNth:
    cmpb $0x3c, %ah
    je .LFaultCounts
    cmpb $0x41, %ah
    je .LFaultCounts
    cmpb $0x56, %ah
    je .LFaultCounts
    cmpb $0x3e, %ah
    je .LFaultHandle
    cmpb $0x40, %ah
    jne .LFaultPass
.LFaultHandle:
    cmpw $5, %bx
    jb .LFaultPass
.LFaultCounts:
    decw %cs:FaultCountdown
    jnz .LFaultPass
    push %bp
    mov %sp, %bp
    orw $1, 6(%bp)
    pop %bp
    movw $5, %ax
    iret
.LFaultPass:
    ljmpw *%cs:FaultOld21
    .bss
    .globl WriteSizes
WriteSizes: .space 2048
    .globl WriteBytes
WriteBytes: .space 1024
)");
extern "C" void WatchWrites();
extern "C" void FailNth();
extern "C" uint16_t FaultCountdown, FaultOld21[2];
extern "C" uint16_t WriteCount, Old21[2], WriteSizes[1024];
extern "C" uint8_t BreakCheck, FailWrites, CriticalCode, WriteBytes[1024];
extern "C" uint16_t ClearCount, Old10[2], Old16[2];
extern "C" uint8_t BreakKey;
extern "C" void WatchKeys();
extern "C" void WatchVideo();

// D: the BIOS data area's first 256 bytes, then 72 KB from segment seg on,
// written 4 KB a request with DS at the memory written.
static void DumpFreed(const char* name, uint16_t seg) {
  DosRegs c = {0x3C00, 0, 0, static_cast<uint16_t>(reinterpret_cast<uintptr_t>(name)), 0, 0};
  if (Int21(c)) return;
  const uint16_t f = c.ax;
  for (int part = -1; part < 18; part++) {
    const uint16_t from = part < 0 ? kBiosData : static_cast<uint16_t>(seg + part * 0x100);
    const uint16_t size = part < 0 ? 0x100 : 0x1000;
    uint16_t ax = 0x4000;
    asm volatile("push %%ds\n\tmov %4, %%ds\n\tint $0x21\n\tpop %%ds"
                 : "+a"(ax)
                 : "b"(f), "c"(size), "d"(uint16_t{0}), "r"(from)
                 : "memory", "cc");
  }
  DosRegs cl = {0x3E00, f, 0, 0, 0, 0};
  Int21(cl);
}

static uint32_t Vector(uint8_t number) {
  uint16_t off, seg;
  asm volatile("push %%es\n\tint $0x21\n\tmov %%es, %1\n\tpop %%es"
               : "=b"(off), "=r"(seg) : "a"(static_cast<uint16_t>(0x3500 | number)) : "memory");
  return uint32_t{seg} << 16 | off;
}

// Sets the vector to segment:offset.
static void SetVector(uint8_t number, uint16_t offset, uint16_t segment) {
  asm volatile("push %%ds\n\tmov %2, %%ds\n\tint $0x21\n\tpop %%ds"
               : : "a"(static_cast<uint16_t>(0x2500 | number)), "d"(offset), "r"(segment) : "memory");
}

// Points the vector at handler, the old one kept in old (offset, segment)
// for the handler to go on to and for SetVector to give back.
static void Hook(uint8_t number, void (*handler)(), uint16_t* old) {
  const uint32_t v = Vector(number);
  old[0] = static_cast<uint16_t>(v);
  old[1] = static_cast<uint16_t>(v >> 16);
  SetVector(number, static_cast<uint16_t>(reinterpret_cast<uintptr_t>(handler)), OwnSegment());
}

static int HexDigit(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// An option's value from tail[i] on, i moved past it: a name up to the next
// blank (NUL-ended, cut to 127 bytes), or a number in hexadecimal or
// decimal.
static void TakeName(const uint8_t* tail, int n, int& i, char* out) {
  int k = 0;
  for (; i < n && tail[i] != ' '; i++)
    if (k < 127) out[k++] = static_cast<char>(tail[i]);
  out[k] = 0;
}
static uint16_t TakeHex(const uint8_t* tail, int n, int& i) {
  uint16_t v = 0;
  for (; i < n && HexDigit(tail[i]) >= 0; i++) v = static_cast<uint16_t>(v << 4 | HexDigit(tail[i]));
  return v;
}
static int TakeDecimal(const uint8_t* tail, int n, int& i) {
  int v = 0;
  for (; i < n && tail[i] >= '0' && tail[i] <= '9'; i++) v = v * 10 + (tail[i] - '0');
  return v;
}

// A key at the tail of the BIOS ring buffer (0040:001A head, 001C tail).
static void PutKey(uint16_t key) {
  const uint16_t start = FarWord(kBiosData, 0x80), end = FarWord(kBiosData, 0x82);
  const uint16_t tail = FarWord(kBiosData, 0x1C);
  uint16_t next = static_cast<uint16_t>(tail + 2);
  if (next >= end) next = start;
  if (next == FarWord(kBiosData, 0x1A)) return;  // full
  FarPutWord(kBiosData, tail, key);
  FarPutWord(kBiosData, 0x1C, next);
}

int main(int, char**) {
  int n = FarByte(DosPsp, 0x80);
  uint8_t tail[128];
  for (int i = 0; i < n; i++) tail[i] = FarByte(DosPsp, static_cast<uint16_t>(0x81 + i));
  int i = 0;
  uint16_t keys[16];
  int keyCount = 0;
  int runs = 1, more = 0;
  bool moreEntries = false;
  for (;;) {
    while (i < n && tail[i] == ' ') i++;
    // An option is its letter (either case) and ":"; anything else starts
    // PROGRAM's name.
    if (i + 1 >= n || tail[i + 1] != ':') break;
    const uint8_t option = tail[i] >= 'a' && tail[i] <= 'z' ? static_cast<uint8_t>(tail[i] - 32) : tail[i];
    if (memchr("KRMEPBNVTWFD", option, 12) == nullptr) break;
    i += 2;
    switch (option) {
      case 'K': {
        const uint16_t key = TakeHex(tail, n, i);
        if (keyCount < 16) keys[keyCount++] = key;
        break;
      }
      case 'R': TakeName(tail, n, i, ReadOnly); break;
      case 'T': TakeName(tail, n, i, TimeName); break;
      case 'W': TakeName(tail, n, i, LogName); break;
      case 'M': {
        const uint16_t mode = TakeHex(tail, n, i);
        DosRegs v = {static_cast<uint16_t>(mode == 0x50 ? 3 : mode), 0, 0, 0, 0, 0};
        Int10(v);
        if (mode == 0x50) {
          v = {0x1112, 0, 0, 0, 0, 0};
          Int10(v);
        }
        break;
      }
      case 'E':
        FailWrites = 1;
        if (i < n && HexDigit(tail[i]) >= 0) CriticalCode = static_cast<uint8_t>(TakeHex(tail, n, i));
        break;
      case 'F': FaultCountdown = static_cast<uint16_t>(TakeDecimal(tail, n, i)); break;
      case 'D': TakeName(tail, n, i, DumpName); break;
      case 'P': BreakKey = 1; break;
      case 'B': BreakCheck = 1; break;
      case 'N': runs = TakeDecimal(tail, n, i); break;
      case 'V':
        more = TakeDecimal(tail, n, i);
        moreEntries = true;
        break;
    }
  }
  int k = 0;
  for (; i < n && tail[i] != ' '; i++) Name[k++] = static_cast<char>(tail[i]);
  Name[k] = 0;
  int t = 0;
  for (; i < n; i++) Tail[1 + t++] = tail[i];
  Tail[0] = static_cast<uint8_t>(t);
  Tail[1 + t] = 13;

  // The memory above this program's stack goes back to DOS for PROGRAM.
  const uint16_t keep = static_cast<uint16_t>(OwnSegment() - DosPsp +
                                              (reinterpret_cast<uintptr_t>(__stack_top) + 15) / 16);
  asm volatile("push %%es\n\tmov %1, %%es\n\tint $0x21\n\tpop %%es"
               :
               : "a"(uint16_t{0x4A00}), "r"(DosPsp), "b"(keep)
               : "memory", "cc");
  if (ReadOnly[0] != 0) {
    DosRegs r = {0x3D00, 0, 0, static_cast<uint16_t>(reinterpret_cast<uintptr_t>(ReadOnly)), 0, 0};
    if (Int21(r)) EndProgram(254);
    DosRegs d = {0x4600, r.ax, 1, 0, 0, 0};
    Int21(d);
  }
  Block[0] = 0;
  if (moreEntries) {
    // The entries up to the empty one, then the new ones, then the end.
    const uint16_t env = FarWord(DosPsp, 0x2C);
    int e = 0;
    for (uint16_t off = 0; !(FarByte(env, off) == 0 && (off == 0 || FarByte(env, static_cast<uint16_t>(off - 1)) == 0)); off++)
      Environment[e++] = FarByte(env, off);
    for (int j = 1; j <= more && e < static_cast<int>(sizeof Environment) - 8; j++) {
      Environment[e++] = 'E';
      Environment[e++] = static_cast<uint8_t>('0' + j / 100 % 10);
      Environment[e++] = static_cast<uint8_t>('0' + j / 10 % 10);
      Environment[e++] = static_cast<uint8_t>('0' + j % 10);
      Environment[e++] = '=';
      Environment[e++] = 'x';
      Environment[e++] = 0;
    }
    Environment[e++] = 0;
    Block[0] = static_cast<uint16_t>(OwnSegment() + reinterpret_cast<uintptr_t>(Environment) / 16);
  }
  Block[1] = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(Tail));
  Block[2] = OwnSegment();
  Block[3] = 0x5C;
  Block[4] = DosPsp;
  Block[5] = 0x6C;
  Block[6] = DosPsp;
  for (int j = 0; j < keyCount; j++) PutKey(keys[j]);
  const uint32_t breakVector = Vector(0x1B);
  const bool watch = LogName[0] != 0 || BreakCheck != 0 || FailWrites != 0;
  if (watch) {
    Hook(0x21, WatchWrites, Old21);
    Hook(0x10, WatchVideo, Old10);
  }
  const bool faults = FaultCountdown != 0;
  if (faults) Hook(0x21, FailNth, FaultOld21);
  const bool watchKeys = BreakKey != 0;
  if (watchKeys) Hook(0x16, WatchKeys, Old16);
  const uint16_t startTick = FarWord(kBiosData, 0x6C);
  uint16_t code = 0;
  for (int run = 0; run < runs; run++) code = DosExec(Name, Block);
  const uint16_t ticks = static_cast<uint16_t>(FarWord(kBiosData, 0x6C) - startTick);
  if (faults) SetVector(0x21, FaultOld21[0], FaultOld21[1]);
  if (DumpName[0] != 0) DumpFreed(DumpName, static_cast<uint16_t>(DosPsp + keep));
  if (watch) {
    SetVector(0x21, Old21[0], Old21[1]);
    SetVector(0x10, Old10[0], Old10[1]);
  }
  if (watchKeys) SetVector(0x16, Old16[0], Old16[1]);
  if (LogName[0] != 0) {
    DosRegs c = {0x3C00, 0, 0, static_cast<uint16_t>(reinterpret_cast<uintptr_t>(LogName)), 0, 0};
    if (!Int21(c)) {
      const uint16_t f = c.ax;
      for (int j = 0; j <= WriteCount; j++) {
        uint8_t line[16];
        int m = 0;
        uint16_t v = j < WriteCount ? WriteSizes[j] : ClearCount;
        if (j == WriteCount)
          for (const char* label = "clear "; *label != 0; label++) line[m++] = static_cast<uint8_t>(*label);
        uint8_t rev[6];
        int rn = 0;
        do {
          rev[rn++] = static_cast<uint8_t>('0' + v % 10);
          v = static_cast<uint16_t>(v / 10);
        } while (v != 0);
        while (rn > 0) line[m++] = rev[--rn];
        if (j < WriteCount && WriteSizes[j] == 1) {
          line[m++] = ' ';
          line[m++] = static_cast<uint8_t>("0123456789abcdef"[WriteBytes[j] >> 4]);
          line[m++] = static_cast<uint8_t>("0123456789abcdef"[WriteBytes[j] & 15]);
        }
        line[m++] = 13;
        line[m++] = 10;
        DosRegs w = {0x4000, f, static_cast<uint16_t>(m), static_cast<uint16_t>(reinterpret_cast<uintptr_t>(line)), 0, 0};
        Int21(w);
      }
      DosRegs cl = {0x3E00, f, 0, 0, 0, 0};
      Int21(cl);
    }
  }
  if (TimeName[0] != 0) {
    DosRegs c = {0x3C00, 0, 0, static_cast<uint16_t>(reinterpret_cast<uintptr_t>(TimeName)), 0, 0};
    if (!Int21(c)) {
      uint8_t line[8];
      int m = 0;
      for (uint16_t v = 10000; v != 0; v = static_cast<uint16_t>(v / 10))
        line[m++] = static_cast<uint8_t>('0' + ticks / v % 10);
      line[m++] = 13;
      line[m++] = 10;
      DosRegs w = {0x4000, c.ax, static_cast<uint16_t>(m), static_cast<uint16_t>(reinterpret_cast<uintptr_t>(line)), 0, 0};
      Int21(w);
      DosRegs cl = {0x3E00, c.ax, 0, 0, 0, 0};
      Int21(cl);
    }
  }
  if (Vector(0x1B) != breakVector) {
    SetVector(0x1B, static_cast<uint16_t>(breakVector), static_cast<uint16_t>(breakVector >> 16));
    EndProgram(252);
  }
  EndProgram(code > 255 ? 253 : code);
}

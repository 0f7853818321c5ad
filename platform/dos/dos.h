// What the DOS backend's files share: DOS and BIOS calls through the
// registers, memory outside the program's segment, the interrupt vectors the
// program takes over, and the program segment prefix. The program runs in
// one segment (CS = DS = ES = SS); everything else is reached through FS,
// which the compiler never uses.
#pragma once
#include <cstdint>

#include "platform/shortstr.h"

// The registers of a DOS or BIOS call, in and out.
struct DosRegs {
  uint16_t ax, bx, cx, dx, si, di;
};

// int 21h with the registers in and out; true when DOS sets the carry
// flag (AX then holds its error code). The call lives in assembly
// (platform/dos/start.cpp): all six registers and the flag are more than
// the compiler can hand to one inline statement.
extern "C" bool Int21(DosRegs& r);
// int 10h; BP is kept as well, since some video BIOSes lose it.
extern "C" bool Int10(DosRegs& r);

inline uint8_t FarByte(uint16_t seg, uint16_t off) {
  uint8_t v;
  asm volatile("mov %1, %%fs\n\tmovb %%fs:(%k2), %0" : "=q"(v) : "r"(seg), "r"(uint32_t{off}) : "memory");
  return v;
}
inline uint16_t FarWord(uint16_t seg, uint16_t off) {
  uint16_t v;
  asm volatile("mov %1, %%fs\n\tmovw %%fs:(%k2), %0" : "=r"(v) : "r"(seg), "r"(uint32_t{off}) : "memory");
  return v;
}
inline void FarPutByte(uint16_t seg, uint16_t off, uint8_t v) {
  asm volatile("mov %0, %%fs\n\tmovb %2, %%fs:(%k1)" : : "r"(seg), "r"(uint32_t{off}), "q"(v) : "memory");
}
inline void FarPutWord(uint16_t seg, uint16_t off, uint16_t v) {
  asm volatile("mov %0, %%fs\n\tmovw %2, %%fs:(%k1)" : : "r"(seg), "r"(uint32_t{off}), "r"(v) : "memory");
}

// The offset of the program's own memory at p, as DOS and BIOS calls take it
// (the segment is the program's one).
inline uint16_t Near(const void* p) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)); }

// The program's own segment.
inline uint16_t OwnSegment() {
  uint16_t s;
  asm volatile("mov %%ds, %0" : "=r"(s));
  return s;
}

// The segment of the program segment prefix, kept by the start-up.
extern "C" uint16_t DosPsp;
// The first byte above the stack and the stack's bottom (the end of the
// zeroed data), placed by the linker.
extern "C" char __stack_top[];
extern "C" char __bss_end[];

// The BIOS data area.
constexpr uint16_t kBiosData = 0x0040;

// Interrupt handlers of the start-up code (platform/dos/start.cpp). Each
// reaches its variables through CS, since DS belongs to whoever was
// interrupted.
extern "C" void DosFailCritical();  // int 24h: fail the call, note the code
extern "C" void DosBreakEnds();     // int 23h: end the program with 255
extern "C" void DosBreakNote();     // int 1Bh: note the key and go on
extern "C" void DosIgnore();        // int 1Bh or 23h: do nothing at all
extern "C" volatile uint8_t DosCriticalCode;  // the last critical error's code
extern "C" volatile uint8_t DosBreakNoted;    // Ctrl-Break was pressed

// Points the vector at the handler, keeping the old one until GiveBackVectors.
void TakeVector(uint8_t number, void (*handler)());
// Gives back every vector taken, the latest first.
void GiveBackVectors();

// DOS's error code of a failed call as the error number the core reports:
// a failed critical error (83) becomes 150 + the critical-error code.
int DosError(uint16_t code);

// A NUL-ended copy of the n bytes of a name, for DOS calls that take one;
// false when the name holds a NUL or does not fit.
bool AsDosName(const uint8_t* text, int n, char* out, int cap);
template <class Name>
bool AsDosName(const Name& name, char* out, int cap) {
  return AsDosName(name.text, name.len, out, cap);
}

// What the portable core needs of the operating system: the standard
// handles, the program's start and end, and breaks. One implementation per
// operating system; the tests link a fake one. Errors come back as this
// system's own error numbers (101 disk full, 109 pipe closed, ...), 0 meaning
// success; nothing here throws or prints.
#pragma once
#include <cstdint>

// What a handle is, asked once when a stream is opened.
enum HandleKind : uint8_t {
  kHandleDevice = 1,    // a character device: gets each write statement at once
  kHandleRegular = 2,   // a regular file: a short write means the disk is full
  kHandleTerminal = 4,  // a terminal: bytes travel as their glyphs
};

// Records the command line the program was started with.
void SetProgramStart(int argc, char** argv);

// 0 and the handle's kind in *kind, or the error number.
int SysHandleKind(int handle, uint8_t* kind);

// Hands all n bytes to the handle: 0, or the error number of the failure.
int SysWrite(int handle, uint8_t kind, const uint8_t* bytes, int n);

// One read request of at most n bytes: 0 with *got bytes (0 at the end), or
// the error number.
int SysRead(int handle, uint8_t kind, uint8_t* bytes, int n, int* got);

// What the break key (Ctrl-Break, where the keyboard has one) does once
// TakeOverBreaks has run: end the program as Ctrl-C does, or only be noted.
enum BreakKey : uint8_t { kBreakKeyEnds, kBreakKeyNoted };

// Takes over the break keys and the signals that would otherwise end the
// program in the middle of an output request; Ctrl-C then ends the program at
// once with exit code 255, writing nothing more.
void TakeOverBreaks(BreakKey breakKey);

// Gives back what TakeOverBreaks took and ends the program with the code.
[[noreturn]] void EndProgram(int code);

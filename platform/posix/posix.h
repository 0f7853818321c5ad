// What the POSIX backend's files share among themselves.
#pragma once
#include <cstdint>

extern char** ProgramArgs;  // argv as the program was started
extern int ProgramArgCount;

// The system's error number as this system's own (101 disk full, ...).
int MapErrno(int e);

// Forgets the locale's character set read so far: the next text converted
// reads it from the environment again. The program's start calls it.
void ForgetCharset();

// Code page 437 bytes as the terminal shows them, in the terminal's character
// set (with glyphs, a control byte as its glyph); out has room for 8 bytes
// per byte. Returns the length.
int ToTerminal(const uint8_t* in, int n, uint8_t* out, bool glyphs = false);
// Bytes typed at the terminal into code page 437; an incomplete character at
// the end is left unread (*used tells how far it got).
int FromTerminal(const uint8_t* in, int n, uint8_t* out, int cap, int* used);

// a * b, or the largest signed 64-bit count when the product is larger: a
// file system of 8 EiB and more.
int64_t SaturatedProduct(uint64_t a, uint64_t b);

// The console's key decoder over bytes typed at the terminal in one read,
// with nothing more to follow: the PC's key values, at most cap of them;
// returns how many.
int DecodeTerminalKeys(const uint8_t* bytes, int n, uint8_t* values, int cap);

// Text streams on the standard handles: a 128-byte buffer, bytes passed on
// unchanged, CR LF only where a line end is asked for, never a byte 26. An
// output error is kept, and every later write dropped, until IoResult asks;
// an input error is kept the same way and ends the input.
#pragma once
#include <cstdint>

#include "platform/numbers.h"
#include "platform/shortstr.h"

constexpr int kStreamBuffer = 128;

struct TextStream {
  int handle;
  uint8_t kind;     // HandleKind, asked once at opening
  uint8_t count;    // bytes in the buffer
  uint8_t pos;      // input: the next byte to take
  bool ended;       // input: a read request delivered nothing or failed
  int result;       // the kept error number, 0 when none
  uint8_t buf[kStreamBuffer];
};

// Binds the stream to standard output (handle 1) or input (handle 0); opens,
// creates and truncates nothing.
void OpenStdOutput(TextStream& f);
void OpenStdInput(TextStream& f);

void PutByte(TextStream& f, uint8_t c);
void PutBytes(TextStream& f, const uint8_t* bytes, int n);
void PutText(TextStream& f, const char* text);  // a NUL-ended constant
// Bytes of a value, a path or a name: to a terminal a control byte (1 to 31,
// 127) is shown as its glyph, as on a DOS screen, so it can neither move
// the cursor nor command the terminal; elsewhere the bytes pass unchanged.
void PutShown(TextStream& f, const uint8_t* bytes, int n);
template <int Cap>
inline void PutStr(TextStream& f, const ShortStr<Cap>& s) { PutShown(f, s.text, s.len); }

// A whole number right-aligned in width, written whole when it is wider.
void PutInt(TextStream& f, int64_t value, int width);
// A number with one decimal (FormatFixed1), right-aligned in width.
void PutFixed1(TextStream& f, DoubleBits value, int width);

// Ends one write statement: a device receives the buffered bytes now.
void EndWrite(TextStream& f);
// CR LF, then the end of the write statement.
void EndLine(TextStream& f);
void FlushStream(TextStream& f);
// Flushes; the standard handle itself stays open.
void CloseStream(TextStream& f);

// The kept error number (0 when none), cleared by asking.
int IoResult(TextStream& f);

// Input: true at a byte 26, when a read request delivers nothing or fails
// (its error kept in result), or when the handle could not be opened; looks
// at the next byte without taking it.
bool AtEnd(TextStream& f);
// Input: takes the byte AtEnd has looked at (26 at the end).
uint8_t GetByte(TextStream& f);

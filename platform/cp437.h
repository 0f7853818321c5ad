// Code page 437 and Unicode: the glyph of every byte, and the way back.
#pragma once
#include <cstdint>

#include "platform/shortstr.h"

// The Unicode code point shown for each byte.
extern const uint16_t Cp437Unicode[256];

// The byte whose glyph is the code point, or -1 when there is none.
int Cp437FromUnicode(uint32_t codePoint);

// Writes the bytes as UTF-8 into out (room for 3 bytes per byte needed);
// returns the length.
int Cp437ToUtf8(const uint8_t* in, int n, uint8_t* out);

// Decodes UTF-8 into code page 437 bytes, at most cap of them; a character
// with no code page 437 form, and a malformed sequence, becomes "?" and
// clears *exact (when given). An incomplete sequence at the end is left
// unread when partialOk. Returns the bytes written; *used is the input taken.
int Utf8ToCp437(const uint8_t* in, int n, uint8_t* out, int cap, int* used, bool partialOk,
                bool* exact = nullptr);

// The backend's: system text (the locale's character set) into code page
// 437, cut to the first most characters (1 to 255). False when one of those
// had no code page 437 form, or bytes were no character at all: each became
// "?". What lies past the cut is not looked at.
bool SystemToCp437(const char* text, int n, Str255& out, int most = 255);
// A code page 437 text into the locale's character set, NUL-ended, for
// handing a path back to the system; false when it does not fit in cap.
bool Cp437ToSystem(const Str255& text, char* out, int cap);

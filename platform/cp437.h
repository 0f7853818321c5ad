// Code page 437 and Unicode: the glyph of every byte, and the way back.
#pragma once
#include <cstdint>

#include "platform/shortstr.h"

// The Unicode code point shown for each byte.
extern const uint16_t Cp437Unicode[256];

// The byte whose glyph is the code point, or -1 when there is none.
int Cp437FromUnicode(uint32_t codePoint);

// True for the control bytes 1 to 31 and 127, which a DOS screen shows as
// glyphs of their own (☺ ☻ ♥ ... ← ⌂).
inline bool Cp437IsControl(uint8_t b) { return (b >= 1 && b < 32) || b == 127; }
// The code point shown for the byte, its glyph for a control byte.
uint32_t Cp437Glyph(uint8_t b);

// Writes the bytes as UTF-8 into out (room for 3 bytes per byte needed);
// returns the length. With glyphs, a control byte becomes its glyph.
int Cp437ToUtf8(const uint8_t* in, int n, uint8_t* out, bool glyphs = false);

// Decodes UTF-8 into code page 437 bytes, at most cap of them; a character
// with no code page 437 form, and a malformed sequence, becomes "?" and
// clears *exact (when given). An incomplete sequence at the end is left
// unread when partialOk. Returns the bytes written; *used is the input taken.
int Utf8ToCp437(const uint8_t* in, int n, uint8_t* out, int cap, int* used, bool partialOk,
                bool* exact = nullptr);


// Code page 437's glyphs for drawing the lock screen on a display, read at
// run time from the Linux console's fonts (Debian's console-setup-linux).
#pragma once
#include <cstdint>

constexpr int kGlyphRows = 16;  // each glyph 8 pixels wide, bit 7 the left
// Fills glyphs[b] with the glyph of each code page 437 byte b from the
// first font that has it; a glyph no font has stays blank. False when no
// font could be read.
bool ReadConsoleFont(uint8_t glyphs[256][kGlyphRows]);

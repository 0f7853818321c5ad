// Code page 437's glyphs for drawing the lock screen on a display, read at
// run time from the PC's own console font (Debian's console-data).
#pragma once
#include <cstdint>

constexpr int kGlyphRows = 16;  // each glyph 8 pixels wide, bit 7 the left
// Fills glyphs[b] with the glyph of each code page 437 byte b; a glyph the
// font lacks stays blank. False when the font could not be read.
bool ReadConsoleFont(uint8_t glyphs[256][kGlyphRows]);

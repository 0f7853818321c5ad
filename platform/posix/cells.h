// The lock's text screen on a display, shared by every display protocol:
// the console's 80 x 25 cells as written, drawn in code page 437's glyphs
// into runs of lit pixels, and the key values that the display's keyboard
// gave and the lock has not yet taken. The protocol (x11.cpp, wayland.cpp)
// puts the runs on its own surfaces and feeds its keys to keys.cpp.
#pragma once
#include <cstdint>

constexpr int kCellColumns = 80, kCellRows = 25;
constexpr uint32_t kInkRgb = 0xAAAAAA;  // the PC's light grey text

// Reads the console font's glyphs; false when none could be read.
bool ReadGlyphs();
bool GlyphsRead();
// Blank cells, no keys waiting: the screen of a hold just taken.
void ResetCells();

// True when what was written changed since the last drawing; a protocol
// sets it too when its surfaces need drawing again.
extern bool CellsDirty;

// The part of the screen written since it was cleared (at least one cell),
// each cell's byte, and the cursor, from 0.
int WrittenColumns();
int WrittenRows();
uint8_t CellAt(int row, int column);
int CursorColumn();
int CursorRow();

// The written cells at the largest whole scale at which they fit the area
// (at least 1), centred on it, as rectangles of lit pixels: fill is called
// for each run of lit pixels of a glyph row, in the area's coordinates
// offset by (left, top).
typedef void (*FillRun)(int x, int y, int width, int height);
void DrawCells(int left, int top, int width, int height, FillRun fill);

// The key values waiting, as the terminal would give them.
void PushKey(uint8_t value);
int KeysWaiting();
// Forgets them, wiped.
void DropKeys();

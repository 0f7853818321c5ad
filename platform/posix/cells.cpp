// The text screen of a held display: what the lock writes, kept as cells
// and drawn from the console font's glyphs, and the keys waiting.
#include "platform/posix/cells.h"

#include <string.h>

#include "platform/posix/consolefont.h"
#include "platform/posix/display.h"
#include "platform/secret.h"

constexpr int kCellWidth = 8;
constexpr int kCursorTop = 13, kCursorBottom = 14;  // the PC's underline cursor, in glyph rows

static uint8_t Glyphs[256][kGlyphRows];
static bool FontRead;

static uint8_t Cells[kCellRows][kCellColumns];
static int Column, Row;            // the cursor, from 0
static int UsedColumns, UsedRows;  // how far the writing has reached since the screen was cleared
bool CellsDirty;

// Key values not yet taken, in a ring: a line's worth, room for the
// longest password and its Enter with what a paste brings past them to
// spare. A key that finds it full is dropped, but its last place is kept
// for an Enter, so a pasted password and its Enter always open the lock.
static uint8_t Keys[256];
static int KeyHead, KeyCount;
constexpr uint8_t kEnterKey = 13;

bool ReadGlyphs() {
  FontRead = ReadConsoleFont(Glyphs);
  return FontRead;
}

bool GlyphsRead() { return FontRead; }

void ResetCells() {
  KeepSecret(Keys, sizeof Keys);
  memset(Cells, ' ', sizeof Cells);
  Column = Row = UsedColumns = UsedRows = 0;
  DropKeys();
  CellsDirty = true;
}

int WrittenColumns() { return UsedColumns > 0 ? UsedColumns : 1; }
int WrittenRows() { return UsedRows > 0 ? UsedRows : 1; }
uint8_t CellAt(int row, int column) { return Cells[row][column]; }
int CursorColumn() { return Column; }
int CursorRow() { return Row; }

void DisplayClear() {
  if (!DisplayHeld()) return;
  memset(Cells, ' ', sizeof Cells);
  Column = Row = UsedColumns = UsedRows = 0;
  CellsDirty = true;
}

// Rows are cut at the screen's edge, as on the terminal.
void DisplayText(const char* text) {
  if (!DisplayHeld()) return;
  for (; *text != 0; text++, Column++)
    if (Column < kCellColumns) Cells[Row][Column] = static_cast<uint8_t>(*text);
  if (Column > UsedColumns) UsedColumns = Column > kCellColumns ? kCellColumns : Column;
  if (Row + 1 > UsedRows) UsedRows = Row + 1;
  CellsDirty = true;
}

void DisplayNewLine() {
  if (!DisplayHeld()) return;
  Column = 0;
  if (++Row < kCellRows) return;
  memmove(Cells[0], Cells[1], sizeof Cells - sizeof Cells[0]);
  memset(Cells[kCellRows - 1], ' ', sizeof Cells[0]);
  Row = kCellRows - 1;
  CellsDirty = true;
}

void DisplayPlace(int column, int row) {
  if (!DisplayHeld() || column < 1 || column > kCellColumns || row < 1 || row > kCellRows) return;
  // The lock places the cursor before every key: drawn only when it moved.
  if (Column == column - 1 && Row == row - 1) return;
  Column = column - 1;
  Row = row - 1;
  CellsDirty = true;
}

// Each run of lit pixels of a glyph row is one rectangle.
void DrawCells(int left, int top, int width, int height, FillRun fill) {
  const int columns = WrittenColumns(), rows = WrittenRows();
  const int w = columns * kCellWidth, h = rows * kGlyphRows;
  int scale = width / w < height / h ? width / w : height / h;
  if (scale < 1) scale = 1;
  left += (width - w * scale) / 2;
  top += (height - h * scale) / 2;
  for (int y = 0; y < h; y++) {
    const int row = y / kGlyphRows, line = y % kGlyphRows;
    int start = -1;
    for (int x = 0; x <= w; x++) {
      bool lit = false;
      if (x < w) {
        const int column = x / kCellWidth;
        uint8_t bits = Glyphs[Cells[row][column]][line];
        if (row == Row && column == Column && line >= kCursorTop && line <= kCursorBottom) bits = 0xFF;
        lit = (bits >> (7 - x % kCellWidth) & 1) != 0;
      }
      if (lit && start < 0) start = x;
      if (!lit && start >= 0) {
        fill(left + start * scale, top + y * scale, (x - start) * scale, scale);
        start = -1;
      }
    }
  }
}

void PushKey(uint8_t value) {
  const int room = static_cast<int>(sizeof Keys) - KeyCount;
  if (room == 0 || (room == 1 && value != kEnterKey)) return;
  Keys[(KeyHead + KeyCount++) % static_cast<int>(sizeof Keys)] = value;
}

int KeysWaiting() { return KeyCount; }

uint8_t DisplayTakeKey() {
  if (KeyCount == 0) return 0;
  KeyCount--;
  const uint8_t value = Keys[KeyHead];
  Keys[KeyHead] = 0;
  KeyHead = (KeyHead + 1) % static_cast<int>(sizeof Keys);
  return value;
}

void DropKeys() {
  Wipe(Keys, sizeof Keys);
  KeyHead = KeyCount = 0;
}

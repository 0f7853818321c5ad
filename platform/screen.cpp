// The screen's size, measured once at the start and kept in the PC's form.
#include "platform/backend.h"
#include "platform/query.h"

uint16_t ScreenMax = (24 << 8) | 79;

// Without a screen to measure, the PC's 80 x 25; a side of more than 256
// does not fit its byte.
void InitScreen() {
  int columns = 80, rows = 25;
  if (!SysScreenSize(&columns, &rows)) {
    columns = 80;
    rows = 25;
  }
  columns = columns < 1 ? 1 : columns > 256 ? 256 : columns;
  rows = rows < 1 ? 1 : rows > 256 ? 256 : rows;
  ScreenMax = static_cast<uint16_t>(((rows - 1) << 8) | (columns - 1));
}

uint16_t ScreenColumns() { return static_cast<uint16_t>((ScreenMax & 0xFF) + 1); }
uint16_t ScreenRows() { return static_cast<uint16_t>((ScreenMax >> 8) + 1); }

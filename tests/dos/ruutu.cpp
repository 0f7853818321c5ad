// RUUTU: the tests' screen reader. Writes the text screen to standard
// output as it stands in the screen memory: for each of 25 rows of 80
// columns its character and attribute bytes, then the cursor's column and
// row (from 0) and the video mode.
#include <cstdint>

#include "platform/backend.h"
#include "platform/dos/dos.h"
#include "platform/system.h"

static uint8_t Cells[25 * 80 * 2 + 3];

int main(int, char**) {
  const uint16_t seg = FarByte(kBiosData, 0x49) == 7 ? 0xB000 : 0xB800;
  for (int i = 0; i < 25 * 80 * 2; i++) Cells[i] = FarByte(seg, static_cast<uint16_t>(i));
  Cells[4000] = FarByte(kBiosData, 0x50);
  Cells[4001] = FarByte(kBiosData, 0x51);
  Cells[4002] = FarByte(kBiosData, 0x49);
  SysWrite(1, kHandleRegular, Cells, sizeof Cells);
  EndProgram(0);
}

// The console operations on DOS: the text screen written in its memory
// (B800h, or B000h in the monochrome mode) in the colour found under the cursor,
// from where the cursor stands when the program takes the console over (as
// DOS would write), the cursor and scrolling by the video BIOS, keys by
// int 16h. Ctrl-Break
// (int 1Bh) and Ctrl-C (int 23h) are turned into nothing while the lock
// runs; the BIOS leaves the key 0000h for Ctrl-Break, which is the value 3.
#include "platform/console.h"

#include "platform/dos/dos.h"
#include "platform/query.h"
#include "platform/secret.h"

static int Column = 0, Row = 0;  // the cursor, from 0
static uint8_t SecondValue = 0;  // a key's scan code, after its 0
static bool SecondPending = false;

static uint8_t Page() { return FarByte(kBiosData, 0x62); }

// The colour the drawing uses: the one under the cursor when the console is
// taken, without its blink bit.
static uint8_t TextColour = 7;

static void ReadTextColour() {
  DosRegs r = {0x0800, static_cast<uint16_t>(Page() << 8), 0, 0, 0, 0};
  Int10(r);
  TextColour = static_cast<uint8_t>((r.ax >> 8) & 0x7F);
}

ConsoleTake BreakKeyOff() {
  // int 10h 03h: the cursor's row and column, where DOS left them.
  DosRegs r = {0x0300, static_cast<uint16_t>(Page() << 8), 0, 0, 0, 0};
  Int10(r);
  Row = r.dx >> 8;
  Column = r.dx & 0xFF;
  if (Row >= ScreenRows()) Row = ScreenRows() - 1;
  if (Column >= ScreenColumns()) Column = 0;
  ReadTextColour();
  TakeVector(0x1B, DosIgnore);
  TakeVector(0x23, DosIgnore);
  TakeVector(0x24, DosFailCritical);
  KeepSecret(&SecondValue, 1);
  return kConsoleTaken;  // a PC always has its screen and keyboard, and one program
}

// The BIOS keeps each key read in its ring buffer (0040:001A head, 001C
// tail, from the word at 0040:0080 to that at 0040:0082) until a later key
// takes its place, and the ring outlives the program: every word of it but
// the keys still waiting is cleared, with interrupts off meanwhile.
static void WipeKeyRing() {
  asm volatile("pushf\n\tcli" : : : "memory");
  const uint16_t start = FarWord(kBiosData, 0x80), end = FarWord(kBiosData, 0x82);
  if (start < end && end - start <= 256 && (end - start) % 2 == 0) {
    const int slots = (end - start) / 2;
    const uint16_t head = FarWord(kBiosData, 0x1A), tail = FarWord(kBiosData, 0x1C);
    const int waiting = ((tail - head) / 2 + slots) % slots;
    uint16_t at = tail;
    for (int i = waiting; i < slots; i++) {
      FarPutWord(kBiosData, at, 0);
      at = static_cast<uint16_t>(at + 2 >= end ? start : at + 2);
    }
  }
  asm volatile("popf" : : : "memory", "cc");
}

void ConsoleEnd() {
  WipeKeyRing();
  GiveBackVectors();
}

static void ShowCursor() {
  DosRegs r = {0x0200, static_cast<uint16_t>(Page() << 8), 0,
               static_cast<uint16_t>(Row << 8 | Column), 0, 0};
  Int10(r);
}

void ClearScreen() {
  DosRegs r = {0x0600, static_cast<uint16_t>(TextColour << 8), 0,
               static_cast<uint16_t>((ScreenRows() - 1) << 8 | (ScreenColumns() - 1)), 0, 0};
  Int10(r);
  Column = Row = 0;
  ShowCursor();
}

void WriteText(const char* text) {
  const uint16_t seg = FarByte(kBiosData, 0x49) == 7 ? 0xB000 : 0xB800;
  const uint16_t pageStart = FarWord(kBiosData, 0x4E);
  const int columns = ScreenColumns();
  for (; *text != 0; text++) {
    if (Column < columns) {
      const uint16_t cell = static_cast<uint16_t>(pageStart + 2 * (Row * columns + Column));
      FarPutWord(seg, cell, static_cast<uint16_t>(TextColour << 8 | static_cast<uint8_t>(*text)));
    }
    Column++;
  }
  if (Column < columns) ShowCursor();
}

void WriteLine(const char* text) {
  WriteText(text);
  Column = 0;
  if (Row + 1 < ScreenRows()) {
    Row++;
  } else {
    DosRegs r = {0x0601, static_cast<uint16_t>(TextColour << 8), 0,
                 static_cast<uint16_t>((ScreenRows() - 1) << 8 | (ScreenColumns() - 1)), 0, 0};
    Int10(r);
  }
  ShowCursor();
}

void PlaceCursor(int column, int row) {
  if (column < 1 || column > ScreenColumns() || row < 1 || row > ScreenRows()) return;
  Column = column - 1;
  Row = row - 1;
  ShowCursor();
}

// int 16h 01h: the zero flag clear when a key is in the buffer.
static bool BiosKeyReady() {
  bool empty;
  asm volatile("movb $1, %%ah\n\tint $0x16" : "=@ccz"(empty) : : "ax", "memory");
  return !empty;
}

// An empty poll gives the rest of the time slice back: to a multitasker or
// virtual machine through int 2Fh 1680h, else the processor waits for the
// next interrupt (the timer or the keyboard).
static void GiveUpSlice() {
  uint16_t ax = 0x1680;
  asm volatile("int $0x2f" : "+a"(ax) : : "memory", "cc");
  if ((ax & 0xFF) == 0x80) asm volatile("sti\n\thlt");
}

// The screen and the keyboard are the program's alone while it runs: no
// other program can take them from it.
bool ScreenLost() { return false; }

// The BIOS buffer holds at most 15 keys, too few for a flood, and keys put
// there ahead are the user's own: they are kept. The keys read stay in the
// BIOS's ring until the console ends (WipeKeyRing); the console's own copy
// goes here.
void DropTypedKeys() {
  Wipe(&SecondValue, 1);
  SecondPending = false;
}

bool KeyWaiting() {
  if (SecondPending || BiosKeyReady()) return true;
  GiveUpSlice();
  return false;
}

uint8_t NextKeyCode() {
  if (SecondPending) {
    SecondPending = false;
    return SecondValue;
  }
  uint16_t ax = 0;
  asm volatile("int $0x16" : "+a"(ax) : : "memory", "cc");
  if (ax == 0) return 3;  // what the BIOS leaves for Ctrl-Break
  const uint8_t c = static_cast<uint8_t>(ax & 0xFF);
  if (c != 0) return c;
  SecondValue = static_cast<uint8_t>(ax >> 8);
  SecondPending = true;
  return 0;
}

// The code page 437 to HP Roman-8 translation table.
#include "filter/hptable.h"

uint8_t HpTable[256];

struct Translation {
  uint8_t from, to;
};

// The bytes from 128 up that keep their character, or come close to it.
static const Translation kTranslations[] = {
    {0x81, 0xCF},  // ü
    {0x84, 0xCC},  // ä
    {0x86, 0xD4},  // å
    {0x8E, 0xD8},  // Ä
    {0x8F, 0xD0},  // Å
    {0x91, 0xD7},  // æ
    {0x92, 0xD3},  // Æ
    {0x94, 0xCE},  // ö
    {0x99, 0xDA},  // Ö
    {0x9A, 0xDB},  // Ü
    {0x9B, 0xBF},  // ¢
    {0x9C, 0xAF},  // £ to the lira sign ₤, not to Roman-8's own pound sign 0xBB
    {0xAB, 0xF8},  // ½
    {0xAC, 0xF7},  // ¼
    {0xAE, 0xFB},  // «
    {0xAF, 0xFD},  // »
    {0xB3, 0x7C},  // │ single vertical line to |
    {0xBA, 0x7C},  // ║ double vertical line to |
    {0xC4, 0x2D},  // ─ single horizontal line to -
    {0xCD, 0x3D},  // ═ double horizontal line to =
    {0xED, 0xD6},  // φ to ø, which code page 437 lacks
    {0xF1, 0xFE},  // ±
    {0xF8, 0xB3},  // °
    {0xFE, 0xFC},  // ■
};
static_assert(sizeof kTranslations / sizeof kTranslations[0] == 24);

void InitHpTable() {
  for (int b = 0; b < 128; b++) HpTable[b] = static_cast<uint8_t>(b);
  // Corners, junctions, shades, blocks and the letters left out print as
  // blanks, so a box drawn in lines keeps its straight sides.
  for (int b = 128; b < 256; b++) HpTable[b] = ' ';
  for (const Translation& t : kTranslations) HpTable[t.from] = t.to;
}

// The translation from IBM PC text (code page 437) to the bytes that an HP
// laser printer prints as the same characters in its Roman-8 symbol set.
#pragma once
#include <cstdint>

// Entry b is the byte printed for the input byte b; filled by InitHpTable.
extern uint8_t HpTable[256];

// Fills HpTable: 0 to 127 unchanged, the letters and signs that Roman-8 also
// has, the four straight box lines, and a blank for every other byte.
void InitHpTable();

// No display to hold: the programs other than the lock take their terminal
// alone.
#include "platform/posix/display.h"

DisplayHold HoldDisplay(int) { return kHoldNone; }
bool DisplayHeld() { return false; }
void GiveBackDisplay() {}
void GiveBackDisplayInHandler() {}
void DisplayClear() {}
void DisplayText(const char*) {}
void DisplayNewLine() {}
void DisplayPlace(int, int) {}
int DisplayKeysWaiting(int) { return 0; }
uint8_t DisplayTakeKey() { return 0; }
void DisplayDropKeys() {}

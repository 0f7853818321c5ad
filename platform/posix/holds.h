// The display protocols' holds, which displays.cpp chooses between: each
// one connects, locks, draws the cells (cells.h) and reads the keys
// (keys.h) in its own way.
#pragma once
#include "platform/posix/display.h"

// A local X display named by DISPLAY: kHoldTaken, kHoldBusy, kHoldNone
// where there is none.
DisplayHold HoldX11();
void GiveBackX11();
// The key values waiting after the events come within ms, -1 when the
// display is gone.
int X11KeysWaiting(int ms);
// Takes the events already come, their keys with them.
void X11DropEvents();

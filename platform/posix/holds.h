// The display protocols' holds, which displays.cpp chooses between: each
// one connects, locks, draws the cells (cells.h) and reads the keys
// (keys.h) in its own way.
#pragma once
#include "platform/posix/display.h"

// A local X display named by DISPLAY: kHoldTaken, kHoldBusy, kHoldNoKeymap
// where the server's keyboard layout could not be read, kHoldNone where
// there is none. An X server that is Xwayland is not held: xwayland
// becomes true, since its grabs would hold only the X programs' windows.
DisplayHold HoldX11(bool* xwayland);
void GiveBackX11();
// The key values waiting after the events come within ms, -1 when the
// display is gone.
int X11KeysWaiting(int ms);
// Takes the events already come, their keys with them.
void X11DropEvents();

// The Wayland session of the compositor at socket (null: the one
// WAYLAND_DISPLAY names): kHoldTaken once locked; kHoldWayland where the
// compositor offers no session lock or cannot be reached; kHoldBusy where
// it refused the lock (another lock holds the session) or the console font
// could not be read; kHoldNoKeymap where the keyboard's layout came and
// could not be read.
DisplayHold HoldWayland(const char* socket);
void GiveBackWayland();
// GiveBackWayland for a signal's handler: async-signal-safe.
void GiveBackWaylandInHandler();
int WaylandKeysWaiting(int ms);
void WaylandDropEvents();

// Which display the lock holds, where the program runs under one: the
// environment names it, and the protocol's own hold (holds.h) locks it.
#include <stdlib.h>

#include "platform/posix/cells.h"
#include "platform/posix/consoles.h"
#include "platform/posix/display.h"
#include "platform/posix/holds.h"

enum Protocol : uint8_t { kNoProtocol, kX11 };
static Protocol Held = kNoProtocol;

static bool Set(const char* name) {
  const char* value = getenv(name);
  return value != nullptr && value[0] != 0;
}

DisplayHold HoldDisplay(int tty) {
  // A text console is locked as a console, whatever the environment says.
  if (tty >= 0 && IsTextConsole(tty)) return kHoldNone;
  if (Set("WAYLAND_DISPLAY")) return kHoldWayland;
  const DisplayHold x11 = HoldX11();
  if (x11 == kHoldTaken) Held = kX11;
  return x11;
}

bool DisplayHeld() { return Held != kNoProtocol; }

void GiveBackDisplay() {
  if (Held == kX11) GiveBackX11();
  Held = kNoProtocol;
  DropKeys();
}

int DisplayKeysWaiting(int ms) {
  if (Held == kX11) return X11KeysWaiting(ms);
  return 0;
}

void DisplayDropKeys() {
  if (Held == kNoProtocol) return;
  if (Held == kX11) X11DropEvents();
  DropKeys();
}

// The lock's hold on a virtual console: while it holds, switching to
// another console is refused, as the PC is held whole on DOS. The system's
// own folder supplies it (platform/linux/vt.cpp); a system without such
// consoles answers kNoVirtualConsole and false.
#pragma once

// What HoldConsoleSwitching found.
enum SwitchHold {
  kNoVirtualConsole,  // a pseudo-terminal or another device: nothing to hold
  kSwitchingHeld,     // switching is the lock's until GiveBackConsoleSwitching
  kSwitchingOthers,   // a live program (a display server, another lock) switches it
};
// Takes over console switching when tty is a virtual console whose switching
// is automatic, or was left to a lock of this program's that is gone.
SwitchHold HoldConsoleSwitching(int tty);
// Puts the console's former switching back; async-signal-safe, and does
// nothing when nothing is held.
void GiveBackConsoleSwitching();
// True when tty is a virtual console in text mode: a console the lock holds
// as a console, not one a display server has put into graphics.
bool IsTextConsole(int tty);

// The lock's hold on a Linux virtual console: while it holds, switching to
// another console is refused, as the PC is held whole on DOS.
#pragma once

// Takes over console switching when tty is a virtual console whose switching
// no other process controls; anything else (a pseudo-terminal) is left alone.
void HoldConsoleSwitching(int tty);
// Puts the console's former switching back; async-signal-safe, and does
// nothing when nothing is held.
void GiveBackConsoleSwitching();
// True when tty is a virtual console in text mode: a console the lock holds
// as a console, not one a display server has put into graphics.
bool IsTextConsole(int tty);

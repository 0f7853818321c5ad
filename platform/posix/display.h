// The lock's hold on a whole display, beside its terminal. SALPO links the
// holds of X11 and Wayland (displays.cpp); every other program links nodisplay.cpp, which finds
// none, so that only the lock ever grabs a display. The console
// (console.cpp) asks for the hold in BreakKeyOff and, while it holds, draws
// on the display as well and reads the keys from it alone.
#pragma once
#include <cstdint>

enum DisplayHold : uint8_t {
  kHoldNone,     // no local display to lock: the terminal alone is locked
  kHoldTaken,    // the keyboard and the pointer grabbed, the screen covered
  kHoldBusy,     // a display to lock that could not be had: its keyboard or pointer
                 // held by another client, or its session by another lock
  kHoldWayland,  // a Wayland desktop whose compositor lets no client lock it
  kHoldOneWindow,  // no display, and the terminal one window of tmux or screen, whose keys open others
  kHoldNoKeymap,   // a display to lock whose keyboard's layout could not be read: no key would count
};

// Locks the program's display where one is to be locked: a Wayland session
// or a local X display, unless tty (the program's terminal, or -1) is a
// text console.
DisplayHold HoldDisplay(int tty);
// True from a kHoldTaken until GiveBackDisplay.
bool DisplayHeld();
// Frees the grabs and removes the lock's window; nothing when none is held.
void GiveBackDisplay();
// What GiveBackDisplay must do before the program dies of a signal (a
// Wayland session stays locked otherwise), for a signal's handler:
// async-signal-safe.
void GiveBackDisplayInHandler();

// The display as a text screen of 80 x 25 cells, written as the terminal is.
void DisplayClear();
void DisplayText(const char* text);
void DisplayNewLine();
void DisplayPlace(int column, int row);

// Takes the display's events for at most ms (0: those already come) and
// draws what changed: the key values waiting, -1 when the display is gone.
int DisplayKeysWaiting(int ms);
// The next key value waiting; only when one is.
uint8_t DisplayTakeKey();
// Forgets the key values waiting and the key events not yet taken.
void DisplayDropKeys();

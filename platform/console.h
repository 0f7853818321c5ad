// The console operations of the screen lock: the screen written at the
// cursor and the keyboard read as the PC's key values. On a terminal they
// work on the program's own terminal, never on standard input or output, so
// redirecting those changes nothing. InitScreen (platform/query.h) is the
// start-up; on a terminal it switches nothing.
#pragma once
#include <cstdint>

// Exit codes that the console itself ends the program with.
// The terminal hung up (nobody can type), or another program took it over.
constexpr int kExitConsoleGone = 3;

// What BreakKeyOff found; 0 is none, as its former false.
enum ConsoleTake : uint8_t {
  kNoConsole,            // the program has no console at all
  kConsoleTaken,         // the console is the program's now
  kConsoleInBackground,  // a console, but another program's (the shell's) reads its keys
  kConsoleSwitchedElsewhere,  // a console whose switching a live program (a display server) controls
  kConsoleNotHeld,       // a console whose keys the system outside turns into signals
  kConsoleDisplayBusy,   // a display to lock whose keyboard or pointer another program kept
  kConsoleWayland,       // a desktop whose screen no program can hold (Wayland)
  kConsoleOneWindow,     // one window of a terminal multiplexer, whose keys open others past it
  kConsoleNoKeymap,      // a display to lock whose keyboard's layout could not be read
  kConsoleTakes  // not a value: their count
};
// Takes over the console: keys are read one at a time and not shown, and the
// break keys (Ctrl-C, Ctrl-\, Ctrl-Z, Ctrl-Break) give key values instead of
// ending or stopping the program. Anything but kConsoleTaken leaves
// everything as it was.
ConsoleTake BreakKeyOff();
// Gives back everything BreakKeyOff and the drawing took; the program calls
// it before it ends. Ending by a signal, a crash included, gives it back as
// well.
void ConsoleEnd();

// Every cell becomes a blank in the text colour, the terminal's history of
// what was on the screen included; the cursor goes to column 1, row 1.
void ClearScreen();
// Shows each byte of a NUL-ended code page 437 text at the cursor as its
// glyph; the cursor moves one column a byte. On the screen at return.
void WriteText(const char* text);
// As WriteText, then the cursor goes to column 1 of the next row; on the
// last row the screen scrolls up one row instead.
void WriteLine(const char* text);
// Moves the cursor (column and row from 1); outside the screen it stays.
void PlaceCursor(int column, int row);

// True when a key value can be read without waiting, the second value of a
// two-value key included, or when the screen was lost. Consumes nothing.
bool KeyWaiting();
// True, once, when the screen has to be drawn anew: the console was taken
// from the program meanwhile (it was stopped and continued, or its settings
// were changed from outside) and has been taken back, with what was typed
// in between dropped; or the screen's size changed. The program asks before
// each key value it reads.
bool ScreenLost();
// Forgets the keys typed and not yet taken wherever a paste can pile them
// up (a terminal's or console's input queue; not the PC's 15-key buffer),
// and wipes the console's own copies of keys: a paste behind a wrong
// attempt costs that one attempt.
void DropTypedKeys();
// The next key value, shown nowhere: the character's code page 437 byte, or
// for a key without one 0 and on the next call its scan code. Waits for a
// key. When the console goes away the program ends with kExitConsoleGone.
uint8_t NextKeyCode();

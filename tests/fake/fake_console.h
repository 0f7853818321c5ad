// The fake console: key values scripted in, the calls
// recorded out. Tests set FakeConsole after ResetFakeConsole().
#pragma once
#include "platform/console.h"

#include <string>
#include <vector>

struct FakeConsoleState {
  ConsoleTake take;         // what BreakKeyOff answers
  std::string keys;         // the key values NextKeyCode gives, in order
  size_t next;              // the next of them
  bool keyReady;            // KeyWaiting answers false, then true, for each key
  size_t lostBefore;        // ScreenLost answers true once before this key
  bool lineKept;            // the system keeps the command line from HideCommandLine
  std::vector<std::string> calls;  // "WriteText <text>", "PlaceCursor 34 21", ...
};

extern FakeConsoleState FakeConsole;

void ResetFakeConsole();

// Thrown when the program waits for a key after the script has run out: it
// is still locked.
struct FakeKeysUsedUp {};

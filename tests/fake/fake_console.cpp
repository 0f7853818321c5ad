// The console operations over FakeConsole.
#include "platform/console.h"
#include "platform/system.h"  // HideCommandLine
#include "tests/fake/fake_console.h"
#include "tests/fake/fake_setting.h"

// Answers console calls from a script of keys and adds what was asked to FakeConsole.calls, so a
// test can compare the order of steps. KeyWaiting and NextKeyCode share next and keyReady. Both
// throw FakeKeysUsedUp once the keys are spent, which gets a test out of a loop that would wait
// forever.
FakeConsoleState FakeConsole;

void ResetFakeConsole() {
  FakeConsole = FakeConsoleState{};
  FakeConsole.take = kConsoleTaken;
  ResetFakeSetting();
  // npos matches no key's index. The zero of a fresh state would report a lost screen before the
  // first key.
  FakeConsole.lostBefore = std::string::npos;
}

static void Note(const std::string& call) { FakeConsole.calls.push_back(call); }

ConsoleTake BreakKeyOff() {
  Note("BreakKeyOff");
  return FakeConsole.take;
}

void ConsoleEnd() { Note("ConsoleEnd"); }
void ClearScreen() { Note("ClearScreen"); }
void WriteText(const char* text) { Note(std::string("WriteText ") + text); }
void WriteLine(const char* text) { Note(std::string("WriteLine ") + text); }

void PlaceCursor(int column, int row) {
  Note("PlaceCursor " + std::to_string(column) + " " + std::to_string(row));
}

// Answers false once before every key, so that a caller's wait is exercised.
bool KeyWaiting() {
  if (FakeConsole.next >= FakeConsole.keys.size()) throw FakeKeysUsedUp{};
  const bool ready = FakeConsole.keyReady;
  FakeConsole.keyReady = true;
  Note(ready ? "KeyWaiting yes" : "KeyWaiting no");
  return ready;
}

bool ScreenLost() {
  if (FakeConsole.next != FakeConsole.lostBefore) return false;
  FakeConsole.lostBefore = std::string::npos;
  // Only a loss is noted, and clearing the mark above makes a second question give false.
  Note("ScreenLost");
  return true;
}

// The script stands for keys typed one by one, after each attempt's check.
void DropTypedKeys() { Note("DropTypedKeys"); }

uint8_t NextKeyCode() {
  if (FakeConsole.next >= FakeConsole.keys.size()) throw FakeKeysUsedUp{};
  Note("NextKeyCode");
  FakeConsole.keyReady = false;
  return static_cast<uint8_t>(FakeConsole.keys[FakeConsole.next++]);
}

bool HideCommandLine() {
  Note("HideCommandLine");
  return !FakeConsole.lineKept;
}

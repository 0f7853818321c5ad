// Shows what the console hands a program that reads it as the lock does
// (no line input, no echo, no processed input: Ctrl-C is a key): one line
// for each key pressed, "KEY" and its character's code, and "BREAK" for a
// Ctrl-C or Ctrl-Break that comes as an event instead. q ends it.
//   console_keys
// Writes "VALMIS" once it reads; ends with 0.
#include <windows.h>

#include <cstdio>

namespace {

volatile LONG Breaks = 0;

BOOL WINAPI OnBreak(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  InterlockedIncrement(&Breaks);
  return TRUE;
}

}  // namespace

int main() {
  const HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD saved = 0;
  GetConsoleMode(in, &saved);
  SetConsoleCtrlHandler(OnBreak, TRUE);
  SetConsoleMode(in, ENABLE_EXTENDED_FLAGS | ENABLE_WINDOW_INPUT);
  std::printf("VALMIS\n");
  std::fflush(stdout);
  for (;;) {
    if (InterlockedExchange(&Breaks, 0) != 0) {
      std::printf("BREAK\n");
      std::fflush(stdout);
    }
    if (WaitForSingleObject(in, 100) != WAIT_OBJECT_0) continue;
    INPUT_RECORD r;
    DWORD n = 0;
    if (!ReadConsoleInputW(in, &r, 1, &n) || n != 1) break;
    if (r.EventType != KEY_EVENT || !r.Event.KeyEvent.bKeyDown) continue;
    const unsigned c = r.Event.KeyEvent.uChar.UnicodeChar;
    if (c == 0) continue;
    std::printf("KEY %u\n", c);
    std::fflush(stdout);
    if (c == 'q') break;
  }
  SetConsoleMode(in, saved);
  return 0;
}

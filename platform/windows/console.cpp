// The console operations on Windows: the console's own input and screen
// buffers (CONIN$ and CONOUT$, whatever the standard handles are), with
// processed input off from BreakKeyOff to ConsoleEnd. Key events come with
// their characters and scan codes, which are the PC's own. The console
// window's close item is taken out of its menu meanwhile, where the console
// host lets another program change it (the classic console window does):
// the window can still be ended from outside, but not by its button, and
// a window closed all the same ends the program with kExitConsoleGone.
#include "platform/console.h"

#include <windows.h>

#include "platform/cp437.h"
#include "platform/query.h"
#include "platform/secret.h"
#include "platform/system.h"
#include "platform/windows/windows.h"

static HANDLE In = INVALID_HANDLE_VALUE, Out = INVALID_HANDLE_VALUE;
static DWORD SavedInMode, SavedOutMode;
static DWORD LockedInMode;                 // the input mode set, as the console reports it
static bool Lost = false;                  // the mode was put back: the screen must be redrawn
static WORD Colour = 7;                    // the text colour, found at the cursor
static CONSOLE_CURSOR_INFO SavedCursor;
static COORD DrawnSize;                    // the window's size when the screen was drawn
static HMENU Menu = nullptr;               // the window's menu, its close item taken out
static MENUITEMINFOW CloseItem;            // the item, to be put back
static wchar_t CloseText[64];
static UINT ClosePlace;
static volatile LONG BreaksPending = 0;    // Ctrl-C or Ctrl-Break as events, not keys
static uint8_t Pending[2];                 // key values decoded, not yet taken
static int PendingCount = 0;

constexpr DWORD kKeyWaitMs = 100;  // KeyWaiting's pause: an idle lock stays idle

// The visible window of the screen buffer.
static SMALL_RECT Window() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(Out, &info)) return {0, 0, 79, 24};
  return info.srWindow;
}

static COORD WindowSize() {
  const SMALL_RECT w = Window();
  return {static_cast<SHORT>(w.Right - w.Left + 1), static_cast<SHORT>(w.Bottom - w.Top + 1)};
}

[[noreturn]] static void ConsoleGone();

// Ctrl-Break (and Ctrl-C where the console still sends it as an event)
// becomes the key value 3 and never ends the program. A closed window (its
// close button, Alt+F4, the taskbar), a logoff or a shutdown takes the
// console away: the program ends as it does when the console is lost, never
// with the code of an unlock, which the system's default handling would
// give.
static BOOL WINAPI OnBreak(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    InterlockedIncrement(&BreaksPending);
    return TRUE;
  }
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
    ConsoleGone();
  return FALSE;
}

// Under Wine in a Unix terminal the terminal's own keys (Ctrl-C, Ctrl-\,
// Ctrl-Z) reach Wine as signals, which no Windows program can take or
// refuse: there the console holds nothing. Wine's ntdll has
// wine_get_version, and its console in a Unix terminal is a window never
// shown (Wine's own console window is shown). The tests run there all the
// same, with SALPO_WINE_KOE set.
static bool UnixTerminalUnderWine() {
  if (!UnderWine()) return false;
  const HWND window = GetConsoleWindow();
  if (window != nullptr && IsWindowVisible(window)) return false;
  return !WineTestRun();
}

// The close item out of the console window's menu, which also greys the
// window's close button; nothing where the window or its menu is not this
// program's to change.
static void TakeCloseItem() {
  const HWND window = GetConsoleWindow();
  Menu = window != nullptr ? GetSystemMenu(window, FALSE) : nullptr;
  if (Menu == nullptr) return;
  const int n = GetMenuItemCount(Menu);
  int place = -1;
  for (int i = 0; i < n && place < 0; i++)
    if (GetMenuItemID(Menu, i) == SC_CLOSE) place = i;
  CloseItem = {};
  CloseItem.cbSize = sizeof CloseItem;
  CloseItem.fMask = MIIM_ID | MIIM_STRING | MIIM_STATE | MIIM_FTYPE | MIIM_BITMAP;
  CloseItem.dwTypeData = CloseText;
  CloseItem.cch = sizeof CloseText / sizeof CloseText[0];
  if (place < 0 || !GetMenuItemInfoW(Menu, SC_CLOSE, FALSE, &CloseItem) ||
      !DeleteMenu(Menu, SC_CLOSE, MF_BYCOMMAND)) {
    Menu = nullptr;
    return;
  }
  ClosePlace = static_cast<UINT>(place);
  DrawMenuBar(window);
}

static void GiveBackCloseItem() {
  if (Menu == nullptr) return;
  CloseItem.dwTypeData = CloseText;
  InsertMenuItemW(Menu, ClosePlace, TRUE, &CloseItem);
  DrawMenuBar(GetConsoleWindow());
  Menu = nullptr;
}

// No line input, no echo, and Ctrl-C as a key; what the console reports
// back is what later reads are compared with, so it is read again at every
// setting: a baseline read once, should it differ from the console's later
// answers, would mark the screen lost at every key and no attempt would end.
// The window's size changes come as events.
static void SetLockedMode() {
  SetConsoleMode(In, ENABLE_EXTENDED_FLAGS | ENABLE_WINDOW_INPUT);
  if (!GetConsoleMode(In, &LockedInMode)) LockedInMode = ENABLE_EXTENDED_FLAGS | ENABLE_WINDOW_INPUT;
}

ConsoleTake BreakKeyOff() {
  if (UnixTerminalUnderWine()) return kConsoleNotHeld;
  In = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                   nullptr, OPEN_EXISTING, 0, nullptr);
  Out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (In == INVALID_HANDLE_VALUE || Out == INVALID_HANDLE_VALUE || !GetConsoleMode(In, &SavedInMode) ||
      !GetConsoleMode(Out, &SavedOutMode)) {
    if (In != INVALID_HANDLE_VALUE) CloseHandle(In);
    if (Out != INVALID_HANDLE_VALUE) CloseHandle(Out);
    In = Out = INVALID_HANDLE_VALUE;
    return kNoConsole;
  }
  // The colour under the cursor, without its blink (background intensity) bit.
  CONSOLE_SCREEN_BUFFER_INFO info;
  DWORD got = 0;
  WORD attribute = 7;
  if (GetConsoleScreenBufferInfo(Out, &info) &&
      ReadConsoleOutputAttribute(Out, &attribute, 1, info.dwCursorPosition, &got) && got == 1)
    Colour = static_cast<WORD>(attribute & 0x7F);
  GetConsoleCursorInfo(Out, &SavedCursor);
  DrawnSize = WindowSize();
  SetConsoleCtrlHandler(OnBreak, TRUE);
  SetLockedMode();
  FlushConsoleInputBuffer(In);
  KeepSecret(Pending, sizeof Pending);
  TakeCloseItem();
  return kConsoleTaken;
}

void ConsoleEnd() {
  if (In == INVALID_HANDLE_VALUE) return;
  FlushConsoleInputBuffer(In);  // what was typed after the last Enter is dropped
  SetConsoleMode(In, SavedInMode);
  SetConsoleMode(Out, SavedOutMode);
  SetConsoleCursorInfo(Out, &SavedCursor);
  SetConsoleCtrlHandler(OnBreak, FALSE);
  GiveBackCloseItem();
  CloseHandle(In);
  CloseHandle(Out);
  In = Out = INVALID_HANDLE_VALUE;
}

void ClearScreen() {
  // The whole buffer, what has scrolled out of sight included.
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(Out, &info)) return;
  const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  DWORD done;
  FillConsoleOutputCharacterW(Out, L' ', cells, {0, 0}, &done);
  FillConsoleOutputAttribute(Out, Colour, cells, {0, 0}, &done);
  SetConsoleTextAttribute(Out, Colour);
  const SHORT width = static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left);
  const SHORT height = static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top);
  const SMALL_RECT top = {0, 0, width, height};
  SetConsoleWindowInfo(Out, TRUE, &top);
  SetConsoleCursorPosition(Out, {0, 0});
  DrawnSize = WindowSize();
}

void WriteText(const char* text) {
  WriteGlyphs(Out, reinterpret_cast<const uint8_t*>(text), lstrlenA(text));
}

void WriteLine(const char* text) {
  WriteText(text);
  DWORD done;
  WriteConsoleW(Out, L"\r\n", 2, &done, nullptr);
}

void PlaceCursor(int column, int row) {
  const SMALL_RECT w = Window();
  if (column < 1 || column > w.Right - w.Left + 1 || row < 1 || row > w.Bottom - w.Top + 1) return;
  SetConsoleCursorPosition(Out, {static_cast<SHORT>(w.Left + column - 1), static_cast<SHORT>(w.Top + row - 1)});
}

// The console given back and the program ended, once: the handler of a
// closed window runs in a thread of its own while the main one may find the
// console failing at the same time, and the one that comes second waits for
// the first to end the process.
static volatile LONG Ending = 0;

[[noreturn]] static void ConsoleGone() {
  if (InterlockedExchange(&Ending, 1) != 0) {
    for (;;) Sleep(INFINITE);
  }
  ConsoleEnd();
  EndProgram(kExitConsoleGone);
}

// The key values of one key-down event: its character's code page 437 byte,
// or 0 and its scan code for a key without one and for Alt with a key; 0 and
// 0 for a character that code page 437 lacks. False for events that are no
// key (releases, Shift, Ctrl, Alt alone, the mouse, resizing).
static bool Decode(const INPUT_RECORD& r) {
  if (r.EventType != KEY_EVENT || !r.Event.KeyEvent.bKeyDown) return false;
  const KEY_EVENT_RECORD& k = r.Event.KeyEvent;
  switch (k.wVirtualKeyCode) {
    case VK_SHIFT: case VK_CONTROL: case VK_MENU: case VK_CAPITAL: case VK_NUMLOCK:
    case VK_SCROLL: case VK_LWIN: case VK_RWIN:
      return false;
    default:
      break;
  }
  const wchar_t c = k.uChar.UnicodeChar;
  const bool alt = (k.dwControlKeyState & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0 &&
                   (k.dwControlKeyState & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) == 0;
  if (c != 0 && !alt) {
    const int b = Cp437FromUnicode(c);
    Pending[0] = b < 0 ? 0 : static_cast<uint8_t>(b);
    Pending[1] = 0;
    PendingCount = b < 0 ? 2 : 1;
  } else {
    Pending[0] = 0;
    Pending[1] = static_cast<uint8_t>(k.wVirtualScanCode);
    PendingCount = 2;
  }
  return true;
}

// Takes console events until one is a key; false when none is waiting. A
// change of the window's size on the way marks the screen lost: shrunk, the
// console may have moved the screen up or cut it, and grown it shows what
// the drawing never covered.
static bool TakeKeyEvent() {
  for (;;) {
    DWORD n = 0;
    if (!GetNumberOfConsoleInputEvents(In, &n)) ConsoleGone();
    if (n == 0) return false;
    INPUT_RECORD r;
    if (!ReadConsoleInputW(In, &r, 1, &n)) ConsoleGone();
    if (n == 1 && r.EventType == WINDOW_BUFFER_SIZE_EVENT) Lost = true;
    if (n == 1 && Decode(r)) return true;
  }
}

static bool BreakAsKey() {
  if (InterlockedCompareExchange(&BreaksPending, 0, 0) == 0) return false;
  InterlockedDecrement(&BreaksPending);
  Pending[0] = 3;
  PendingCount = 1;
  return true;
}

// Another program on the same console may change its input mode (line
// input and echo back on would show the keys): the mode is put back, what
// was typed meanwhile dropped, and the screen noted as lost.
static void TakeBack() {
  const COORD size = WindowSize();
  if (size.X != DrawnSize.X || size.Y != DrawnSize.Y) Lost = true;
  DWORD mode = 0;
  if (!GetConsoleMode(In, &mode) || mode == LockedInMode) return;
  SetLockedMode();
  FlushConsoleInputBuffer(In);
  PendingCount = 0;
  Lost = true;
}

bool ScreenLost() {
  if (In != INVALID_HANDLE_VALUE) TakeBack();
  const bool lost = Lost;
  Lost = false;
  return lost;
}

void DropTypedKeys() {
  if (In != INVALID_HANDLE_VALUE) FlushConsoleInputBuffer(In);
  Wipe(Pending, sizeof Pending);
  PendingCount = 0;
}

bool KeyWaiting() {
  TakeBack();
  if (Lost || PendingCount > 0 || BreakAsKey() || TakeKeyEvent() || Lost) return true;
  if (WaitForSingleObject(In, kKeyWaitMs) == WAIT_FAILED) ConsoleGone();
  return BreakAsKey() || TakeKeyEvent() || Lost;
}

uint8_t NextKeyCode() {
  // A break noted by OnBreak does not signal the input handle, so the wait
  // looks again after a while.
  while (PendingCount == 0 && !BreakAsKey() && !TakeKeyEvent())
    if (WaitForSingleObject(In, kKeyWaitMs) == WAIT_FAILED) ConsoleGone();
  const uint8_t value = Pending[0];
  Pending[0] = Pending[1];
  PendingCount--;
  return value;
}

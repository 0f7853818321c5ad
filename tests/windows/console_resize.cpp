// Shrinks and grows the console under a running program, as a user drags
// the console window smaller and back, and waits for the program to draw
// its screen again each time.
//   console_resize PROGRAM ARGUMENTS...
// Starts the program in this console and, once its lock screen stands,
// covers the screen with X (which the lock screen has none of), makes the
// console 12 rows, waits until the X are gone; covers it again, makes it 25
// rows again and waits until the whole lock screen stands at the top. Then
// it waits for the program and ends with its exit code; with 200 when the
// lock screen never stood, 201 when it was not drawn again after the
// shrinking, 202 after the growing.
#include <windows.h>

#include <string>

namespace {

HANDLE Out;

std::wstring Row(SHORT y) {
  wchar_t text[80];
  DWORD got = 0;
  if (!ReadConsoleOutputCharacterW(Out, text, 80, {0, y}, &got)) return L"";
  return std::wstring(text, got);
}

SHORT Rows() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  return GetConsoleScreenBufferInfo(Out, &info) ? info.dwSize.Y : 0;
}

bool Covered() {
  for (SHORT y = 0; y < Rows(); y++)
    if (Row(y).find(L'X') != std::wstring::npos) return true;
  return false;
}

bool LockScreenStands() {
  return Row(0).rfind(L"\u2554\u2550", 0) == 0 && Row(20).rfind(L"\u2551    Ole hyv\u00e4 ja anna salasana :", 0) == 0 &&
         Row(21).rfind(L"\u255a\u2550", 0) == 0;
}

// Waits for the state, at most 30 s.
template <typename State>
bool WaitFor(State state) {
  for (int i = 0; i < 300; i++) {
    if (state()) return true;
    Sleep(100);
  }
  return false;
}

void Cover() {
  DWORD done;
  FillConsoleOutputCharacterW(Out, L'X', 80 * static_cast<DWORD>(Rows()), {0, 0}, &done);
}

void Resize(SHORT rows) {
  const SMALL_RECT window = {0, 0, 79, static_cast<SHORT>(rows - 1)};
  if (rows < Rows()) {
    SetConsoleWindowInfo(Out, TRUE, &window);
    SetConsoleScreenBufferSize(Out, {80, rows});
  } else {
    SetConsoleScreenBufferSize(Out, {80, rows});
    SetConsoleWindowInfo(Out, TRUE, &window);
  }
}

}  // namespace

int main() {
  Out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, 0, nullptr);
  // The program's command line: this one's after its own name.
  wchar_t* line = GetCommandLineW();
  if (*line == L'"') {
    for (line++; *line != 0 && *line != L'"'; line++) {}
    if (*line == L'"') line++;
  } else {
    while (*line != 0 && *line != L' ') line++;
  }
  while (*line == L' ') line++;
  std::wstring command = line;
  STARTUPINFOW start = {};
  start.cb = sizeof start;
  PROCESS_INFORMATION program;
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &program))
    return 200;
  int code = 0;
  if (!WaitFor(LockScreenStands)) {
    code = 200;
  } else {
    Cover();
    Resize(12);
    if (!WaitFor([] { return !Covered(); })) {
      code = 201;
    } else {
      Cover();
      Resize(25);
      if (!WaitFor([] { return !Covered() && LockScreenStands(); })) code = 202;
    }
  }
  if (code != 0) {
    TerminateProcess(program.hProcess, 99);
    return code;
  }
  WaitForSingleObject(program.hProcess, INFINITE);
  DWORD ended = 0;
  GetExitCodeProcess(program.hProcess, &ended);
  return static_cast<int>(ended);
}

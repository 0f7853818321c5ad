// Closes the console under a running program as the system does when a
// user closes the console window (its close button, Alt+F4): a thread of
// the system's console control routine is started in the program with
// CTRL_CLOSE_EVENT.
//   console_close PROGRAM ARGUMENTS...
// Starts the program in this console and, once it has taken the console
// from line input (the lock screen or the companion's question stands),
// closes it. Then it waits for the program and ends with its exit code;
// with 200 when the program never took the console, 201 when the close
// could not be sent, 202 when the console's input mode was not given back.
#include <windows.h>

#include <cstring>

namespace {

HANDLE In;

DWORD Mode() {
  DWORD mode = 0;
  GetConsoleMode(In, &mode);
  return mode;
}

}  // namespace

int main() {
  In = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                   OPEN_EXISTING, 0, nullptr);
  const DWORD before = Mode();
  wchar_t* line = GetCommandLineW();
  if (*line == L'"') {
    for (line++; *line != 0 && *line != L'"'; line++) {}
    if (*line == L'"') line++;
  } else {
    while (*line != 0 && *line != L' ') line++;
  }
  while (*line == L' ') line++;
  STARTUPINFOW start = {};
  start.cb = sizeof start;
  PROCESS_INFORMATION program;
  if (!CreateProcessW(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &program))
    return 200;
  // Taken: line input off. A while more for the screen or the question.
  int waited = 0;
  while ((Mode() & ENABLE_LINE_INPUT) != 0 && waited < 300) {
    Sleep(100);
    waited++;
  }
  if (waited == 300) {
    TerminateProcess(program.hProcess, 99);
    return 200;
  }
  Sleep(500);
  // The routine lies at the same address in every process.
  const FARPROC found = GetProcAddress(GetModuleHandleW(L"kernelbase.dll"), "CtrlRoutine");
  LPTHREAD_START_ROUTINE routine = nullptr;
  static_assert(sizeof routine == sizeof found);
  std::memcpy(&routine, &found, sizeof routine);
  const HANDLE thread =
      routine == nullptr ? nullptr
                         : CreateRemoteThread(program.hProcess, nullptr, 0, routine,
                                              reinterpret_cast<void*>(CTRL_CLOSE_EVENT), 0, nullptr);
  if (thread == nullptr) {
    TerminateProcess(program.hProcess, 99);
    return 201;
  }
  CloseHandle(thread);
  WaitForSingleObject(program.hProcess, INFINITE);
  DWORD ended = 0;
  GetExitCodeProcess(program.hProcess, &ended);
  if (Mode() != before) return 202;
  return static_cast<int>(ended);
}

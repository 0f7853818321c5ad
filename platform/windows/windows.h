// What the Windows backend's files share among themselves.
#pragma once
#include <windows.h>

#include <cstdint>

#include "platform/paths.h"
#include "platform/shortstr.h"

// Whether the program runs under Wine, whose ntdll has wine_get_version.
bool UnderWine();
// Whether the tests run the programs under Wine as they run on Windows
// (SALPO_WINE_KOE set), where the lock would otherwise refuse.
bool WineTestRun();

// The system's error number (GetLastError) as this system's own.
int MapError(DWORD e);

// UTF-16 text into code page 437 (a character without a form becomes "?"),
// cut to 255.
void WideToCp437(const wchar_t* text, int n, Str255& out);
// UTF-16 text as the narrow system text (UTF-8), empty when it does not
// fit; and back, NUL-ended, false when it does not fit in cap.
void WideToSystem(const wchar_t* text, int n, SysPath& out);
bool SystemToWide(const SysPath& text, wchar_t* out, int cap);

// The command line after the program's name: past its closing quote, or up
// to the first blank. For the wide line and the narrow one alike.
template <typename Char>
Char* AfterProgramName(Char* s) {
  if (*s == '"') {
    for (s++; *s != 0 && *s != '"'; s++) {}
    if (*s == '"') s++;
  } else {
    while (*s != 0 && *s != ' ' && *s != '\t') s++;
  }
  return s;
}

// The next argument of a command tail at s, by the C runtime's rules, into
// arg (room for the tail's length): its length, with s moved past it; -1 at
// the end.
int NextArgument(const wchar_t*& s, wchar_t* arg);

// Shows the code page 437 bytes on the console as their glyphs, whatever the
// console's own code page (with controls, the control bytes too): 0, or the
// error number.
int WriteGlyphs(HANDLE console, const uint8_t* bytes, int n, bool controls = false);

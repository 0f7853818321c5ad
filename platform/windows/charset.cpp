// Text between Windows and code page 437. The system's own texts are UTF-16;
// narrow texts handed to these functions are UTF-8.
#include "platform/cp437.h"
#include "platform/windows/windows.h"

void WideToCp437(const wchar_t* text, int n, Str255& out) {
  StrClear(out);
  // Stops quietly at 255 bytes, the most a Str255 holds; the rest of a longer text is dropped.
  for (int i = 0; i < n && out.len < 255; i++) {
    const int b = Cp437FromUnicode(text[i]);
    StrAppend(out, b < 0 ? static_cast<uint8_t>('?') : static_cast<uint8_t>(b));
    if (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < n) i++;  // one character, two units
  }
}

bool Cp437ToWide(const Str255& text, wchar_t* out, int cap) {
  // The closing zero needs a place too: 255 bytes take a cap of 256.
  if (text.len >= cap) return false;
  for (int i = 0; i < text.len; i++) out[i] = static_cast<wchar_t>(Cp437Unicode[text.text[i]]);
  out[text.len] = 0;
  return true;
}

bool SystemToCp437(const char* text, int n, Str255& out, int most) {
  // A limit outside 1 to 255, 0 included, becomes 255, the most the length byte can tell.
  if (most < 1 || most > 255) most = 255;
  int used = 0;
  bool exact = true;
  out.len = static_cast<uint8_t>(
      Utf8ToCp437(reinterpret_cast<const uint8_t*>(text), n, out.text, most, &used, false, &exact));
  return exact;
}

bool Cp437ToSystem(const Str255& text, char* out, int cap) {
  // No code page 437 character takes more than three bytes in UTF-8.
  uint8_t utf8[255 * 3];
  const int n = Cp437ToUtf8(text.text, text.len, utf8);
  if (n >= cap) return false;
  for (int i = 0; i < n; i++) out[i] = static_cast<char>(utf8[i]);
  out[n] = 0;
  return true;
}

void WideToSystem(const wchar_t* text, int n, SysPath& out) {
  // A path too long for kSysPath fails the call and leaves out empty, not cut.
  const int k = n > 0 ? WideCharToMultiByte(CP_UTF8, 0, text, n, reinterpret_cast<char*>(out.text),
                                            kSysPath, nullptr, nullptr)
                      : 0;
  out.len = static_cast<uint16_t>(k > 0 ? k : 0);
}

bool SystemToWide(const SysPath& text, wchar_t* out, int cap) {
  // With a length given, the call writes no closing zero, so one unit is held back for it.
  const int n = text.len > 0 ? MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(text.text),
                                                   text.len, out, cap - 1)
                             : 0;
  if (text.len > 0 && n <= 0) return false;
  out[n] = 0;
  return true;
}

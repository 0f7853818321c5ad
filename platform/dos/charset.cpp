// Code page 437 is DOS's own character set: nothing is converted.
#include "platform/cp437.h"

bool SystemToCp437(const char* text, int n, Str255& out, int most) {
  if (most < 1 || most > 255) most = 255;
  StrClear(out);
  StrAppendBytes(out, reinterpret_cast<const uint8_t*>(text), n < most ? n : most);
  return true;  // every byte is a code page 437 character
}

bool Cp437ToSystem(const Str255& text, char* out, int cap) {
  if (text.len >= cap) return false;
  for (int i = 0; i < text.len; i++) out[i] = static_cast<char>(text.text[i]);
  out[text.len] = 0;
  return true;
}

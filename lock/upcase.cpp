// Upper case as the lock compares it: a-z and the three Finnish letters,
// nothing else. Other accented letters (u-umlaut 129, e-acute 130, ...) keep
// their case: code page 437 has no partner for all of them, so none is made.
#include "lock/upcase.h"

uint8_t UpCaseFi(uint8_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 32);
  if (c == 0x86) return 0x8F;  // a-ring
  if (c == 0x84) return 0x8E;  // a-umlaut
  if (c == 0x94) return 0x99;  // o-umlaut
  return c;
}

Str40 UpCaseStr(const Str255& text) {
  Str40 result;
  StrClear(result);
  for (int i = 0; i < text.len; i++) StrAppend(result, UpCaseFi(text.text[i]));
  return result;
}

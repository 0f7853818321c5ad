// Short strings: code page 437 bytes with a fixed capacity of at most 255.
// Storing more keeps the first bytes up to the capacity; appending to a full
// string changes nothing. Nothing is allocated.
#pragma once
#include <cstdint>

template <int Cap>
struct ShortStr {
  static_assert(Cap >= 1 && Cap <= 255);
  uint8_t len;
  uint8_t text[Cap];
};

using Str255 = ShortStr<255>;

template <int Cap>
inline void StrClear(ShortStr<Cap>& s) { s.len = 0; }

// Appends one byte; a full string stays as it is.
template <int Cap>
inline void StrAppend(ShortStr<Cap>& s, uint8_t c) {
  if (s.len < Cap) s.text[s.len++] = c;
}

template <int Cap>
inline void StrAppendBytes(ShortStr<Cap>& s, const uint8_t* p, int n) {
  for (int i = 0; i < n && s.len < Cap; i++) s.text[s.len++] = p[i];
}

// Appends a NUL-ended constant (code page 437 bytes).
template <int Cap>
inline void StrAppendText(ShortStr<Cap>& s, const char* t) {
  while (*t != 0 && s.len < Cap) s.text[s.len++] = static_cast<uint8_t>(*t++);
}

template <int Cap, int From>
inline void StrAppendStr(ShortStr<Cap>& s, const ShortStr<From>& t) {
  StrAppendBytes(s, t.text, t.len);
}

template <int Cap>
inline void StrAssignText(ShortStr<Cap>& s, const char* t) {
  s.len = 0;
  StrAppendText(s, t);
}

template <int A, int B>
inline bool StrEqual(const ShortStr<A>& a, const ShortStr<B>& b) {
  if (a.len != b.len) return false;
  for (int i = 0; i < a.len; i++)
    if (a.text[i] != b.text[i]) return false;
  return true;
}

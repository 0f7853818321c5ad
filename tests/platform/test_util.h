// Helpers for the platform tests: short strings from and to std::string.
#pragma once
#include <string>

#include "platform/shortstr.h"

inline Str255 S(const std::string& s) {
  Str255 r;
  StrClear(r);
  StrAppendBytes(r, reinterpret_cast<const uint8_t*>(s.data()), static_cast<int>(s.size()));
  return r;
}

template <int Cap>
inline std::string T(const ShortStr<Cap>& s) {
  return std::string(reinterpret_cast<const char*>(s.text), s.len);
}

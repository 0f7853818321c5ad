// Short strings and system names from and to std::string, for the tests of
// every backend: only the standard library and the platform's own headers,
// so that the Windows tests build with it too.
#pragma once
#include <cstdint>
#include <string>

#include "platform/paths.h"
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

// A name in the system's own bytes.
inline SysPath P(const std::string& s) {
  SysPath r;
  AssignPath(r, reinterpret_cast<const uint8_t*>(s.data()), static_cast<int>(s.size()));
  return r;
}

inline std::string T(const SysPath& s) {
  return std::string(reinterpret_cast<const char*>(s.text), s.len);
}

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

// A program's output with each line end (LF or CR LF) taken as a blank: a
// line for a person too long for 79 columns is said as several, broken at
// blanks, and so reads as one again.
inline std::string Unwrapped(const std::string& out) {
  std::string r;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    size_t stop = end > start && out[end - 1] == '\r' ? end - 1 : end;
    r += (r.empty() ? "" : " ") + out.substr(start, stop - start);
    start = end + 1;
  }
  return r;
}

// The characters of the output's longest line, UTF-8 continuation bytes
// not counted.
inline int LongestLine(const std::string& out) {
  int longest = 0, n = 0;
  for (unsigned char c : out) {
    if (c == '\n' || c == '\r') n = 0;
    else if ((c & 0xC0) != 0x80) n++;
    if (n > longest) longest = n;
  }
  return longest;
}

// The character sets a locale can name, and text between them and code
// page 437 by the project's own tables: no part of the system's conversion
// library is needed (a program linked statically may meet another C
// library's files). A character a set lacks becomes "?".
#pragma once
#include <cstdint>

enum Charset : uint8_t {
  kSetAscii,   // C, POSIX, and every set not named below: ASCII with "?" for the rest
  kSetUtf8,
  kSetLatin1,  // ISO-8859-1
  kSetLatin9,  // ISO-8859-15: Latin-1 with the euro sign and seven letters more
  kSetCp437,
  kSetCp850,
};

// The set of a locale's name (LANG=fi_FI.ISO-8859-1 gives "fi_FI.ISO-8859-1")
// as the C library resolves it: the part after "." up to "@", spelt in any
// case and with or without its "-" and "_"; a name with no set of its own
// has the set glibc gives it (fi_FI Latin-1, fi_FI@euro Latin-9, hi_IN
// UTF-8), and ASCII where that set is not known here (ru_RU, el_GR, ja_JP)
// or glibc has no such locale; "", C and POSIX are ASCII.
Charset LocaleCharset(const char* locale);

// Text in the set into code page 437, at most cap bytes; a character with
// no code page 437 form, and a malformed sequence, becomes "?" and clears
// *exact (when given). An incomplete UTF-8 sequence at the end is left
// unread when partialOk. Returns the bytes written; *used is the input taken.
int SetToCp437(Charset set, const uint8_t* in, int n, uint8_t* out, int cap, int* used,
               bool partialOk, bool* exact = nullptr);

// Code page 437 bytes in the set; out has room for 3 bytes per byte. With
// glyphs, a control byte stands for its glyph (☺, ♥, ...) and becomes it
// where the set has it, else "?". Returns the length.
int Cp437ToSet(Charset set, const uint8_t* in, int n, uint8_t* out, bool glyphs = false);

// The code point of the byte in an 8-bit set (UTF-8 is none), or -1 where
// the byte is no character of it.
int32_t SetUnicode(Charset set, uint8_t b);

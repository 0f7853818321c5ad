// The locale's character sets and code page 437: each 8-bit set's bytes
// from 128 on as Unicode code points, and the way through them. Bytes 0 to
// 127 are ASCII in every set.
#include "platform/charsets.h"

#include "platform/cp437.h"

// Code page 850, the DOS code page of Western Europe, eight to a row as on
// its chart: code page 437's letters, with accented capitals and signs in
// place of most of its box pieces and Greek letters.
static const uint16_t kCp850[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80 Ç ü é â ä à å ç
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88 ê ë è ï î ì Ä Å
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90 É æ Æ ô ö ò û ù
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 98 ÿ Ö Ü ø £ Ø × ƒ
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0 á í ó ú ñ Ñ ª º
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8 ¿ ® ¬ ½ ¼ ¡ « »
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // B0 ░ ▒ ▓ │ ┤ Á Â À
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // B8 © ╣ ║ ╗ ╝ ¢ ¥ ┐
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // C0 └ ┴ ┬ ├ ─ ┼ ã Ã
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8 ╚ ╔ ╩ ╦ ╠ ═ ╬ ¤
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // D0 ð Ð Ê Ë È ı Í Î
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // D8 Ï ┘ ┌ █ ▄ ¦ Ì ▀
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // E0 Ó ß Ô Ò õ Õ µ þ
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // E8 Þ Ú Û Ù ý Ý ¯ ´
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // F0 SHY ± ‗ ¾ ¶ § ÷ ¸
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // F8 ° ¨ · ¹ ³ ² ■ NBSP
};

// ISO-8859-1 is the first 256 code points themselves (128 to 159 the C1
// controls); ISO-8859-15 differs from it in these eight bytes.
struct Latin9Change {
  uint8_t byte;
  uint16_t point;
};
static const Latin9Change kLatin9[8] = {
    {0xA4, 0x20AC},  // € in place of ¤
    {0xA6, 0x0160},  // Š in place of ¦
    {0xA8, 0x0161},  // š in place of ¨
    {0xB4, 0x017D},  // Ž in place of ´
    {0xB8, 0x017E},  // ž in place of ¸
    {0xBC, 0x0152},  // Œ in place of ¼
    {0xBD, 0x0153},  // œ in place of ½
    {0xBE, 0x0178},  // Ÿ in place of ¾
};

int32_t SetUnicode(Charset set, uint8_t b) {
  if (b < 128) return b;
  switch (set) {
    case kSetLatin9:
      for (const Latin9Change& c : kLatin9)
        if (c.byte == b) return c.point;
      return b;
    case kSetLatin1: return b;
    case kSetCp437: return Cp437Unicode[b];
    case kSetCp850: return kCp850[b - 128];
    default: return -1;  // ASCII, and UTF-8 has no single bytes above 127
  }
}

// The byte of the 8-bit set for the code point, or -1.
static int SetByte(Charset set, uint32_t point) {
  if (point < 128) return static_cast<int>(point);
  for (int b = 128; b < 256; b++)
    if (SetUnicode(set, static_cast<uint8_t>(b)) == static_cast<int32_t>(point)) return b;
  return -1;
}

int SetToCp437(Charset set, const uint8_t* in, int n, uint8_t* out, int cap, int* used,
               bool partialOk, bool* exact) {
  if (set == kSetUtf8) return Utf8ToCp437(in, n, out, cap, used, partialOk, exact);
  int k = 0;
  for (; k < n && k < cap; k++) {
    const int32_t point = SetUnicode(set, in[k]);
    const int b = point < 0 ? -1 : Cp437FromUnicode(static_cast<uint32_t>(point));
    if (b < 0 && exact != nullptr) *exact = false;
    out[k] = b < 0 ? '?' : static_cast<uint8_t>(b);
  }
  *used = k;
  return k;
}

int Cp437ToSet(Charset set, const uint8_t* in, int n, uint8_t* out, bool glyphs) {
  if (set == kSetUtf8) return Cp437ToUtf8(in, n, out, glyphs);
  for (int i = 0; i < n; i++) {
    const int b = SetByte(set, glyphs ? Cp437Glyph(in[i]) : Cp437Unicode[in[i]]);
    out[i] = b < 0 ? '?' : static_cast<uint8_t>(b);
  }
  return n;
}

// The names each set goes by, letters and digits only, in lower case: the
// C library compares them so ("ISO-8859-1", "iso88591" and "ISO_8859-1" are
// one name).
struct SetName {
  const char* name;
  Charset set;
};
static const SetName kSetNames[] = {
    {"utf8", kSetUtf8},          {"iso88591", kSetLatin1},  {"latin1", kSetLatin1},
    {"l1", kSetLatin1},          {"iso885915", kSetLatin9}, {"latin9", kSetLatin9},
    {"ibm437", kSetCp437},       {"cp437", kSetCp437},      {"437", kSetCp437},
    {"ibm850", kSetCp850},       {"cp850", kSetCp850},      {"850", kSetCp850},
};

static bool Same(const char* a, const char* b) {
  for (; *a != 0 && *a == *b; a++, b++) {
  }
  return *a == *b;
}

Charset LocaleCharset(const char* locale) {
  const char* dot = nullptr;
  const char* at = nullptr;
  for (const char* s = locale; *s != 0; s++) {
    if (*s == '.' && dot == nullptr && at == nullptr) dot = s;
    if (*s == '@' && at == nullptr) at = s;
  }
  if (dot == nullptr) {
    if (*locale == 0 || Same(locale, "C") || Same(locale, "POSIX")) return kSetAscii;
    return at != nullptr && Same(at, "@euro") ? kSetLatin9 : kSetLatin1;
  }
  char name[16];
  int n = 0;
  for (const char* s = dot + 1; *s != 0 && *s != '@'; s++) {
    const char c = static_cast<char>(*s >= 'A' && *s <= 'Z' ? *s + 32 : *s);
    if ((c < 'a' || c > 'z') && (c < '0' || c > '9')) continue;
    if (n == 15) return kSetAscii;  // longer than any name known here
    name[n++] = c;
  }
  name[n] = 0;
  for (const SetName& s : kSetNames)
    if (Same(name, s.name)) return s.set;
  return kSetAscii;
}

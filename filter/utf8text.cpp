// UTF-8 into the code page 437 bytes that LASU's table prints. Each
// character takes the first form that applies:
//   1. a form of its own for the printer (kPrinterForms): ø as code page
//      437's φ, which LASU prints as ø, and the letters that LASU would
//      print as a blank (é, ç, ñ, ...) as their base letters;
//   2. its own byte in code page 437 (platform/cp437.h);
//   3. a look-alike (kLookAlikes, and kExtendedA for the accented letters
//      of Latin Extended-A): Ø is O, € is EUR, “ ” are ";
//   4. "?".
// The same tables in every locale: nothing here asks the system.
#include "filter/utf8text.h"

#include "platform/cp437.h"

// One code point's form, as a NUL-ended text of code page 437 bytes.
struct Form {
  uint16_t point;
  const char* text;
};

// Forms for LASU's table: it prints 237 (φ) as ø, and each of these
// letters of code page 437 as a blank.
static const Form kPrinterForms[] = {
    {0x00C7, "C"},     // Ç
    {0x00C9, "E"},     // É
    {0x00D1, "N"},     // Ñ
    {0x00DF, "ss"},    // ß
    {0x00E0, "a"},     // à
    {0x00E1, "a"},     // á
    {0x00E2, "a"},     // â
    {0x00E7, "c"},     // ç
    {0x00E8, "e"},     // è
    {0x00E9, "e"},     // é
    {0x00EA, "e"},     // ê
    {0x00EB, "e"},     // ë
    {0x00EC, "i"},     // ì
    {0x00ED, "i"},     // í
    {0x00EE, "i"},     // î
    {0x00EF, "i"},     // ï
    {0x00F1, "n"},     // ñ
    {0x00F2, "o"},     // ò
    {0x00F3, "o"},     // ó
    {0x00F4, "o"},     // ô
    {0x00F8, "\xED"},  // ø as φ, printed as ø
    {0x00F9, "u"},     // ù
    {0x00FA, "u"},     // ú
    {0x00FB, "u"},     // û
    {0x00FF, "y"},     // ÿ
    {0x0192, "f"},     // ƒ
};

// Look-alikes for what code page 437 lacks, in the order of the code
// points; "" for a character without width, which is dropped.
static const Form kLookAlikes[] = {
    {0x00A6, "|"},     // ¦ broken bar
    {0x00A8, "\""},    // ¨ diaeresis
    {0x00A9, "(C)"},   // © copyright
    {0x00AD, ""},      // soft hyphen
    {0x00AE, "(R)"},   // ® registered
    {0x00AF, "-"},     // ¯ macron
    {0x00B3, "3"},     // ³
    {0x00B4, "'"},     // ´ acute accent
    {0x00B8, ","},     // ¸ cedilla
    {0x00B9, "1"},     // ¹
    {0x00BE, "3/4"},   // ¾
    {0x00C0, "A"},     // À
    {0x00C1, "A"},     // Á
    {0x00C2, "A"},     // Â
    {0x00C3, "A"},     // Ã
    {0x00C8, "E"},     // È
    {0x00CA, "E"},     // Ê
    {0x00CB, "E"},     // Ë
    {0x00CC, "I"},     // Ì
    {0x00CD, "I"},     // Í
    {0x00CE, "I"},     // Î
    {0x00CF, "I"},     // Ï
    {0x00D0, "D"},     // Ð
    {0x00D2, "O"},     // Ò
    {0x00D3, "O"},     // Ó
    {0x00D4, "O"},     // Ô
    {0x00D5, "O"},     // Õ
    {0x00D7, "x"},     // × multiplication sign
    {0x00D8, "O"},     // Ø
    {0x00D9, "U"},     // Ù
    {0x00DA, "U"},     // Ú
    {0x00DB, "U"},     // Û
    {0x00DD, "Y"},     // Ý
    {0x00DE, "Th"},    // Þ
    {0x00E3, "a"},     // ã
    {0x00F0, "d"},     // ð
    {0x00F5, "o"},     // õ
    {0x00FD, "y"},     // ý
    {0x00FE, "th"},    // þ
    {0x0132, "IJ"},    // Ĳ
    {0x0133, "ij"},    // ĳ
    {0x0152, "OE"},    // Œ
    {0x0153, "oe"},    // œ
    {0x0218, "S"},     // Ș
    {0x0219, "s"},     // ș
    {0x021A, "T"},     // Ț
    {0x021B, "t"},     // ț
    {0x02BC, "'"},     // ʼ modifier apostrophe
    {0x02C6, "^"},     // ˆ
    {0x02DC, "~"},     // ˜
    {0x1E9E, "SS"},    // ẞ
    {0x2000, " "},     // en quad
    {0x2001, " "},     // em quad
    {0x2002, " "},     // en space
    {0x2003, " "},     // em space
    {0x2004, " "},     // three-per-em space
    {0x2005, " "},     // four-per-em space
    {0x2006, " "},     // six-per-em space
    {0x2007, " "},     // figure space
    {0x2008, " "},     // punctuation space
    {0x2009, " "},     // thin space
    {0x200A, " "},     // hair space
    {0x200B, ""},      // zero width space
    {0x200C, ""},      // zero width non-joiner
    {0x200D, ""},      // zero width joiner
    {0x2010, "-"},     // ‐ hyphen
    {0x2011, "-"},     // ‑ non-breaking hyphen
    {0x2012, "-"},     // ‒ figure dash
    {0x2013, "-"},     // – en dash
    {0x2014, "-"},     // — em dash
    {0x2015, "-"},     // ― horizontal bar
    {0x2018, "'"},     // ‘
    {0x2019, "'"},     // ’
    {0x201A, "'"},     // ‚
    {0x201B, "'"},     // ‛
    {0x201C, "\""},    // “
    {0x201D, "\""},    // ”
    {0x201E, "\""},    // „
    {0x201F, "\""},    // ‟
    {0x2020, "+"},     // † dagger
    {0x2022, "*"},     // • bullet
    {0x2024, "."},     // ․ one dot leader
    {0x2025, ".."},    // ‥ two dot leader
    {0x2026, "..."},   // … ellipsis
    {0x202F, " "},     // narrow no-break space
    {0x2030, "o/oo"},  // ‰ per mille
    {0x2032, "'"},     // ′ prime
    {0x2033, "\""},    // ″ double prime
    {0x2039, "<"},     // ‹
    {0x203A, ">"},     // ›
    {0x203C, "!!"},    // ‼
    {0x2044, "/"},     // ⁄ fraction slash
    {0x205F, " "},     // medium mathematical space
    {0x2060, ""},      // word joiner
    {0x20AC, "EUR"},   // € euro
    {0x2116, "No"},    // № numero
    {0x2122, "TM"},    // ™ trade mark
    {0x2190, "<-"},    // ← arrows
    {0x2192, "->"},    // →
    {0x2194, "<->"},   // ↔
    {0x2212, "-"},     // − minus
    {0x2215, "/"},     // ∕ division slash
    {0x2217, "*"},     // ∗ asterisk operator
    {0x2260, "/="},    // ≠
    {0xFB00, "ff"},    // ﬀ ligatures
    {0xFB01, "fi"},    // ﬁ
    {0xFB02, "fl"},    // ﬂ
    {0xFB03, "ffi"},   // ﬃ
    {0xFB04, "ffl"},   // ﬄ
    {0xFEFF, ""},      // byte order mark, zero width no-break space
};

// U+0100 to U+017F, Latin Extended-A, eight to a row: each letter as its
// base letter (Ĳ, ĳ, Œ and œ have forms of two letters in kLookAlikes).
static const char kExtendedA[128 + 1] =
    "AaAaAaCc"  // 0100 Ā ā Ă ă Ą ą Ć ć
    "CcCcCcDd"  // 0108 Ĉ ĉ Ċ ċ Č č Ď ď
    "DdEeEeEe"  // 0110 Đ đ Ē ē Ĕ ĕ Ė ė
    "EeEeGgGg"  // 0118 Ę ę Ě ě Ĝ ĝ Ğ ğ
    "GgGgHhHh"  // 0120 Ġ ġ Ģ ģ Ĥ ĥ Ħ ħ
    "IiIiIiIi"  // 0128 Ĩ ĩ Ī ī Ĭ ĭ Į į
    "IiIiJjKk"  // 0130 İ ı Ĳ ĳ Ĵ ĵ Ķ ķ
    "kLlLlLlL"  // 0138 ĸ Ĺ ĺ Ļ ļ Ľ ľ Ŀ
    "lLlNnNnN"  // 0140 ŀ Ł ł Ń ń Ņ ņ Ň
    "nnNnOoOo"  // 0148 ň ŉ Ŋ ŋ Ō ō Ŏ ŏ
    "OoOoRrRr"  // 0150 Ő ő Œ œ Ŕ ŕ Ŗ ŗ
    "RrSsSsSs"  // 0158 Ř ř Ś ś Ŝ ŝ Ş ş
    "SsTtTtTt"  // 0160 Š š Ţ ţ Ť ť Ŧ ŧ
    "UuUuUuUu"  // 0168 Ũ ũ Ū ū Ŭ ŭ Ů ů
    "UuUuWwYy"  // 0170 Ű ű Ų ų Ŵ ŵ Ŷ ŷ
    "YZzZzZzs"; // 0178 Ÿ Ź ź Ż ż Ž ž ſ

// The letters of Latin-1 and Latin-9 that a base letter and a combining
// mark make: 0300 grave, 0301 acute, 0302 circumflex, 0303 tilde, 0308
// diaeresis, 030A ring, 030C caron, 0327 cedilla.
struct Composed {
  uint8_t base;
  uint16_t mark;
  uint16_t letter;
};
static const Composed kComposed[] = {
    {'A', 0x0300, 0x00C0}, {'A', 0x0301, 0x00C1}, {'A', 0x0302, 0x00C2},  // À Á Â
    {'A', 0x0303, 0x00C3}, {'A', 0x0308, 0x00C4}, {'A', 0x030A, 0x00C5},  // Ã Ä Å
    {'C', 0x0327, 0x00C7},                                                // Ç
    {'E', 0x0300, 0x00C8}, {'E', 0x0301, 0x00C9}, {'E', 0x0302, 0x00CA},  // È É Ê
    {'E', 0x0308, 0x00CB},                                                // Ë
    {'I', 0x0300, 0x00CC}, {'I', 0x0301, 0x00CD}, {'I', 0x0302, 0x00CE},  // Ì Í Î
    {'I', 0x0308, 0x00CF},                                                // Ï
    {'N', 0x0303, 0x00D1},                                                // Ñ
    {'O', 0x0300, 0x00D2}, {'O', 0x0301, 0x00D3}, {'O', 0x0302, 0x00D4},  // Ò Ó Ô
    {'O', 0x0303, 0x00D5}, {'O', 0x0308, 0x00D6},                         // Õ Ö
    {'U', 0x0300, 0x00D9}, {'U', 0x0301, 0x00DA}, {'U', 0x0302, 0x00DB},  // Ù Ú Û
    {'U', 0x0308, 0x00DC},                                                // Ü
    {'Y', 0x0301, 0x00DD}, {'Y', 0x0308, 0x0178},                         // Ý Ÿ
    {'S', 0x030C, 0x0160}, {'Z', 0x030C, 0x017D},                         // Š Ž
    {'a', 0x0300, 0x00E0}, {'a', 0x0301, 0x00E1}, {'a', 0x0302, 0x00E2},  // à á â
    {'a', 0x0303, 0x00E3}, {'a', 0x0308, 0x00E4}, {'a', 0x030A, 0x00E5},  // ã ä å
    {'c', 0x0327, 0x00E7},                                                // ç
    {'e', 0x0300, 0x00E8}, {'e', 0x0301, 0x00E9}, {'e', 0x0302, 0x00EA},  // è é ê
    {'e', 0x0308, 0x00EB},                                                // ë
    {'i', 0x0300, 0x00EC}, {'i', 0x0301, 0x00ED}, {'i', 0x0302, 0x00EE},  // ì í î
    {'i', 0x0308, 0x00EF},                                                // ï
    {'n', 0x0303, 0x00F1},                                                // ñ
    {'o', 0x0300, 0x00F2}, {'o', 0x0301, 0x00F3}, {'o', 0x0302, 0x00F4},  // ò ó ô
    {'o', 0x0303, 0x00F5}, {'o', 0x0308, 0x00F6},                         // õ ö
    {'u', 0x0300, 0x00F9}, {'u', 0x0301, 0x00FA}, {'u', 0x0302, 0x00FB},  // ù ú û
    {'u', 0x0308, 0x00FC},                                                // ü
    {'y', 0x0301, 0x00FD}, {'y', 0x0308, 0x00FF},                         // ý ÿ
    {'s', 0x030C, 0x0161}, {'z', 0x030C, 0x017E},                         // š ž
};

// The forms of U+0080 to U+25FF (the letters, the punctuation, the signs
// and the box pieces), worked out once: a length and up to three bytes.
constexpr uint32_t kCachedEnd = 0x2600;
struct CachedForm {
  uint8_t len;
  uint8_t bytes[3];
};
static CachedForm Cached[kCachedEnd - 0x80];

// The form of the point in the table, or none. Looked up once for each
// point below kCachedEnd, so a plain walk is enough.
static const Form* FindForm(const Form* forms, int n, uint32_t point) {
  for (int i = 0; i < n; i++)
    if (forms[i].point == point) return &forms[i];
  return nullptr;
}

static int PutText(const char* text, uint8_t* out) {
  int n = 0;
  for (; text[n] != 0; n++) out[n] = static_cast<uint8_t>(text[n]);
  return n;
}

// The form by the rules at the top, without the cache.
static int WorkOutForm(uint32_t point, uint8_t* out) {
  constexpr int kPrinterCount = sizeof kPrinterForms / sizeof kPrinterForms[0];
  constexpr int kLookCount = sizeof kLookAlikes / sizeof kLookAlikes[0];
  if (point < 0x80) {
    out[0] = static_cast<uint8_t>(point);
    return 1;
  }
  if (const Form* f = FindForm(kPrinterForms, kPrinterCount, point)) return PutText(f->text, out);
  const int b = Cp437FromUnicode(point);
  if (b >= 0) {
    out[0] = static_cast<uint8_t>(b);
    return 1;
  }
  if (const Form* f = FindForm(kLookAlikes, kLookCount, point)) return PutText(f->text, out);
  if (point >= 0x100 && point < 0x180) {
    out[0] = static_cast<uint8_t>(kExtendedA[point - 0x100]);
    return 1;
  }
  out[0] = '?';
  return 1;
}

void InitUtf8Text() {
  for (uint32_t p = 0x80; p < kCachedEnd; p++) {
    uint8_t form[4];
    const int n = WorkOutForm(p, form);
    CachedForm& c = Cached[p - 0x80];
    // Every form below kCachedEnd has at most three bytes.
    c.len = static_cast<uint8_t>(n);
    for (int i = 0; i < n && i < 3; i++) c.bytes[i] = form[i];
  }
}

// What the code point prints as, in code page 437 bytes into out (room for
// 4): its length (0 for a character with no width, dropped).
static int PrinterForm(uint32_t point, uint8_t* out) {
  if (point < 0x80 || point >= kCachedEnd) return WorkOutForm(point, out);
  const CachedForm& c = Cached[point - 0x80];
  out[0] = c.bytes[0];
  out[1] = c.bytes[1];
  out[2] = c.bytes[2];
  return c.len;
}

void StartUtf8Text(Utf8Text& st) {
  st.partLen = 0;
  st.lineOpen = false;
  st.letterLast = false;
  st.bad = false;
  st.utf16 = false;
  st.crs = 0;
  st.line = 1;
}

static bool IsAsciiLetter(uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

// Combining marks: they belong to the character before them.
static bool IsMark(uint32_t p) {
  return (p >= 0x0300 && p < 0x0370) || (p >= 0x1AB0 && p < 0x1B00) ||
         (p >= 0x1DC0 && p < 0x1E00) || (p >= 0x20D0 && p < 0x2100) ||
         (p >= 0xFE20 && p < 0xFE30);
}

// The bytes a sequence with this first byte has, or 0 for a byte that
// starts none (a continuation byte, C0, C1, F5 and up).
static int SequenceLength(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xC2) return 0;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return lead < 0xF5 ? 4 : 0;
}

// The code point of a whole sequence of len bytes, or -1 when it is
// malformed: a byte that does not continue it, an overlong form, a
// surrogate or a point beyond U+10FFFF.
static inline int32_t Decode(const uint8_t* s, int len) {
  static const uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  uint32_t p = s[0] & (0x7Fu >> len);
  for (int k = 1; k < len; k++) {
    if ((s[k] & 0xC0) != 0x80) return -1;
    p = (p << 6) | (s[k] & 0x3Fu);
  }
  if (p < kLeast[len] || p > 0x10FFFF || (p >= 0xD800 && p < 0xE000)) return -1;
  return static_cast<int32_t>(p);
}

// Puts out one decoded character above ASCII; o at the end of the output.
static inline uint8_t* PutPoint(uint32_t p, uint8_t* out, uint8_t* o, bool& letterLast, int& crs) {
  if (IsMark(p)) {
    // A mark joins the letter before it where the two have one form, and
    // is dropped otherwise: the letter alone is its nearest look-alike.
    if (!letterLast || o == out) return o;
    for (const Composed& c : kComposed)
      if (c.base == o[-1] && c.mark == p) {
        letterLast = false;
        return o - 1 + PrinterForm(c.letter, o - 1);
      }
    return o;
  }
  if (crs > 0) *o++ = '\r';
  crs = 0;
  letterLast = false;
  return o + PrinterForm(p, o);
}

// Eight bytes as one word, the first byte in its lowest bits.
static inline uint64_t Word8(const uint8_t* at) {
  uint64_t w;
  __builtin_memcpy(&w, at, 8);
  if constexpr (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__) w = __builtin_bswap64(w);
  return w;
}

// The top bit of each of the eight bytes that is below 0x20 or above 0x7F,
// exact up to the first such byte: 0 when all eight are plain ASCII.
static inline uint64_t NotPlain(uint64_t w) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  return (w | (w - kOnes * 0x20)) & kHigh;
}

// How many bytes come before the first flagged one of a non-zero mask.
static inline int BeforeFlag(uint64_t mask) { return __builtin_ctzll(mask) / 8; }

bool Utf8Valid(Utf8Text& st, const uint8_t* in, int n) {
  int i = 0;
  if (st.bad) return false;
  if (st.partLen > 0) {
    const int len = SequenceLength(st.part[0]);
    while (st.partLen < len && i < n) st.part[st.partLen++] = in[i++];
    if (st.partLen < len) return true;
    st.partLen = 0;
    if (Decode(st.part, len) < 0) return !(st.bad = true);
  }
  while (i < n) {
    // ASCII eight bytes at a time, then a character above it: most often
    // one of two bytes, a Latin letter.
    while (i + 8 <= n) {
      const uint64_t high = Word8(in + i) & 0x8080808080808080ull;
      if (high != 0) {
        i += BeforeFlag(high);
        break;
      }
      i += 8;
    }
    while (i < n && in[i] < 0x80) i++;
    if (i == n) break;
    if (in[i] >= 0xC2 && in[i] < 0xE0 && i + 1 < n && (in[i + 1] & 0xC0) == 0x80) {
      i += 2;
      continue;
    }
    const int len = SequenceLength(in[i]);
    if (len == 0) return !(st.bad = true);
    if (i + len > n) {
      while (i < n) st.part[st.partLen++] = in[i++];
      break;
    }
    if (Decode(in + i, len) < 0) return !(st.bad = true);
    i += len;
  }
  return true;
}

int Utf8ToLasu(Utf8Text& st, const uint8_t* in, int n, uint8_t* out, int have) {
  // The state in locals, which the compiler keeps in registers: the stores
  // into out could otherwise be stores into st.
  uint8_t* o = out + have;
  int i = 0;
  if (st.bad) return -1;
  bool lineOpen = st.lineOpen, letterLast = st.letterLast;
  int crs = st.crs;
  int64_t line = st.line;
  // The state back in st, with the result.
  auto done = [&](int result) {
    st.lineOpen = lineOpen;
    st.letterLast = letterLast;
    st.crs = crs;
    st.line = line;
    return result;
  };
  if (line == 1 && !lineOpen && st.partLen == 0 && n > 0 && (in[0] == 0xFF || in[0] == 0xFE)) {
    // The byte order mark of UTF-16 (FF FE or FE FF) is no UTF-8.
    st.utf16 = n > 1 && (in[1] ^ in[0]) == 1;
    st.bad = true;
    return done(-1);
  }
  // A character cut by the end of the last piece, made whole first.
  if (st.partLen > 0) {
    const int len = SequenceLength(st.part[0]);
    while (st.partLen < len && i < n) st.part[st.partLen++] = in[i++];
    if (st.partLen < len) return done(static_cast<int>(o - out));
    const int32_t p = Decode(st.part, len);
    st.partLen = 0;
    if (p < 0) {
      st.bad = true;
      return done(-1);
    }
    lineOpen = true;
    o = PutPoint(static_cast<uint32_t>(p), out, o, letterLast, crs);
  }
  while (i < n) {
    const uint8_t b = in[i];
    if (b >= 0x20 && b < 0x80) {
      // A run of plain ASCII, the bulk of a text: itself, eight bytes at a
      // time where it can.
      if (crs > 0) *o++ = '\r';
      crs = 0;
      int j = i;
      // Eight bytes copied whole, and as many of them kept as are plain:
      // one test for a short run as for a long one (out has the room).
      while (j + 8 <= n) {
        __builtin_memcpy(o, in + j, 8);
        const uint64_t stop = NotPlain(Word8(in + j));
        if (stop != 0) {
          const int k = BeforeFlag(stop);
          o += k;
          j += k;
          break;
        }
        o += 8;
        j += 8;
      }
      while (j < n && static_cast<uint8_t>(in[j] - 0x20) < 0x60) *o++ = in[j++];
      lineOpen = true;
      letterLast = IsAsciiLetter(in[j - 1]);
      i = j;
      continue;
    }
    if (b < 0x80) {
      i++;
      letterLast = false;
      if (b == '\n') {
        // One CR before it, for a line that had none and for one that had
        // several alike.
        *o++ = '\r';
        *o++ = '\n';
        crs = 0;
        lineOpen = false;
        line++;
        continue;
      }
      lineOpen = true;
      // A run of CRs is held back, to go out as one: the printer returns
      // to the line's start once however many it gets.
      if (b == '\r') {
        crs = 1;
        continue;
      }
      if (b == 26) continue;  // LASU's input would end at it
      if (crs > 0) *o++ = '\r';
      crs = 0;
      *o++ = b;
      continue;
    }
    if (b >= 0xC2 && b < 0xCC && i + 1 < n && (in[i + 1] & 0xC0) == 0x80) {
      // U+0080 to U+02FF, two bytes and never a mark: the Latin letters
      // straight from the cache.
      const CachedForm& c = Cached[((b & 0x1Fu) << 6 | (in[i + 1] & 0x3Fu)) - 0x80];
      if (crs > 0) *o++ = '\r';
      crs = 0;
      o[0] = c.bytes[0];
      o[1] = c.bytes[1];
      o[2] = c.bytes[2];
      o += c.len;
      lineOpen = true;
      letterLast = false;
      i += 2;
      continue;
    }
    const int len = SequenceLength(b);
    if (len == 0) {
      st.bad = true;
      return done(-1);
    }
    if (i + len > n) {
      // The rest of the character comes with the next piece.
      while (i < n) st.part[st.partLen++] = in[i++];
      break;
    }
    const int32_t p = Decode(in + i, len);
    if (p < 0) {
      st.bad = true;
      return done(-1);
    }
    i += len;
    lineOpen = true;
    o = PutPoint(static_cast<uint32_t>(p), out, o, letterLast, crs);
  }
  return done(static_cast<int>(o - out));
}

int EndUtf8Text(Utf8Text& st, uint8_t* out, int have, bool lastInput) {
  if (st.bad || st.partLen > 0) {
    st.bad = true;
    return -1;
  }
  int n = have;
  if (st.lineOpen) {
    out[n++] = '\r';
    if (!lastInput) out[n++] = '\n';
  }
  st.lineOpen = false;
  st.letterLast = false;
  st.crs = 0;
  return n;
}

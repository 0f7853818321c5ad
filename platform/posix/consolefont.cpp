// The console fonts: PSF1 files, gzip-compressed, 256 or 512 glyphs of 8 x
// 16 followed by a table of the Unicode characters each glyph shows. The
// table is what finds code page 437's glyphs, whatever order the font keeps
// them in. The files are inflated here, with buffers of fixed size.
#include "platform/posix/consolefont.h"

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/cp437.h"

// In order of preference: Uni2 has every glyph of the lock screen and lacks
// five shades and half blocks, which Lat15 has.
static const char* const kFonts[] = {
    "/usr/share/consolefonts/Uni2-VGA16.psf.gz",
    "/usr/share/consolefonts/Lat15-VGA16.psf.gz",
};

static uint8_t Packed[64 * 1024];  // a file as read
static uint8_t Font[64 * 1024];    // the font inflated

// Deflate's stream (RFC 1951), read a bit at a time from the lowest.
struct Stream {
  const uint8_t* in;
  int n, at;
  uint32_t bits;  // read and not yet taken
  int count;      // how many of them
  int out;        // bytes written to Font
  bool bad;       // cut short or malformed
};

static int Bits(Stream& s, int need) {
  uint32_t v = s.bits;
  while (s.count < need) {
    if (s.at >= s.n) {
      s.bad = true;
      return 0;
    }
    v |= static_cast<uint32_t>(s.in[s.at++]) << s.count;
    s.count += 8;
  }
  s.bits = v >> need;
  s.count -= need;
  return static_cast<int>(v & ((1u << need) - 1));
}

// A canonical Huffman code: how many codes of each length, and the symbols
// in the order of their codes.
struct Huffman {
  int16_t count[16];
  int16_t symbol[288];
};

// False when the lengths over-subscribe the code.
static bool Build(Huffman& h, const uint8_t* lengths, int n) {
  memset(h.count, 0, sizeof h.count);
  for (int i = 0; i < n; i++) h.count[lengths[i]]++;
  int left = 1;
  for (int len = 1; len < 16; len++) {
    left = left * 2 - h.count[len];
    if (left < 0) return false;
  }
  int16_t offset[16] = {};
  for (int len = 1; len < 15; len++) offset[len + 1] = static_cast<int16_t>(offset[len] + h.count[len]);
  for (int i = 0; i < n; i++)
    if (lengths[i] != 0) h.symbol[offset[lengths[i]]++] = static_cast<int16_t>(i);
  return true;
}

static int Decode(Stream& s, const Huffman& h) {
  int code = 0, first = 0, index = 0;
  for (int len = 1; len < 16; len++) {
    code |= Bits(s, 1);
    const int count = h.count[len];
    if (code - count < first) return h.symbol[index + code - first];
    index += count;
    first = (first + count) << 1;
    code <<= 1;
  }
  s.bad = true;
  return -1;
}

static const int16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10,  11,  13,
                                        15, 17, 19, 23, 27, 31, 35, 43,  51,  59,
                                        67, 83, 99, 115, 131, 163, 195, 227, 258};
static const uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                         2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
static const int16_t kDistanceBase[30] = {1,    2,    3,    4,    5,    7,     9,     13,
                                          17,   25,   33,   49,   65,   97,    129,   193,
                                          257,  385,  513,  769,  1025, 1537,  2049,  3073,
                                          4097, 6145, 8193, 12289, 16385, 24577};
static const uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                           6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// One block's symbols, up to its end.
static bool Codes(Stream& s, const Huffman& lengths, const Huffman& distances) {
  for (;;) {
    const int symbol = Decode(s, lengths);
    if (s.bad) return false;
    if (symbol < 256) {
      if (s.out >= static_cast<int>(sizeof Font)) return false;
      Font[s.out++] = static_cast<uint8_t>(symbol);
      continue;
    }
    if (symbol == 256) return true;
    if (symbol - 257 >= 29) return false;
    const int len = kLengthBase[symbol - 257] + Bits(s, kLengthExtra[symbol - 257]);
    const int d = Decode(s, distances);
    if (s.bad || d >= 30) return false;
    const int back = kDistanceBase[d] + Bits(s, kDistanceExtra[d]);
    if (s.bad || back > s.out || s.out + len > static_cast<int>(sizeof Font)) return false;
    for (int i = 0; i < len; i++, s.out++) Font[s.out] = Font[s.out - back];
  }
}

static bool Stored(Stream& s) {
  s.bits = 0;
  s.count = 0;
  if (s.at + 4 > s.n) return false;
  const int len = s.in[s.at] | s.in[s.at + 1] << 8;
  const int check = s.in[s.at + 2] | s.in[s.at + 3] << 8;
  s.at += 4;
  if ((len ^ 0xFFFF) != check || s.at + len > s.n || s.out + len > static_cast<int>(sizeof Font))
    return false;
  memcpy(Font + s.out, s.in + s.at, static_cast<size_t>(len));
  s.at += len;
  s.out += len;
  return true;
}

static bool Fixed(Stream& s) {
  uint8_t lengths[288 + 30];
  memset(lengths, 8, 144);
  memset(lengths + 144, 9, 112);
  memset(lengths + 256, 7, 24);
  memset(lengths + 280, 8, 8);
  memset(lengths + 288, 5, 30);
  Huffman length, distance;
  Build(length, lengths, 288);
  Build(distance, lengths + 288, 30);
  return Codes(s, length, distance);
}

static bool Dynamic(Stream& s) {
  static const uint8_t kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  const int nlen = Bits(s, 5) + 257, ndist = Bits(s, 5) + 1, ncode = Bits(s, 4) + 4;
  if (nlen > 286 || ndist > 30) return false;
  uint8_t lengths[286 + 30] = {};
  for (int i = 0; i < ncode; i++) lengths[kOrder[i]] = static_cast<uint8_t>(Bits(s, 3));
  Huffman code, length, distance;
  if (!Build(code, lengths, 19)) return false;
  for (int i = 0; i < nlen + ndist;) {
    int symbol = Decode(s, code);
    if (s.bad) return false;
    if (symbol < 16) {
      lengths[i++] = static_cast<uint8_t>(symbol);
      continue;
    }
    uint8_t value = 0;
    int repeat;
    if (symbol == 16) {
      if (i == 0) return false;
      value = lengths[i - 1];
      repeat = 3 + Bits(s, 2);
    } else if (symbol == 17) {
      repeat = 3 + Bits(s, 3);
    } else {
      repeat = 11 + Bits(s, 7);
    }
    if (i + repeat > nlen + ndist) return false;
    while (repeat-- > 0) lengths[i++] = value;
  }
  if (lengths[256] == 0) return false;
  return Build(length, lengths, nlen) && Build(distance, lengths + nlen, ndist) &&
         Codes(s, length, distance);
}

// A gzip member (RFC 1952) into Font: its length, or -1.
static int Inflate(const uint8_t* in, int n) {
  if (n < 18 || in[0] != 0x1F || in[1] != 0x8B || in[2] != 8) return -1;
  const uint8_t flags = in[3];
  int at = 10;
  if (flags & 4) at += 2 + (in[at] | in[at + 1] << 8);  // extra field
  static const int kNamed[] = {8, 16};  // a name, a comment: each ended by a 0
  for (int mask : kNamed)
    if (flags & mask) {
      while (at < n && in[at] != 0) at++;
      at++;
    }
  if (flags & 2) at += 2;  // the header's check
  if (at >= n) return -1;
  Stream s = {in, n, at, 0, 0, 0, false};
  for (;;) {
    const int last = Bits(s, 1), type = Bits(s, 2);
    const bool ok = type == 0 ? Stored(s) : type == 1 ? Fixed(s) : type == 2 && Dynamic(s);
    if (!ok || s.bad) return -1;
    if (last) return s.out;
  }
}

static int ReadFile(const char* name) {
  const int fd = open(name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st;
  int n = 0;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    for (;;) {
      const ssize_t r = read(fd, Packed + n, sizeof Packed - static_cast<size_t>(n));
      if (r <= 0) break;
      n += static_cast<int>(r);
    }
  }
  close(fd);
  return n;
}

static uint16_t Little(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The glyphs of one PSF1 font that glyphs still lacks (have[b] false).
static bool TakeFont(int n, uint8_t glyphs[256][kGlyphRows], bool have[256]) {
  if (n < 4 || Font[0] != 0x36 || Font[1] != 0x04 || Font[3] != kGlyphRows) return false;
  const int mode = Font[2];
  const int count = (mode & 1) != 0 ? 512 : 256;
  int at = 4 + count * kGlyphRows;
  if ((mode & 6) == 0 || at > n) return false;  // no Unicode table: the order is unknown
  for (int glyph = 0; glyph < count && at + 2 <= n; glyph++) {
    bool sequence = false;  // FFFE starts sequences of several characters: not single glyphs
    for (; at + 2 <= n; at += 2) {
      const uint16_t u = Little(Font + at);
      if (u == 0xFFFF) break;
      if (u == 0xFFFE) sequence = true;
      if (sequence) continue;
      for (int b = 1; b < 256; b++)
        if (!have[b] && Cp437Glyph(static_cast<uint8_t>(b)) == u) {
          memcpy(glyphs[b], Font + 4 + glyph * kGlyphRows, kGlyphRows);
          have[b] = true;
        }
    }
    at += 2;
  }
  return true;
}

bool ReadConsoleFont(uint8_t glyphs[256][kGlyphRows]) {
  memset(glyphs, 0, 256 * kGlyphRows);
  bool have[256] = {};
  have[0] = have[' '] = true;  // blanks
  bool any = false;
  for (const char* name : kFonts) {
    const int n = ReadFile(name);
    if (n > 0 && TakeFont(Inflate(Packed, n), glyphs, have)) any = true;
  }
  return any;
}

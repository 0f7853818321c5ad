// The console font: a PSF1 file, gzip-compressed, 256 glyphs of 8 x 16
// (or 512) followed by a table of the Unicode characters each glyph shows.
// The table is what finds code page 437's glyphs, whatever order the font
// keeps them in. zlib inflates the file into a buffer of fixed size.
#include "platform/posix/consolefont.h"

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "platform/cp437.h"

// console-data's font of the PC's own 256 glyphs, in code page 437's order,
// the double lines of the lock screen's frame distinct from the single.
static const char kFont[] = "/usr/share/consolefonts/default8x16.psf.gz";

static uint8_t Font[64 * 1024];  // the font inflated

// The file inflated into Font: its length, or -1. Only a regular file is
// read, so that a FIFO or a device put in its place cannot hold the lock.
static int ReadFont(const char* name) {
  const int fd = open(name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  gzFile gz = gzdopen(fd, "rb");  // closes fd with it
  if (gz == nullptr) {
    close(fd);
    return -1;
  }
  int n = 0;
  for (;;) {
    const int r = gzread(gz, Font + n, static_cast<unsigned>(sizeof Font) - static_cast<unsigned>(n));
    if (r <= 0) break;
    n += r;
    if (n == static_cast<int>(sizeof Font)) break;
  }
  int error = Z_OK;
  gzerror(gz, &error);
  gzclose(gz);
  return error == Z_OK ? n : -1;  // a file cut short or damaged is no font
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
  return TakeFont(ReadFont(kFont), glyphs, have);
}

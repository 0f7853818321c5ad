// Text streams: the buffering and the number forms; the system below is
// reached only through SysWrite and SysRead.
#include "platform/textstream.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/system.h"

static void Open(TextStream& f, int handle) {
  f.handle = handle;
  f.count = 0;
  f.pos = 0;
  f.ended = false;
  f.kind = 0;
  f.result = SysHandleKind(handle, &f.kind);
}

void OpenStdOutput(TextStream& f) { Open(f, 1); }
void OpenStdInput(TextStream& f) { Open(f, 0); }

// Hands the buffer to the system. On failure the rest is dropped and the
// error kept.
static void HandOff(TextStream& f) {
  if (f.count == 0) return;
  const int err = SysWrite(f.handle, f.kind, f.buf, f.count);
  f.count = 0;
  if (err != 0) f.result = err;
}

void PutByte(TextStream& f, uint8_t c) {
  if (f.result != 0) return;
  f.buf[f.count++] = c;
  if (f.count == kStreamBuffer) HandOff(f);
}

void PutBytes(TextStream& f, const uint8_t* bytes, int n) {
  for (int i = 0; i < n && f.result == 0; i++) PutByte(f, bytes[i]);
}

void PutText(TextStream& f, const char* text) {
  while (*text != 0 && f.result == 0) PutByte(f, static_cast<uint8_t>(*text++));
}

static void PutPadded(TextStream& f, const char* digits, int n, int width) {
  for (int i = n; i < width; i++) PutByte(f, ' ');
  PutBytes(f, reinterpret_cast<const uint8_t*>(digits), n);
}

void PutInt(TextStream& f, int64_t value, int width) {
  char digits[24];
  int n = 0;
  // Digits are formed from the magnitude as unsigned, so the most negative
  // value has one too.
  uint64_t m = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  char rev[24];
  int r = 0;
  do {
    rev[r++] = static_cast<char>('0' + m % 10);
    m /= 10;
  } while (m != 0);
  if (value < 0) digits[n++] = '-';
  while (r > 0) digits[n++] = rev[--r];
  PutPadded(f, digits, n, width);
}

int FormatFixed1(double value, char* out) {
  int n = 0;
  if (std::isnan(value)) {
    for (const char* s = "NaN"; *s != 0; s++) out[n++] = *s;
    return n;
  }
  if (value < 0) out[n++] = '-';
  if (std::isinf(value)) {
    for (const char* s = "Inf"; *s != 0; s++) out[n++] = *s;
    return n;
  }
  if (value == 0) {  // negative zero too: it is not below 0, so never "-0.0"
    out[n++] = '0';
    out[n++] = '.';
    out[n++] = '0';
    return n;
  }
  // Twelve significant digits m and the decimal exponent e of the first one.
  char sci[32];
  std::snprintf(sci, sizeof sci, "%.11e", std::fabs(value));
  uint64_t m = 0;
  for (const char* s = sci; *s != 'e'; s++)
    if (*s != '.') m = m * 10 + static_cast<uint64_t>(*s - '0');
  const int e = std::atoi(sci + 14);
  // Tenths of the value, rounded half up on the twelve digits.
  uint64_t tenths;
  if (e - 10 >= 0) {
    if (e > 16) {  // beyond 64 bits of tenths: far from any percentage
      return n + std::snprintf(out + n, 400, "%.1f", std::fabs(value));
    }
    tenths = m;
    for (int i = 0; i < e - 10; i++) tenths *= 10;
  } else if (10 - e > 12) {
    tenths = 0;  // below 0.05 even with every digit nine
  } else {
    uint64_t p = 1;
    for (int i = 0; i < 10 - e; i++) p *= 10;
    tenths = (m + p / 2) / p;
  }
  char rev[24];
  int r = 0;
  rev[r++] = static_cast<char>('0' + tenths % 10);
  rev[r++] = '.';
  uint64_t whole = tenths / 10;
  do {
    rev[r++] = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  while (r > 0) out[n++] = rev[--r];
  return n;
}

void PutFixed1(TextStream& f, double value, int width) {
  char text[400];
  const int n = FormatFixed1(value, text);
  PutPadded(f, text, n, width);
}

void EndWrite(TextStream& f) {
  if ((f.kind & kHandleDevice) != 0 && f.result == 0) HandOff(f);
}

void EndLine(TextStream& f) {
  PutByte(f, 13);
  PutByte(f, 10);
  EndWrite(f);
}

void FlushStream(TextStream& f) {
  if (f.result == 0) HandOff(f);
}

void CloseStream(TextStream& f) { FlushStream(f); }

int IoResult(TextStream& f) {
  const int r = f.result;
  f.result = 0;
  return r;
}

bool AtEnd(TextStream& f) {
  if (f.pos == f.count) {
    if (f.ended) return true;
    int got = 0;
    const int err = SysRead(f.handle, f.kind, f.buf, kStreamBuffer, &got);
    f.pos = 0;
    f.count = err == 0 ? static_cast<uint8_t>(got) : 0;
    if (f.count == 0) {
      f.ended = true;
      return true;
    }
  }
  return f.buf[f.pos] == 26;
}

uint8_t GetByte(TextStream& f) {
  if (AtEnd(f)) return 26;
  return f.buf[f.pos++];
}

void WriteMessage(int handle, const char* text, const uint8_t* more, int moreLength) {
  // One request for the whole line, so that lines from two programs never mix.
  uint8_t line[512];
  int n = 0;
  for (; *text != 0 && n < 510; text++) line[n++] = static_cast<uint8_t>(*text);
  for (int i = 0; i < moreLength && n < 510; i++) line[n++] = more[i];
  line[n++] = 13;
  line[n++] = 10;
  uint8_t kind = 0;
  if (SysHandleKind(handle, &kind) == 0) SysWrite(handle, kind, line, n);
}

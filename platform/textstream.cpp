// Text streams: the buffering, and the numbers written in their forms
// (platform/numbers.h); the system below is reached only through SysWrite
// and SysRead.
#include "platform/textstream.h"

#include <cstring>

#include "platform/backend.h"
#include "platform/cp437.h"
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

// As PutByte for each byte, a buffer's room at a time.
void PutBytes(TextStream& f, const uint8_t* bytes, int n) {
  while (n > 0 && f.result == 0) {
    const int room = kStreamBuffer - f.count;
    const int k = n < room ? n : room;
    memcpy(f.buf + f.count, bytes, static_cast<size_t>(k));
    f.count = static_cast<uint8_t>(f.count + k);
    bytes += k;
    n -= k;
    if (f.count == kStreamBuffer) HandOff(f);
  }
}

void PutText(TextStream& f, const char* text) {
  int n = 0;
  while (text[n] != 0) n++;
  PutBytes(f, reinterpret_cast<const uint8_t*>(text), n);
}

void PutShown(TextStream& f, const uint8_t* bytes, int n) {
  if ((f.kind & kHandleTerminal) == 0) {
    PutBytes(f, bytes, n);
    return;
  }
  // The bytes in runs of one kind: other bytes into the buffer, a run of
  // control bytes in a request of its own, after what the buffer holds,
  // marked to be shown as glyphs.
  for (int i = 0, j; i < n && f.result == 0; i = j) {
    const bool control = Cp437IsControl(bytes[i]);
    for (j = i + 1; j < n && Cp437IsControl(bytes[j]) == control;) j++;
    if (!control) {
      PutBytes(f, bytes + i, j - i);
      continue;
    }
    HandOff(f);
    if (f.result == 0) {
      const int err = SysWrite(f.handle, static_cast<uint8_t>(f.kind | kWriteGlyphs), bytes + i, j - i);
      if (err != 0) f.result = err;
    }
  }
}

static void PutPadded(TextStream& f, const char* digits, int n, int width) {
  for (int i = n; i < width; i++) PutByte(f, ' ');
  PutBytes(f, reinterpret_cast<const uint8_t*>(digits), n);
}

void PutInt(TextStream& f, int64_t value, int width) {
  char digits[24];
  int n = 0;
  if (value < 0) digits[n++] = '-';
  // Digits are formed from the magnitude as unsigned, so the most negative
  // value has one too.
  const uint64_t m = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  n += FormatWhole(m, digits + n);
  PutPadded(f, digits, n, width);
}

void PutFixed1(TextStream& f, DoubleBits value, int width) {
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
    // A handle that could not be opened is never read.
    if (f.ended || f.result != 0) return true;
    int got = 0;
    const int err = SysRead(f.handle, f.kind, f.buf, kStreamBuffer, &got);
    f.pos = 0;
    f.count = err == 0 ? static_cast<uint8_t>(got) : 0;
    if (err != 0) f.result = err;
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

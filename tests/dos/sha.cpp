// SHA: the tests' view of the DOS backend's hashing. "SHA" writes the
// SHA-256 of standard input in hexadecimal; "SHA P PASSWORD SALTHEX ROUNDS"
// writes PBKDF2-HMAC-SHA256 of the password with the salt; "SHA T PASSWORD
// SALTHEX ROUNDS" does the same 10 times and writes the BIOS ticks taken
// (18.2 a second) instead, for timing one check. "SHA D" reads pairs of
// whole numbers (decimal, up to 2^64 - 1) from standard input and writes the
// quotient and the remainder of each in hexadecimal, for the 64-bit
// division of platform/dos/runtime.cpp; "SHA S" reads pairs of a number and
// a count (0 to 63) and writes the number shifted left and right by it, for
// its 64-bit shifts.
#include <cstdint>

#include "platform/backend.h"
#include "platform/dos/dos.h"
#include "platform/dos/sha256.h"
#include "platform/system.h"
#include "platform/words.h"

static uint8_t Buffer[4096];

// Hexadecimal by 32-bit shifts alone: neither the division nor the 64-bit
// shifts under test makes a digit.
static int PutHex(uint64_t v, uint8_t* out) {
  const uint32_t halves[] = {static_cast<uint32_t>(v >> 32), static_cast<uint32_t>(v)};
  for (int i = 0; i < 16; i++)
    out[i] = static_cast<uint8_t>("0123456789abcdef"[halves[i / 8] >> (28 - 4 * (i % 8)) & 15]);
  return 16;
}

static void Divide(bool shift) {
  uint64_t number[2], v = 0;
  int have = 0;
  bool inNumber = false;
  for (;;) {
    int got = 0;
    if (SysRead(0, kHandleRegular, Buffer, sizeof Buffer, &got) != 0 || got == 0) return;
    for (int i = 0; i < got; i++) {
      const uint8_t c = Buffer[i];
      if (c >= '0' && c <= '9') {
        v = v * 10 + (c - '0');
        inNumber = true;
        continue;
      }
      if (!inNumber) continue;
      number[have++] = v;
      v = 0;
      inNumber = false;
      if (have < 2) continue;
      // volatile: the compiler may not fold or pair the two operations.
      volatile uint64_t a = number[0], b = number[1];
      uint8_t text[40];
      volatile int n = static_cast<int>(b);
      int k = PutHex(shift ? a << n : a / b, text);
      text[k++] = ' ';
      k += PutHex(shift ? a >> n : a % b, text + k);
      text[k++] = 13;
      text[k++] = 10;
      SysWrite(1, kHandleRegular, text, k);
      have = 0;
    }
  }
}

static void WriteHex(const uint8_t* bytes, int n) {
  uint8_t text[80];
  for (int i = 0; i < n; i++) {
    text[2 * i] = static_cast<uint8_t>("0123456789abcdef"[bytes[i] >> 4]);
    text[2 * i + 1] = static_cast<uint8_t>("0123456789abcdef"[bytes[i] & 15]);
  }
  text[2 * n] = 13;
  text[2 * n + 1] = 10;
  SysWrite(1, kHandleRegular, text, 2 * n + 2);
}

int main(int, char**) {
  uint8_t out[32];
  if (WordCount() == 0) {
    Sha256 h;
    Sha256Start(h);
    for (;;) {
      int got = 0;
      if (SysRead(0, kHandleRegular, Buffer, sizeof Buffer, &got) != 0 || got == 0) break;
      Sha256Add(h, Buffer, got);
    }
    Sha256End(h, out);
    WriteHex(out, 32);
    EndProgram(0);
  }
  Str255 mode, password, saltHex, rounds;
  Word(1, mode);
  if (mode.text[0] == 'D' || mode.text[0] == 'S') {
    Divide(mode.text[0] == 'S');
    EndProgram(0);
  }
  Word(2, password);
  Word(3, saltHex);
  Word(4, rounds);
  uint8_t salt[128];
  int saltLength = saltHex.len / 2;
  for (int i = 0; i < saltLength; i++) {
    auto nibble = [](uint8_t c) { return c <= '9' ? c - '0' : (c | 32) - 'a' + 10; };
    salt[i] = static_cast<uint8_t>(nibble(saltHex.text[2 * i]) << 4 | nibble(saltHex.text[2 * i + 1]));
  }
  uint32_t r = 0;
  for (int i = 0; i < rounds.len; i++) r = r * 10 + (rounds.text[i] - '0');
  if (mode.text[0] == 'T') {
    const uint16_t start = FarWord(kBiosData, 0x6C);
    for (int i = 0; i < 10; i++) Pbkdf2Sha256(password.text, password.len, salt, saltLength, r, out);
    const uint16_t ticks = static_cast<uint16_t>(FarWord(kBiosData, 0x6C) - start);
    uint8_t text[8];
    int n = 0;
    for (uint16_t v = 10000; v != 0; v /= 10) text[n++] = static_cast<uint8_t>('0' + ticks / v % 10);
    text[n++] = 13;
    text[n++] = 10;
    SysWrite(1, kHandleRegular, text, n);
    EndProgram(0);
  }
  Pbkdf2Sha256(password.text, password.len, salt, saltLength, r, out);
  WriteHex(out, 32);
  EndProgram(0);
}

// The PBKDF2-SHA256 setting line, read and written.
#include "platform/hashline.h"

static const char kMethod[] = "$pbkdf2-sha256$";

static int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

static bool ReadHex(const char*& s, const char* end, uint8_t* out, int n) {
  if (end - s < 2 * n) return false;
  for (int i = 0; i < n; i++, s += 2) {
    const int hi = Hex(s[0]), lo = Hex(s[1]);
    if (hi < 0 || lo < 0) return false;
    out[i] = static_cast<uint8_t>(hi << 4 | lo);
  }
  return true;
}

bool ParsePbkdf2Line(const char* line, int n, uint32_t* rounds, uint8_t* salt, uint8_t* hash) {
  const char* s = line;
  const char* const end = line + n;
  for (const char* m = kMethod; *m != 0; m++, s++)
    if (s == end || *s != *m) return false;
  *rounds = 0;
  for (; s < end && *s >= '0' && *s <= '9' && *rounds <= kPbkdf2MostRounds; s++)
    *rounds = *rounds * 10 + static_cast<uint32_t>(*s - '0');
  if (*rounds == 0 || *rounds > kPbkdf2MostRounds || s == end || *s++ != '$' ||
      !ReadHex(s, end, salt, kPbkdf2SaltBytes) || s == end || *s++ != '$' ||
      !ReadHex(s, end, hash, kPbkdf2HashBytes))
    return false;
  return s == end;
}

static void PutHex(char*& s, const uint8_t* bytes, int n) {
  for (int i = 0; i < n; i++) {
    *s++ = "0123456789abcdef"[bytes[i] >> 4];
    *s++ = "0123456789abcdef"[bytes[i] & 15];
  }
}

int FormatPbkdf2Line(uint32_t rounds, const uint8_t* salt, const uint8_t* hash, char* out) {
  char* s = out;
  for (const char* m = kMethod; *m != 0;) *s++ = *m++;
  char digits[12];
  int k = 0;
  for (uint32_t r = rounds; r != 0; r /= 10) digits[k++] = static_cast<char>('0' + r % 10);
  while (k > 0) *s++ = digits[--k];
  *s++ = '$';
  PutHex(s, salt, kPbkdf2SaltBytes);
  *s++ = '$';
  PutHex(s, hash, kPbkdf2HashBytes);
  *s = 0;
  return static_cast<int>(s - out);
}

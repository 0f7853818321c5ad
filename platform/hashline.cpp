// The PBKDF2-SHA256 setting line, read and written.
#include "platform/hashline.h"

#include "platform/numbers.h"
#include "platform/secret.h"

// Parses and writes the one-line text that holds a round count, salt and hash. Parsing is strict
// and copies the parts out in binary, while formatting has a single spelling, so parsing and then
// formatting normalises a line. Making a new line joins the two around the caller's salt and
// derive functions.
static const char kMethod[] = "$pbkdf2-sha256$";

static int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Moves the caller's s past the 2 * n digits it reads; on a bad digit, out may already be partly
// filled.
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
  // The limit is tested before each digit, so the largest product is 100000000 * 10 + 9, which
  // still fits in 32 bits.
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
  s += FormatWhole(rounds, s);
  *s++ = '$';
  PutHex(s, salt, kPbkdf2SaltBytes);
  *s++ = '$';
  PutHex(s, hash, kPbkdf2HashBytes);
  *s = 0;
  return static_cast<int>(s - out);
}

// Rewrites in place, which works because the parts are copied out first. The result is never
// longer than the input: leading zeros in the rounds go, so 0010 becomes 10.
bool Pbkdf2LineUsable(char* line, int* n) {
  uint32_t rounds;
  uint8_t salt[kPbkdf2SaltBytes], hash[kPbkdf2HashBytes];
  if (!ParsePbkdf2Line(line, *n, &rounds, salt, hash)) return false;
  *n = FormatPbkdf2Line(rounds, salt, hash, line);
  return true;
}

int MakePbkdf2Line(const uint8_t* text, int n, const char* like, uint32_t newRounds,
                   Pbkdf2Salt makeSalt, Pbkdf2Derive derive, char* out, int cap) {
  uint32_t rounds = newRounds;
  uint8_t salt[kPbkdf2SaltBytes], hash[kPbkdf2HashBytes];
  if (n <= 0 || cap < kPbkdf2LineRoom) return 0;
  if (like != nullptr) {
    int len = 0;
    while (like[len] != 0) len++;
    if (!ParsePbkdf2Line(like, len, &rounds, salt, hash)) return 0;
  } else if (!makeSalt(salt)) {
    return 0;
  }
  // With like given, this replaces the hash parsed from it, so the same text yields the same line
  // again.
  if (!derive(text, n, salt, rounds, hash)) return 0;
  const int len = FormatPbkdf2Line(rounds, salt, hash, out);
  Wipe(hash, sizeof hash);
  return len;
}

int WithCrLf(const uint8_t* text, int n, uint8_t* out, int cap) {
  int size = 0;
  for (int i = 0; i < n; i++) {
    // Asks room for two bytes whatever the character, so a CR is never written without its LF.
    if (size + 2 > cap) return -1;
    if (text[i] == '\n') out[size++] = '\r';
    out[size++] = text[i];
  }
  return size;
}

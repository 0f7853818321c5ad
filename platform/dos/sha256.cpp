// SHA-256 (FIPS 180-4) and PBKDF2 (RFC 8018) over HMAC (RFC 2104). The
// HMAC's inner and outer keyed states are made once, so that each round of
// PBKDF2 costs two compressions; on a 386 at DOSBox's default speed that is
// what decides how many rounds the setting can afford.
#include "platform/dos/sha256.h"

static const uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

static inline uint32_t Rotate(uint32_t x, int n) { return x >> n | x << (32 - n); }

// The byte order turned, as a 386 does it: the compiler makes bswap, a 486
// instruction, of every shift-and-or form, so the rotations are its own.
static inline uint32_t Turned(uint32_t x) {
  asm("rorw $8, %w0\n\trorl $16, %0\n\trorw $8, %w0" : "+r"(x));
  return x;
}

// Four bytes in memory order as a little-endian word (one plain load).
static inline uint32_t Word(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

static void Compress(uint32_t state[8], const uint8_t* p) {
  uint32_t w[64];
  for (int i = 0; i < 16; i++)
    w[i] = Turned(Word(p + 4 * i));
  for (int i = 16; i < 64; i++) {
    const uint32_t s0 = Rotate(w[i - 15], 7) ^ Rotate(w[i - 15], 18) ^ w[i - 15] >> 3;
    const uint32_t s1 = Rotate(w[i - 2], 17) ^ Rotate(w[i - 2], 19) ^ w[i - 2] >> 10;
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
  for (int i = 0; i < 64; i++) {
    const uint32_t t1 = h + (Rotate(e, 6) ^ Rotate(e, 11) ^ Rotate(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
    const uint32_t t2 = (Rotate(a, 2) ^ Rotate(a, 13) ^ Rotate(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  state[0] += a; state[1] += b; state[2] += c; state[3] += d;
  state[4] += e; state[5] += f; state[6] += g; state[7] += h;
}

void Sha256Start(Sha256& h) {
  static const uint32_t kStart[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                     0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  for (int i = 0; i < 8; i++) h.state[i] = kStart[i];
  h.length = 0;
  h.used = 0;
}

void Sha256Add(Sha256& h, const uint8_t* bytes, int n) {
  for (int i = 0; i < n; i++) {
    h.block[h.used++] = bytes[i];
    if (h.used == 64) {
      Compress(h.state, h.block);
      h.used = 0;
    }
  }
  h.length += static_cast<uint64_t>(n);
}

static void PutState(const uint32_t state[8], uint8_t out[32]) {
  for (int i = 0; i < 8; i++) {
    const uint32_t v = Turned(state[i]);
    for (int k = 0; k < 4; k++) out[4 * i + k] = static_cast<uint8_t>(v >> 8 * k);
  }
}

void Sha256End(Sha256& h, uint8_t out[32]) {
  const uint64_t bits = h.length * 8;
  const uint8_t one = 0x80, zero = 0;
  Sha256Add(h, &one, 1);
  while (h.used != 56) Sha256Add(h, &zero, 1);
  uint8_t length[8];
  for (int k = 0; k < 8; k++) length[k] = static_cast<uint8_t>(bits >> (56 - 8 * k));
  Sha256Add(h, length, 8);
  PutState(h.state, out);
}

// The state after one block of the key XOR pad.
static void Keyed(const uint8_t key[64], uint8_t pad, uint32_t state[8]) {
  uint8_t block[64];
  for (int i = 0; i < 64; i++) block[i] = static_cast<uint8_t>(key[i] ^ pad);
  Sha256 h;
  Sha256Start(h);
  Compress(h.state, block);
  for (int i = 0; i < 8; i++) state[i] = h.state[i];
}

// The HMAC of a 32-byte message over the keyed states: one compression each,
// the padding of a 96-byte message written in place.
static void Hmac32(const uint32_t inner[8], const uint32_t outer[8], const uint8_t in[32], uint8_t out[32]) {
  uint8_t block[64] = {};
  for (int i = 0; i < 32; i++) block[i] = in[i];
  block[32] = 0x80;
  block[62] = 0x03;  // (64 + 32) * 8 = 768 bits
  uint32_t s[8];
  for (int i = 0; i < 8; i++) s[i] = inner[i];
  Compress(s, block);
  PutState(s, block);
  for (int i = 0; i < 8; i++) s[i] = outer[i];
  Compress(s, block);
  PutState(s, out);
}

void Pbkdf2Sha256(const uint8_t* key, int keyLength, const uint8_t* salt, int saltLength,
                  uint32_t rounds, uint8_t out[32]) {
  uint8_t k[64] = {};
  if (keyLength > 64) {
    Sha256 h;
    Sha256Start(h);
    Sha256Add(h, key, keyLength);
    Sha256End(h, k);
  } else {
    for (int i = 0; i < keyLength; i++) k[i] = key[i];
  }
  uint32_t inner[8], outer[8];
  Keyed(k, 0x36, inner);
  Keyed(k, 0x5c, outer);

  // U1 = HMAC(salt || 00000001), in full; then U(n+1) = HMAC(Un).
  uint8_t u[32];
  {
    Sha256 h;
    Sha256Start(h);
    for (int i = 0; i < 8; i++) h.state[i] = inner[i];
    h.length = 64;
    const uint8_t index[4] = {0, 0, 0, 1};
    Sha256Add(h, salt, saltLength);
    Sha256Add(h, index, 4);
    Sha256End(h, u);
    Sha256Start(h);
    for (int i = 0; i < 8; i++) h.state[i] = outer[i];
    h.length = 64;
    Sha256Add(h, u, 32);
    Sha256End(h, u);
  }
  for (int i = 0; i < 32; i++) out[i] = u[i];
  for (uint32_t r = 1; r < rounds; r++) {
    Hmac32(inner, outer, u, u);
    for (int i = 0; i < 32; i++) out[i] ^= u[i];
  }
}

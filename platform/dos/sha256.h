// SHA-256 and PBKDF2-HMAC-SHA256, for the screen lock's password setting:
// DOS has no library that hashes.
#pragma once
#include <cstdint>

struct Sha256 {
  uint32_t state[8];
  uint64_t length;  // bytes hashed so far
  uint8_t block[64];
  int used;         // bytes in block
};

void Sha256Start(Sha256& h);
void Sha256Add(Sha256& h, const uint8_t* bytes, int n);
void Sha256End(Sha256& h, uint8_t out[32]);

// One 32-byte block of PBKDF2 with HMAC-SHA256: the key stretched over the
// salt in the given number of rounds.
void Pbkdf2Sha256(const uint8_t* key, int keyLength, const uint8_t* salt, int saltLength,
                  uint32_t rounds, uint8_t out[32]);

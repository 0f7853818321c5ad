// The text form of a PBKDF2-SHA256 setting line, for the systems that
// compute that hash themselves (Windows through BCrypt, DOS on its own):
//   $pbkdf2-sha256$ROUNDS$SALT$HASH   (salt and hash in hexadecimal)
#pragma once
#include <cstdint>

constexpr int kPbkdf2SaltBytes = 16, kPbkdf2HashBytes = 32;
constexpr uint32_t kPbkdf2MostRounds = 100000000;
constexpr int kPbkdf2LineRoom = 160;  // a whole line with its NUL

// The parts of a whole line of n bytes: the method, 1 to the most rounds, the
// salt and the hash, nothing before or after; either case of hex.
bool ParsePbkdf2Line(const char* line, int n, uint32_t* rounds, uint8_t* salt, uint8_t* hash);
// The line for the parts, hex in lower case, NUL-ended in out (room for
// kPbkdf2LineRoom); its length.
int FormatPbkdf2Line(uint32_t rounds, const uint8_t* salt, const uint8_t* hash, char* out);

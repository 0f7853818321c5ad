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

// SysHashUsable for these systems: a whole line, brought into the written
// form (hex in lower case).
bool Pbkdf2LineUsable(char* line, int* n);

// What the system gives for a new line: a fresh salt, and PBKDF2-SHA256 of
// the text with the salt; each false when the system cannot.
using Pbkdf2Salt = bool (*)(uint8_t* salt);
using Pbkdf2Derive = bool (*)(const uint8_t* text, int n, const uint8_t* salt, uint32_t rounds,
                              uint8_t* hash);
// SysHashPassword for these systems: the rounds and salt of like (a usable
// line), or newRounds and a fresh salt when like is null; the hash derived
// and the line formatted in out. Its length, or 0 when the system cannot.
int MakePbkdf2Line(const uint8_t* text, int n, const char* like, uint32_t newRounds,
                   Pbkdf2Salt makeSalt, Pbkdf2Derive derive, char* out, int cap);

// The setting's text (lines ending in LF) with the CR LF line ends these
// systems write, in out: its length, or -1 when it does not fit in cap.
int WithCrLf(const uint8_t* text, int n, uint8_t* out, int cap);

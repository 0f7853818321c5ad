// The number forms: whole numbers as decimal digits, and the report's
// percentages with one decimal, worked out and written with whole numbers
// alone. The text streams write them (platform/textstream.h); nothing here
// reaches the system.
#pragma once
#include <cstdint>

// The decimal digits of value into out (room for 20); returns the length.
int FormatWhole(uint64_t value, char* out);

// A binary64 floating-point number held as its IEEE 754 bits: the report's
// percentages are worked out on them with whole numbers alone, so that no
// program needs a coprocessor and every machine gives the same result.
struct DoubleBits {
  uint64_t bits;
};
// part / whole * 100 in binary64 (each step rounded to nearest, a tie to
// even, as the processor's double arithmetic rounds): x / 0 is +-Inf, 0 / 0
// NaN.
DoubleBits PercentOf(int64_t part, int64_t whole);

// The value with one decimal: taken to 12 significant digits, then rounded
// half up; returns the length.
int FormatFixed1(DoubleBits value, char* out);

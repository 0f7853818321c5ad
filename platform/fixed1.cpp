// A number with one decimal, as the report writes its percentages: the value
// is first taken to 12 significant decimal digits (to nearest, a tie to the
// even digit), then the digit after the first decimal decides, 5 or more
// rounding up. Worked out from the double's own bits with whole numbers, so
// the result is the same on every machine, with or without a C library.
#include <cstdint>
#include <cstring>

#include "platform/textstream.h"

// A whole number in base 10^9, lowest limb first: up to 2^53 * 5^1074, the
// exact digits of the smallest double's multiple, fits in 90 limbs.
struct Big {
  uint32_t limb[96];
  int n;
};

constexpr uint32_t kLimb = 1000000000;

static void Multiply(Big& b, uint32_t by) {
  uint64_t carry = 0;
  for (int i = 0; i < b.n; i++) {
    const uint64_t v = static_cast<uint64_t>(b.limb[i]) * by + carry;
    b.limb[i] = static_cast<uint32_t>(v % kLimb);
    carry = v / kLimb;
  }
  while (carry != 0) {
    b.limb[b.n++] = static_cast<uint32_t>(carry % kLimb);
    carry /= kLimb;
  }
}

// The decimal digits of b, most significant first, without leading zeros;
// returns their count.
static int Digits(const Big& b, char* out) {
  int k = 0;
  for (int i = b.n - 1; i >= 0; i--) {
    uint32_t v = b.limb[i];
    char nine[9];
    for (int j = 8; j >= 0; j--, v /= 10) nine[j] = static_cast<char>('0' + v % 10);
    for (int j = 0; j < 9; j++)
      if (k > 0 || nine[j] != '0') out[k++] = nine[j];
  }
  return k;
}

int FormatFixed1(double value, char* out) {
  uint64_t bits;
  memcpy(&bits, &value, sizeof bits);
  const bool negative = (bits >> 63) != 0;
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
  int n = 0;
  if (biased == 0x7FF) {
    const char* word = mantissa != 0 ? "NaN" : negative ? "-Inf" : "Inf";
    for (; *word != 0; word++) out[n++] = *word;
    return n;
  }
  if (biased == 0 && mantissa == 0) {  // negative zero too: never "-0.0"
    memcpy(out, "0.0", 3);
    return 3;
  }
  // |value| = mantissa * 2^power exactly; as digits: mantissa * 2^power, or
  // mantissa * 5^-power with the decimal point -power places from the end.
  int power = biased == 0 ? -1074 : biased - 1075;
  if (biased != 0) mantissa |= uint64_t{1} << 52;
  Big big;
  big.n = 0;
  for (uint64_t m = mantissa; m != 0; m /= kLimb) big.limb[big.n++] = static_cast<uint32_t>(m % kLimb);
  int fraction = 0;  // digits after the decimal point
  for (; power >= 29; power -= 29) Multiply(big, uint32_t{1} << 29);
  if (power > 0) Multiply(big, uint32_t{1} << power);
  for (; power <= -13; power += 13, fraction += 13) Multiply(big, 1220703125);  // 5^13
  for (; power < 0; power++, fraction++) Multiply(big, 5);

  char digit[900];
  const int count = Digits(big, digit);
  int exponent = count - fraction - 1;  // of the first digit: value = d.ddd * 10^exponent

  // Twelve significant digits, to nearest; a tie goes to the even digit.
  uint64_t m = 0;
  for (int i = 0; i < 12; i++) m = m * 10 + static_cast<uint64_t>(i < count ? digit[i] - '0' : 0);
  if (count > 12) {
    bool above = digit[12] > '5';
    if (digit[12] == '5')
      for (int i = 13; i < count && !above; i++) above = digit[i] != '0';
    const bool tie = digit[12] == '5' && !above;
    if (above || (tie && m % 2 == 1)) m++;
    if (m == 1000000000000) {
      m /= 10;
      exponent++;
    }
  }

  char number[400];
  int k = 0;
  if (exponent > 16) {
    // Beyond 64 bits of tenths the value is a whole number far from any
    // percentage: all its digits, then ".0".
    for (int i = 0; i < count - fraction; i++) number[k++] = digit[i];
    number[k++] = '.';
    number[k++] = '0';
  } else {
    uint64_t tenths = 0;  // 10 - exponent > 12: below 0.05 even with every digit nine
    if (exponent >= 10) {
      tenths = m;
      for (int i = 0; i < exponent - 10; i++) tenths *= 10;
    } else if (10 - exponent <= 12) {
      uint64_t p = 1;
      for (int i = 0; i < 10 - exponent; i++) p *= 10;
      tenths = (m + p / 2) / p;
    }
    if (tenths == 0) {
      memcpy(out, "0.0", 3);  // rounded to nothing: no "-0.0" either
      return 3;
    }
    k = FormatWhole(tenths / 10, number);
    number[k++] = '.';
    number[k++] = static_cast<char>('0' + tenths % 10);
  }
  if (negative) out[n++] = '-';
  memcpy(out + n, number, static_cast<size_t>(k));
  return n + k;
}

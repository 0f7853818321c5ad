// The number forms. A whole number's digits; and a number with one
// decimal, as the report writes its percentages: the value is first taken
// to 12 significant decimal digits (to nearest, a tie to the even digit),
// then the digit after the first decimal decides, 5 or more rounding up.
// Worked out from the double's own bits with whole numbers, so the result
// is the same on every machine, with or without a C library or a
// coprocessor; the percentage itself is the binary64 arithmetic done the
// same way.
#include "platform/numbers.h"

#include <cstdint>
#include <cstring>

int FormatWhole(uint64_t value, char* out) {
  char rev[24];
  int r = 0;
  while (value > 0xFFFFFFFFu) {
    rev[r++] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  // The rest in 32 bits, which a 386 divides in one instruction where a
  // 64-bit division is a call to the runtime: most figures never need it.
  uint32_t low = static_cast<uint32_t>(value);
  do {
    rev[r++] = static_cast<char>('0' + low % 10);
    low /= 10;
  } while (low != 0);
  for (int i = 0; i < r; i++) out[i] = rev[r - 1 - i];
  return r;
}

constexpr uint64_t kHidden = uint64_t{1} << 52;  // the mantissa's leading bit
constexpr uint64_t kInfinity = uint64_t{0x7FF} << 52;
constexpr uint64_t kNaN = kInfinity | uint64_t{1} << 51;
constexpr uint64_t kSign = uint64_t{1} << 63;

// A finite non-zero binary64 value: m * 2^e with kHidden <= m < 2 * kHidden.
struct Finite {
  uint64_t m;
  int e;
};

static int Width(uint64_t v) { return 64 - __builtin_clzll(v); }

// v * 2^e taken to 53 bits, to nearest, a tie to even; v is not 0 and has
// at most 62 bits. sticky: bits already dropped below v were not all zero.
static Finite Rounded(uint64_t v, int e, bool sticky) {
  const int drop = Width(v) - 53;
  if (drop <= 0) return {v << -drop, e + drop};
  const uint64_t half = uint64_t{1} << (drop - 1);
  const uint64_t rest = v & ((half << 1) - 1);
  uint64_t m = v >> drop;
  if (rest > half || (rest == half && (sticky || (m & 1) != 0))) m++;
  e += drop;
  if (m == 2 * kHidden) {
    m >>= 1;
    e++;
  }
  return {m, e};
}

// |v| as a binary64 value, v not 0: the conversion from a whole number.
static Finite FromWhole(uint64_t v) {
  if (Width(v) <= 62) return Rounded(v, 0, false);
  return Rounded(v >> 2, 2, (v & 3) != 0);
}

static DoubleBits Pack(bool negative, Finite f) {
  // Quotients of 64-bit numbers times 100 lie far inside the normal range.
  const uint64_t biased = static_cast<uint64_t>(f.e + 1075);
  return {(negative ? kSign : 0) | biased << 52 | (f.m - kHidden)};
}

DoubleBits PercentOf(int64_t part, int64_t whole) {
  const bool negative = (part < 0) != (whole < 0);
  const uint64_t p = part < 0 ? 0 - static_cast<uint64_t>(part) : static_cast<uint64_t>(part);
  const uint64_t w = whole < 0 ? 0 - static_cast<uint64_t>(whole) : static_cast<uint64_t>(whole);
  // 0 / 0 gives the x86's own NaN, its sign set; it is written "NaN".
  if (w == 0) return {p == 0 ? kNaN | kSign : (negative ? kSign : 0) | kInfinity};
  if (p == 0) return {negative ? kSign : 0};
  Finite a = FromWhole(p);
  const Finite b = FromWhole(w);
  // The quotient's 53 bits and one more, a bit a round: the mantissas are
  // made a / b in [1, 2), so it starts with its leading bit.
  if (a.m < b.m) {
    a.m <<= 1;
    a.e--;
  }
  uint64_t q = 0, r = a.m;
  for (int i = 0; i < 54; i++) {
    q <<= 1;
    if (r >= b.m) {
      r -= b.m;
      q |= 1;
    }
    r <<= 1;
  }
  const Finite quotient = Rounded(q, a.e - b.e - 53, r != 0);
  // Times 100: 60 bits at most, exact before its one rounding.
  return Pack(negative, Rounded(quotient.m * 100, quotient.e, false));
}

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

// The first significant digits of mantissa * 2^power when its whole part
// and its fraction's numerator fit 64 bits, as every percentage of a drive
// does: the whole part's digits, then the fraction's until there are 13;
// rest tells whether anything non-zero is left after them. False when the
// value is out of that reach.
static bool NearDigits(uint64_t mantissa, int power, char* digit, int* count, int* exponent, bool* rest) {
  if (power > 10 || power < -60) return false;
  const int shift = power < 0 ? -power : 0;
  const uint64_t whole = power < 0 ? mantissa >> shift : mantissa << power;
  const uint64_t mask = (uint64_t{1} << shift) - 1;
  uint64_t fraction = power < 0 ? mantissa & mask : 0;
  int k = 0, first = -1;
  if (whole != 0) {
    k = FormatWhole(whole, digit);
    first = k - 1;
  }
  while (fraction != 0 && k < 13) {
    fraction *= 10;  // below 2^shift * 10: within 64 bits
    const char d = static_cast<char>('0' + (fraction >> shift));
    fraction &= mask;
    if (k == 0 && d == '0') {
      first--;
    } else {
      digit[k++] = d;
    }
  }
  *count = k;
  *exponent = first;
  *rest = fraction != 0;
  return true;
}

// The exact decimal digits of mantissa * 2^power (as mantissa * 2^power, or
// mantissa * 5^-power with the decimal point -power places from the end):
// from NearDigits where it reaches, or all of them as a big number.
static void ExactDigits(uint64_t mantissa, int power, char* digit, int* count, int* exponent,
                        bool* rest) {
  if (NearDigits(mantissa, power, digit, count, exponent, rest)) return;
  Big big;
  big.n = 0;
  for (uint64_t m = mantissa; m != 0; m /= kLimb) big.limb[big.n++] = static_cast<uint32_t>(m % kLimb);
  int fraction = 0;  // digits after the decimal point
  for (; power >= 29; power -= 29) Multiply(big, uint32_t{1} << 29);
  if (power > 0) Multiply(big, uint32_t{1} << power);
  for (; power <= -13; power += 13, fraction += 13) Multiply(big, 1220703125);  // 5^13
  for (; power < 0; power++, fraction++) Multiply(big, 5);
  *count = Digits(big, digit);
  *exponent = *count - fraction - 1;
  *rest = false;  // every digit is there
}

// Twelve significant digits of the count digits, to nearest; a tie goes to
// the even digit. A carry into a thirteenth digit moves the exponent up.
static uint64_t Round12(const char* digit, int count, bool rest, int* exponent) {
  uint64_t m = 0;
  for (int i = 0; i < 12; i++) m = m * 10 + static_cast<uint64_t>(i < count ? digit[i] - '0' : 0);
  if (count > 12) {
    bool above = digit[12] > '5' || (digit[12] == '5' && rest);
    if (digit[12] == '5')
      for (int i = 13; i < count && !above; i++) above = digit[i] != '0';
    const bool tie = digit[12] == '5' && !above;
    if (above || (tie && m % 2 == 1)) m++;
    if (m == 1000000000000) {
      m /= 10;
      (*exponent)++;
    }
  }
  return m;
}

// The magnitude with one decimal into number, from the twelve digits m
// (m's first digit at 10^exponent). Its length; 0 when the value rounds to
// nothing.
static int WithOneDecimal(uint64_t m, int exponent, char* number) {
  int k = 0;
  if (exponent > 10) {
    // A whole number: its twelve digits, then zeros.
    k = FormatWhole(m, number);
    for (int i = 11; i < exponent; i++) number[k++] = '0';
    number[k++] = '.';
    number[k++] = '0';
    return k;
  }
  uint64_t tenths = 0;  // 10 - exponent > 12: below 0.05 even with every digit nine
  if (exponent == 10) {
    tenths = m;
  } else if (10 - exponent <= 12) {
    uint64_t p = 1;
    for (int i = 0; i < 10 - exponent; i++) p *= 10;
    tenths = (m + p / 2) / p;
  }
  if (tenths == 0) return 0;
  k = FormatWhole(tenths / 10, number);
  number[k++] = '.';
  number[k++] = static_cast<char>('0' + tenths % 10);
  return k;
}

int FormatFixed1(DoubleBits value, char* out) {
  const uint64_t bits = value.bits;
  const bool negative = (bits >> 63) != 0;
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
  int n = 0;
  if (biased == 0x7FF) {
    const char* word = mantissa != 0 ? "NaN" : negative ? "-Inf" : "Inf";
    for (; *word != 0; word++) out[n++] = *word;
    return n;
  }
  // |value| = mantissa * 2^power exactly; zero has no digits and is
  // written as a value that rounds to nothing.
  const int power = biased == 0 ? -1074 : biased - 1075;
  if (biased != 0) mantissa |= uint64_t{1} << 52;
  char digit[900];
  int count = 0;
  int exponent = 0;  // of the first digit: value = d.ddd * 10^exponent
  bool rest = false;  // a non-zero digit beyond digit[count - 1]
  ExactDigits(mantissa, power, digit, &count, &exponent, &rest);
  const uint64_t m = Round12(digit, count, rest, &exponent);
  if (negative) out[n++] = '-';
  const int k = WithOneDecimal(m, exponent, out + n);
  if (k == 0) {
    memcpy(out, "0.0", 3);  // rounded to nothing: no "-0.0" either
    return 3;
  }
  return n + k;
}

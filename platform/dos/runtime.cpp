// The few library routines the compiler calls on its own: the memory
// routines, 64-bit division (the i386 runtime library is 32-bit-mode code and
// cannot be linked into a 16-bit program), and the two number forms the text
// streams format with snprintf.
#include <cstddef>
#include <cstdint>

extern "C" {

void* memcpy(void* to, const void* from, size_t n) {
  auto* t = static_cast<uint8_t*>(to);
  const auto* f = static_cast<const uint8_t*>(from);
  asm volatile("rep movsb" : "+D"(t), "+S"(f), "+c"(n) : : "memory");
  return to;
}

void* memmove(void* to, const void* from, size_t n) {
  auto* t = static_cast<uint8_t*>(to);
  const auto* f = static_cast<const uint8_t*>(from);
  if (t <= f || t >= f + n) return memcpy(to, from, n);
  while (n-- > 0) t[n] = f[n];
  return to;
}

void* memset(void* to, int c, size_t n) {
  auto* t = static_cast<uint8_t*>(to);
  asm volatile("rep stosb" : "+D"(t), "+c"(n) : "a"(c) : "memory");
  return to;
}

int memcmp(const void* a, const void* b, size_t n) {
  const auto* x = static_cast<const uint8_t*>(a);
  const auto* y = static_cast<const uint8_t*>(b);
  for (size_t i = 0; i < n; i++)
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  return 0;
}

void* memchr(const void* s, int c, size_t n) {
  const auto* p = static_cast<const uint8_t*>(s);
  for (size_t i = 0; i < n; i++)
    if (p[i] == static_cast<uint8_t>(c)) return const_cast<uint8_t*>(p + i);
  return nullptr;
}

// Shift and subtract, one quotient bit a round; no 64-bit division inside.
static uint64_t DivMod(uint64_t n, uint64_t d, uint64_t* rem) {
  uint64_t q = 0, r = 0;
  for (int i = 63; i >= 0; i--) {
    r = r << 1 | ((n >> i) & 1);
    if (r >= d) {
      r -= d;
      q |= uint64_t{1} << i;
    }
  }
  if (rem != nullptr) *rem = r;
  return q;
}

uint64_t __udivdi3(uint64_t n, uint64_t d) { return DivMod(n, d, nullptr); }
uint64_t __umoddi3(uint64_t n, uint64_t d) {
  uint64_t r;
  DivMod(n, d, &r);
  return r;
}
static uint64_t Magnitude(int64_t v) { return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); }
int64_t __divdi3(int64_t n, int64_t d) {
  const uint64_t q = DivMod(Magnitude(n), Magnitude(d), nullptr);
  return static_cast<int64_t>((n < 0) != (d < 0) ? 0 - q : q);
}
int64_t __moddi3(int64_t n, int64_t d) {
  uint64_t r;
  DivMod(Magnitude(n), Magnitude(d), &r);
  return static_cast<int64_t>(n < 0 ? 0 - r : r);
}

// "%.11e" and "%.1f" of a positive finite double, the only forms asked
// for: twelve significant digits by long double arithmetic (powers of ten
// up to 10^27 are exact in it), rounded to nearest.
static long double PowerOfTen(int e) {
  long double p = 1, base = 10;
  for (unsigned k = static_cast<unsigned>(e); k != 0; k >>= 1, base *= base)
    if ((k & 1) != 0) p *= base;
  return p;
}

int snprintf(char* out, size_t cap, const char* form, ...) {
  __builtin_va_list args;
  __builtin_va_start(args, form);
  const long double v = __builtin_va_arg(args, double);
  __builtin_va_end(args);
  int e = 0;
  long double scaled = v;
  if (v > 0) {
    while (scaled >= 10) { e++; scaled = v / PowerOfTen(e); }
    while (scaled < 1) { e--; scaled = v * PowerOfTen(-e); }
  }
  uint64_t m = static_cast<uint64_t>(scaled * PowerOfTen(11) + 0.5L);
  if (m >= 1000000000000ULL) { m /= 10; e++; }
  char digits[12];
  for (int i = 11; i >= 0; i--, m /= 10) digits[i] = static_cast<char>('0' + m % 10);
  char text[48];
  int n = 0;
  if (form[3] == 'f') {  // "%.1f": only beyond 10^16, the digits and zeros
    for (int i = 0; i <= e && n < 40; i++) text[n++] = i < 12 ? digits[i] : '0';
    text[n++] = '.';
    text[n++] = e >= 12 ? '0' : digits[e + 1];
  } else {
    text[n++] = digits[0];
    text[n++] = '.';
    for (int i = 1; i < 12; i++) text[n++] = digits[i];
    text[n++] = 'e';
    text[n++] = e < 0 ? '-' : '+';
    const int a = e < 0 ? -e : e;
    if (a >= 100) text[n++] = static_cast<char>('0' + a / 100);
    text[n++] = static_cast<char>('0' + a / 10 % 10);
    text[n++] = static_cast<char>('0' + a % 10);
  }
  int i = 0;
  for (; i < n && static_cast<size_t>(i) + 1 < cap; i++) out[i] = text[i];
  if (cap > 0) out[i] = 0;
  return n;
}

}  // extern "C"

// The few library routines the compiler calls on its own: the memory
// routines, 64-bit division and shifts (the i386 runtime library is
// 32-bit-mode code and cannot be linked into a 16-bit program).
// tests/dos/sha.cpp's division and shift commands check them against the
// host's.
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

// A divisor of 32 bits: two of the 386's own divisions, the high half's
// remainder leading the low half's, so the second quotient fits 32 bits. A
// wider divisor leaves a quotient of 32 bits at most: shift and subtract
// over just the quotient's bits.
static uint64_t DivMod(uint64_t n, uint64_t d, uint64_t* rem) {
  if (d >> 32 == 0) {
    const uint32_t d32 = static_cast<uint32_t>(d);
    const uint32_t high = static_cast<uint32_t>(n >> 32);
    uint32_t low = static_cast<uint32_t>(n);
    uint32_t r = high % d32;
    const uint32_t qHigh = high / d32;
    asm("divl %2" : "+a"(low), "+d"(r) : "rm"(d32) : "cc");
    if (rem != nullptr) *rem = r;
    return static_cast<uint64_t>(qHigh) << 32 | low;
  }
  uint64_t q = 0;
  if (n >= d) {
    int shift = __builtin_clzll(d) - __builtin_clzll(n);
    for (uint64_t part = d << shift; shift >= 0; shift--, part >>= 1) {
      q <<= 1;
      if (n >= part) {
        n -= part;
        q |= 1;
      }
    }
  }
  if (rem != nullptr) *rem = n;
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

// 64-bit shifts, which -Oz leaves to calls: over the two 32-bit halves
// (a shift by 32 itself is only the choice of a half), so that they do not
// call themselves.
static uint64_t Joined(uint32_t high, uint32_t low) { return static_cast<uint64_t>(high) << 32 | low; }
uint64_t __ashldi3(uint64_t v, int n) {
  const uint32_t low = static_cast<uint32_t>(v), high = static_cast<uint32_t>(v >> 32);
  if (n >= 32) return Joined(low << (n - 32), 0);
  if (n == 0) return v;
  return Joined(high << n | low >> (32 - n), low << n);
}
uint64_t __lshrdi3(uint64_t v, int n) {
  const uint32_t low = static_cast<uint32_t>(v), high = static_cast<uint32_t>(v >> 32);
  if (n >= 32) return Joined(0, high >> (n - 32));
  if (n == 0) return v;
  return Joined(high >> n, low >> n | high << (32 - n));
}

}  // extern "C"

// The locale's character set on POSIX. It is read from LC_ALL, LC_CTYPE and
// LANG (the first one set), as setlocale would, without setlocale's cost:
// the part after "." names it, and a locale that names none is UTF-8. UTF-8
// is converted with the code page 437 table; any other set through iconv,
// by way of Unicode code points.
#include <errno.h>
#include <iconv.h>
#include <stdlib.h>
#include <string.h>

#include "platform/cp437.h"
#include "platform/posix/posix.h"

enum { kUnknown, kUtf8, kOther };
static int Charset = kUnknown;
static iconv_t FromSystem = reinterpret_cast<iconv_t>(-1);  // system -> code points
static iconv_t ToSystem = reinterpret_cast<iconv_t>(-1);    // code points -> system

static bool NamesUtf8(const char* name) {
  char plain[16];
  int n = 0;
  for (; *name != 0 && n < 15; name++)
    if (*name != '-' && *name != '_') plain[n++] = static_cast<char>(*name | 0x20);
  plain[n] = 0;
  return strcmp(plain, "utf8") == 0;
}

static int TheCharset() {
  if (Charset != kUnknown) return Charset;
  Charset = kUtf8;
  const char* locale = nullptr;
  static const char* const kVariables[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  for (const char* var : kVariables) {
    locale = getenv(var);
    if (locale != nullptr && *locale != 0) break;
  }
  const char* dot = locale != nullptr ? strchr(locale, '.') : nullptr;
  if (dot == nullptr) return Charset;
  char name[64];
  int n = 0;
  for (const char* s = dot + 1; *s != 0 && *s != '@' && n < 63; s++) name[n++] = *s;
  name[n] = 0;
  if (NamesUtf8(name)) return Charset;
  FromSystem = iconv_open("UCS-4LE", name);
  ToSystem = iconv_open(name, "UCS-4LE");
  if (FromSystem != reinterpret_cast<iconv_t>(-1) && ToSystem != reinterpret_cast<iconv_t>(-1))
    Charset = kOther;
  return Charset;
}

// Text in the system's set into code page 437 through iconv.
static int DecodeOther(const uint8_t* in, int n, uint8_t* out, int cap, int* used,
                       bool partialOk, bool* exact) {
  int k = 0;
  size_t left = static_cast<size_t>(n);
  char* src = reinterpret_cast<char*>(const_cast<uint8_t*>(in));
  iconv(FromSystem, nullptr, nullptr, nullptr, nullptr);
  while (left > 0 && k < cap) {
    uint32_t points[64];
    char* dst = reinterpret_cast<char*>(points);
    size_t room = sizeof points;
    if (cap - k < 64) room = static_cast<size_t>(cap - k) * 4;
    const size_t r = iconv(FromSystem, &src, &left, &dst, &room);
    const int got = static_cast<int>((dst - reinterpret_cast<char*>(points)) / 4);
    for (int i = 0; i < got && k < cap; i++) {
      const int b = Cp437FromUnicode(points[i]);
      if (b < 0 && exact != nullptr) *exact = false;
      out[k++] = b < 0 ? '?' : static_cast<uint8_t>(b);
    }
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      if (errno == EINVAL && partialOk) break;
      if (exact != nullptr) *exact = false;
      if (k < cap) out[k++] = '?';  // a byte that is no character here
      src++;
      left--;
    }
  }
  *used = n - static_cast<int>(left);
  return k;
}

static int Decode(const uint8_t* in, int n, uint8_t* out, int cap, int* used, bool partialOk,
                  bool* exact = nullptr) {
  if (TheCharset() == kUtf8) return Utf8ToCp437(in, n, out, cap, used, partialOk, exact);
  return DecodeOther(in, n, out, cap, used, partialOk, exact);
}

// Code page 437 bytes into the system's set through iconv; out has room for
// 8 bytes per byte, and a glyph the set lacks becomes "?".
static int EncodeOther(const uint8_t* in, int n, uint8_t* out) {
  char* dst = reinterpret_cast<char*>(out);
  size_t room = static_cast<size_t>(n) * 8;
  iconv(ToSystem, nullptr, nullptr, nullptr, nullptr);
  for (int i = 0; i < n; i++) {
    uint32_t point = Cp437Unicode[in[i]];
    char* src = reinterpret_cast<char*>(&point);
    size_t left = 4;
    if (iconv(ToSystem, &src, &left, &dst, &room) == static_cast<size_t>(-1) && room > 0) {
      *dst++ = '?';
      room--;
    }
  }
  iconv(ToSystem, nullptr, nullptr, &dst, &room);
  return static_cast<int>(dst - reinterpret_cast<char*>(out));
}

static int Encode(const uint8_t* in, int n, uint8_t* out) {
  if (TheCharset() == kUtf8) return Cp437ToUtf8(in, n, out);
  return EncodeOther(in, n, out);
}

bool SystemToCp437(const char* text, int n, Str255& out) {
  // No character takes more than 8 bytes, so this much input fills 255.
  const bool cut = n > 255 * 8;
  if (cut) n = 255 * 8;
  int used = 0;
  bool exact = true;
  out.len = static_cast<uint8_t>(
      Decode(reinterpret_cast<const uint8_t*>(text), n, out.text, 255, &used, cut, &exact));
  return exact;
}

bool Cp437ToSystem(const Str255& text, char* out, int cap) {
  uint8_t wide[255 * 8];
  const int n = Encode(text.text, text.len, wide);
  if (n >= cap) return false;
  memcpy(out, wide, static_cast<size_t>(n));
  out[n] = 0;
  return true;
}

int ToTerminal(const uint8_t* in, int n, uint8_t* out) { return Encode(in, n, out); }

int FromTerminal(const uint8_t* in, int n, uint8_t* out, int cap, int* used) {
  return Decode(in, n, out, cap, used, true);
}

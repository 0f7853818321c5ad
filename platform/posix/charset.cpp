// The locale's character set on POSIX. It is read from LC_ALL, LC_CTYPE and
// LANG (the first one set), as setlocale would, without setlocale's cost:
// the part after "." names it, and a locale that names none is UTF-8. Text
// for a person at a terminal asks the C library instead when the name has
// no set of its own (fi_FI is Latin-1 and fi_FI@euro Latin-9 in glibc), and
// only then, so that a report to a file costs what it did. UTF-8 is
// converted with the code page 437 table; any other set through iconv, by
// way of Unicode code points.
#include <errno.h>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>

#include "platform/cp437.h"
#include "platform/posix/posix.h"

enum { kUnknown, kUtf8, kOther };
struct Charset {
  int kind;
  iconv_t from;  // the set -> code points
  iconv_t to;    // code points -> the set
};
static Charset SystemSet = {kUnknown, nullptr, nullptr};    // names, the environment
static Charset TerminalSet = {kUnknown, nullptr, nullptr};  // a locale that names no set

static bool NamesUtf8(const char* name) {
  char plain[16];
  int n = 0;
  for (; *name != 0 && n < 15; name++)
    if (*name != '-' && *name != '_') plain[n++] = static_cast<char>(*name | 0x20);
  plain[n] = 0;
  return strcmp(plain, "utf8") == 0;
}

static void Open(Charset& c, const char* name) {
  c.kind = kUtf8;
  if (NamesUtf8(name)) return;
  c.from = iconv_open("UCS-4LE", name);
  c.to = iconv_open(name, "UCS-4LE");
  if (c.from != reinterpret_cast<iconv_t>(-1) && c.to != reinterpret_cast<iconv_t>(-1))
    c.kind = kOther;
}

static const char* LocaleName() {
  static const char* const kVariables[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  for (const char* var : kVariables) {
    const char* locale = getenv(var);
    if (locale != nullptr && *locale != 0) return locale;
  }
  return "";
}

static void Close(Charset& c) {
  if (c.kind == kOther) {
    iconv_close(c.from);
    iconv_close(c.to);
  }
  c = {kUnknown, nullptr, nullptr};
}

void ForgetCharset() {
  // The terminal's set may be the system's own, sharing its conversions.
  if (TerminalSet.from == SystemSet.from) TerminalSet.kind = kUnknown;
  Close(TerminalSet);
  Close(SystemSet);
}

// Read when the first text is converted, so that a program that converts
// none (LASU with no word) never opens a conversion.
static Charset& TheCharset() {
  if (SystemSet.kind != kUnknown) return SystemSet;
  SystemSet.kind = kUtf8;
  const char* dot = strchr(LocaleName(), '.');
  if (dot == nullptr) return SystemSet;
  char name[64];
  int n = 0;
  for (const char* s = dot + 1; *s != 0 && *s != '@' && n < 63; s++) name[n++] = *s;
  name[n] = 0;
  Open(SystemSet, name);
  return SystemSet;
}

// The set of the terminal: the one the locale's name gives, or, for a name
// without one (other than C and POSIX), the one the C library has for it.
// A locale the system does not have stays UTF-8.
static Charset& TheTerminalCharset() {
  if (TerminalSet.kind != kUnknown) return TerminalSet;
  const char* locale = LocaleName();
  if (*locale == 0 || strchr(locale, '.') != nullptr || strcmp(locale, "C") == 0 ||
      strcmp(locale, "POSIX") == 0) {
    TerminalSet = TheCharset();
    return TerminalSet;
  }
  TerminalSet.kind = kUtf8;
  if (setlocale(LC_CTYPE, "") != nullptr) Open(TerminalSet, nl_langinfo(CODESET));
  setlocale(LC_CTYPE, "C");
  return TerminalSet;
}

// Text in the system's set into code page 437 through iconv.
static int DecodeOther(iconv_t FromSystem, const uint8_t* in, int n, uint8_t* out, int cap,
                       int* used, bool partialOk, bool* exact) {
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

static int Decode(const Charset& c, const uint8_t* in, int n, uint8_t* out, int cap, int* used,
                  bool partialOk, bool* exact = nullptr) {
  if (c.kind == kUtf8) return Utf8ToCp437(in, n, out, cap, used, partialOk, exact);
  return DecodeOther(c.from, in, n, out, cap, used, partialOk, exact);
}

// Code page 437 bytes into the system's set through iconv; out has room for
// 8 bytes per byte, and a glyph the set lacks becomes "?".
static int EncodeOther(iconv_t ToSystem, const uint8_t* in, int n, uint8_t* out) {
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

static int Encode(const Charset& c, const uint8_t* in, int n, uint8_t* out) {
  if (c.kind == kUtf8) return Cp437ToUtf8(in, n, out);
  return EncodeOther(c.to, in, n, out);
}

bool SystemToCp437(const char* text, int n, Str255& out, int most) {
  if (most < 1 || most > 255) most = 255;
  // No character takes more than 8 bytes, so this much input fills the cut.
  const bool cut = n > most * 8;
  if (cut) n = most * 8;
  int used = 0;
  bool exact = true;
  out.len = static_cast<uint8_t>(
      Decode(TheCharset(), reinterpret_cast<const uint8_t*>(text), n, out.text, most, &used, cut,
             &exact));
  return exact;
}

bool Cp437ToSystem(const Str255& text, char* out, int cap) {
  uint8_t wide[255 * 8];
  const int n = Encode(TheCharset(), text.text, text.len, wide);
  if (n >= cap) return false;
  memcpy(out, wide, static_cast<size_t>(n));
  out[n] = 0;
  return true;
}

int ToTerminal(const uint8_t* in, int n, uint8_t* out) {
  return Encode(TheTerminalCharset(), in, n, out);
}

int FromTerminal(const uint8_t* in, int n, uint8_t* out, int cap, int* used) {
  return Decode(TheTerminalCharset(), in, n, out, cap, used, true);
}

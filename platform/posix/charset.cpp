// The locale's character set on POSIX, read from LC_ALL, LC_CTYPE and LANG
// (the first one set) and named as the C library resolves it
// (platform/charsets.h), then converted with the project's own tables. No
// locale data and no conversion module is loaded: a program linked
// statically would load the modules of whatever C library the machine has,
// and those need that library's own code.
//
// Text for a person (a terminal, a message) is in the locale's set, and in
// UTF-8 where no locale is chosen at all (none set, C or POSIX): the Linux
// console and the terminals show UTF-8 then, and the C library's ASCII would
// turn every box piece and Finnish letter into "?". A set not known here
// does get ASCII. The system's names and the environment are bytes that the
// locale only interprets; where it names no set known here they are read as
// UTF-8, the form Linux names take.
#include <stdlib.h>
#include <string.h>

#include "platform/backend.h"
#include "platform/charsets.h"
#include "platform/posix/posix.h"

static bool Known = false;
static Charset TerminalSet = kSetAscii;  // text for a person
static Charset SystemSet = kSetUtf8;     // names and the environment

void ForgetCharset() { Known = false; }

const char* LocaleName() {
  static const char* const kVariables[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  for (const char* var : kVariables) {
    const char* value = getenv(var);
    if (value != nullptr && *value != 0) return value;
  }
  return "";
}

// Read when the first text is converted.
static void ReadCharset() {
  if (Known) return;
  Known = true;
  const char* locale = LocaleName();
  const bool chosen = *locale != 0 && strcmp(locale, "C") != 0 && strcmp(locale, "POSIX") != 0;
  TerminalSet = chosen ? LocaleCharset(locale) : kSetUtf8;
  SystemSet = TerminalSet == kSetAscii ? kSetUtf8 : TerminalSet;
}

bool SystemToCp437(const char* text, int n, Str255& out, int most) {
  ReadCharset();
  if (most < 1 || most > 255) most = 255;
  // No character takes more than 4 bytes, so this much input fills the cut.
  const bool cut = n > most * 4;
  if (cut) n = most * 4;
  int used = 0;
  bool exact = true;
  out.len = static_cast<uint8_t>(SetToCp437(SystemSet, reinterpret_cast<const uint8_t*>(text), n,
                                            out.text, most, &used, cut, &exact));
  return exact;
}

bool Cp437ToSystem(const Str255& text, char* out, int cap) {
  ReadCharset();
  uint8_t wide[255 * 3];
  const int n = Cp437ToSet(SystemSet, text.text, text.len, wide);
  if (n >= cap) return false;
  memcpy(out, wide, static_cast<size_t>(n));
  out[n] = 0;
  return true;
}

int ToTerminal(const uint8_t* in, int n, uint8_t* out, bool glyphs) {
  ReadCharset();
  return Cp437ToSet(TerminalSet, in, n, out, glyphs);
}

int FromTerminal(const uint8_t* in, int n, uint8_t* out, int cap, int* used) {
  ReadCharset();
  return SetToCp437(TerminalSet, in, n, out, cap, used, true);
}

// Lines for a person: put together here, written by the backend.
#include "platform/system.h"

#include "platform/backend.h"
#include "platform/textstream.h"

// The most characters a line shows, so that it fits an 80-column screen
// whose last column would wrap it.
constexpr int kShownMost = 79;

// The line, in code page 437, said as lines of at most kShownMost
// characters, each broken after its last word that fits (the blank there
// goes); a word longer than a whole line is broken where the line ends.
static void SayLines(int handle, const uint8_t* line, int n) {
  while (n > kShownMost) {
    int cut = kShownMost;
    while (cut > 0 && line[cut] != ' ') cut--;
    int next = cut > 0 ? cut + 1 : kShownMost;
    if (cut == 0) cut = kShownMost;
    while (next < n && line[next] == ' ') next++;
    while (cut > 0 && line[cut - 1] == ' ') cut--;
    SysMessage(handle, line, cut);
    line += next;
    n -= next;
  }
  SysMessage(handle, line, n);
}

void Say(int handle, const char* text, const uint8_t* more, int moreLength) {
  uint8_t line[kMessageMost];
  int n = 0;
  for (; *text != 0 && n < kMessageMost; text++) line[n++] = static_cast<uint8_t>(*text);
  for (int i = 0; i < moreLength && n < kMessageMost; i++) line[n++] = more[i];
  SayLines(handle, line, n);
}

void SayJoined(int handle, const char* a, const char* b, const char* c, const char* d,
               const char* e) {
  uint8_t line[kMessageMost];
  int n = 0;
  const char* const texts[] = {a, b, c, d, e};
  for (const char* text : texts)
    for (; *text != 0 && n < kMessageMost; text++) line[n++] = static_cast<uint8_t>(*text);
  SayLines(handle, line, n);
}

void Fail(int code, const char* text, const uint8_t* more, int moreLength) {
  Say(2, text, more, moreLength);
  EndProgram(code);
}

// What each error number is called, in code page 437 (0x84 is \x84).
// Beside the system's own refusals, the critical errors of a disk or
// device (150 + the code) that a write to a file or a printer meets.
struct ErrorText {
  int err;
  const char* text;
};
static const ErrorText kErrorTexts[] = {
    {kErrFileNotFound, "tiedostoa ei l\x94ydy"},
    {kErrPathNotFound, "hakemistoa ei l\x94ydy"},
    {kErrDiskFull, "levy on t\x84ynn\x84"},
    {kErrPipeClosed, "putken lukija on lopettanut"},
    {kErrAccessDenied, "p\x84\x84sy estetty"},
    {kErrBadHandle, "tiedostokahva ei kelpaa"},
    {kErrWriteProtected, "levy on kirjoitussuojattu"},
    {kErrNotReady, "laite ei ole valmis"},
    {kErrOutOfPaper, "kirjoittimen paperi on loppunut"},
    {kErrWriteFault, "kirjoitusvirhe laitteessa"},
    {kErrReadFault, "lukuvirhe laitteessa"},
    {kErrGeneral, "yleinen virhe"},
};

const char* ErrorName(int err) {
  for (const ErrorText& e : kErrorTexts)
    if (e.err == err) return e.text;
  return "tuntematon virhe";
}

int FormatError(int err, uint8_t* out) {
  int n = FormatWhole(static_cast<uint64_t>(err), reinterpret_cast<char*>(out));
  out[n++] = ':';
  out[n++] = ' ';
  for (const char* text = ErrorName(err); *text != 0; text++) out[n++] = static_cast<uint8_t>(*text);
  return n;
}

void FailWithError(const char* lead, int err) {
  uint8_t line[kErrorTextMost];
  Fail(err, lead, line, FormatError(err, line));
}

static void PutHex4(uint8_t* at, uint16_t v) {
  for (int i = 3; i >= 0; i--, v = static_cast<uint16_t>(v >> 4))
    at[i] = static_cast<uint8_t>("0123456789ABCDEF"[v & 15]);
}

void RuntimeErrorStop(int err, uint8_t kind, uint16_t place, uint16_t entry, const char* lead) {
  uint8_t text[] = "Runtime error 000 at 0000:0000.\r\n";
  // The number's last three digits, zeros before.
  for (int i = 0, v = err; i < 3; i++, v /= 10) text[16 - i] = static_cast<uint8_t>('0' + v % 10);
  PutHex4(text + 21, place);
  PutHex4(text + 26, entry);
  for (int i = 0; text[i] != 0; i++) SysWrite(1, kind, text + i, 1);
  FailWithError(lead, err);
}

// Lines for a person: put together here, written by the backend.
#include "platform/system.h"

#include "platform/backend.h"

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

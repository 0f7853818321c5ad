// Lines for a person: put together here, written by the backend.
#include "platform/system.h"

#include "platform/backend.h"

void Say(int handle, const char* text, const uint8_t* more, int moreLength) {
  uint8_t line[kMessageMost];
  int n = 0;
  for (; *text != 0 && n < kMessageMost; text++) line[n++] = static_cast<uint8_t>(*text);
  for (int i = 0; i < moreLength && n < kMessageMost; i++) line[n++] = more[i];
  SysMessage(handle, line, n);
}

void SayJoined(int handle, const char* a, const char* b, const char* c, const char* d,
               const char* e) {
  uint8_t line[kMessageMost];
  int n = 0;
  const char* const texts[] = {a, b, c, d, e};
  for (const char* text : texts)
    for (; *text != 0 && n < kMessageMost; text++) line[n++] = static_cast<uint8_t>(*text);
  SysMessage(handle, line, n);
}

void Fail(int code, const char* text, const uint8_t* more, int moreLength) {
  Say(2, text, more, moreLength);
  EndProgram(code);
}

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

void Fail(int code, const char* text, const uint8_t* more, int moreLength) {
  Say(2, text, more, moreLength);
  EndProgram(code);
}

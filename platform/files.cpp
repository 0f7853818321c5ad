// Whole texts from named files and the standard handles, over the backend.
#include "platform/files.h"

#include "platform/backend.h"

int ArgumentCount() {
  const uint8_t* bytes = nullptr;
  int k = 0;
  while (CommandTailPiece(k, &bytes) >= 0) k++;
  return k;
}

int Argument(int k, const uint8_t** bytes) { return CommandTailPiece(k - 1, bytes); }

void ArgumentShown(int k, Str255& out) {
  const uint8_t* bytes = nullptr;
  const int n = Argument(k, &bytes);
  out.len = 0;
  if (n >= 0) SystemToCp437(reinterpret_cast<const char*>(bytes), n, out);
}

int ArgumentFileKind(int k, bool* regular) {
  const uint8_t* bytes = nullptr;
  const int n = Argument(k, &bytes);
  return SysFileKind(bytes, n < 0 ? 0 : n, regular);
}

int OpenArgumentFile(int k, int* handle) {
  const uint8_t* bytes = nullptr;
  const int n = Argument(k, &bytes);
  return SysOpenFile(bytes, n < 0 ? 0 : n, handle);
}

void CloseFile(int handle) { SysCloseFile(handle); }

int HandleKindOf(int handle, uint8_t* kind) { return SysHandleKind(handle, kind); }

int ReadPosition(int handle, int64_t* at) { return SysFilePosition(handle, at); }

int ReturnTo(int handle, int64_t at) { return SysSetFilePosition(handle, at); }

int ReadPiece(int handle, uint8_t* bytes, int n, int* got) {
  // Without the terminal's kind: the bytes are not the terminal's text
  // turned into code page 437 but the file's own.
  return SysRead(handle, 0, bytes, n, got);
}

int WritePiece(int handle, uint8_t kind, const uint8_t* bytes, int n) {
  return SysWrite(handle, kind, bytes, n);
}

void SayWhole(int handle, const char* text) {
  int n = 0;
  while (text[n] != 0 && n < kMessageMost) n++;
  SysMessage(handle, reinterpret_cast<const uint8_t*>(text), n);
}

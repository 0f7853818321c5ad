// The standard handles, the command line, breaks and the program's end on
// POSIX.
#include "platform/system.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/backend.h"
#include "platform/posix/posix.h"
#include "platform/secret.h"
#include "platform/words.h"

char** ProgramArgs = nullptr;
int ProgramArgCount = 0;

void SetProgramStart(int argc, char** argv) {
  ProgramArgs = argv;
  ProgramArgCount = argc;
  ForgetCharset();
}

int MapErrno(int e) {
  switch (e) {
    case ENOSPC: case EDQUOT: case EFBIG: return kErrDiskFull;
    case EBADF: return kErrBadHandle;
    case EACCES: case EPERM: return kErrAccessDenied;
    case EROFS: return kErrWriteProtected;
    case ENXIO: case ENODEV: case EBUSY: return kErrNotReady;
    case EIO: return kErrWriteFault;
    case EPIPE: return kErrPipeClosed;
    default: return kErrGeneral;
  }
}

int SysHandleKind(int handle, uint8_t* kind) {
  struct stat st;
  if (fstat(handle, &st) != 0) return MapErrno(errno);
  *kind = 0;
  if (S_ISREG(st.st_mode)) *kind = kHandleRegular;
  if (S_ISCHR(st.st_mode)) {
    *kind = kHandleDevice;
    if (isatty(handle)) *kind |= kHandleTerminal;
  }
  return 0;
}

// Waits until a non-blocking handle can go on.
static void WaitFor(int handle, short events) {
  struct pollfd p = {handle, events, 0};
  poll(&p, 1, -1);
}

static int WriteAll(int handle, uint8_t kind, const uint8_t* bytes, int n) {
  while (n > 0) {
    const ssize_t r = write(handle, bytes, static_cast<size_t>(n));
    if (r < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        WaitFor(handle, POLLOUT);
        continue;
      }
      return MapErrno(errno);
    }
    // A regular file that takes less has no room for the rest; a device or
    // pipe takes the rest in the next request.
    if (r < n && (kind & kHandleRegular) != 0) return kErrDiskFull;
    if (r == 0) return kErrGeneral;
    bytes += r;
    n -= static_cast<int>(r);
  }
  return 0;
}

int SysWrite(int handle, uint8_t kind, const uint8_t* bytes, int n) {
  if ((kind & kHandleTerminal) == 0) return WriteAll(handle, kind, bytes, n);
  while (n > 0) {
    const int piece = n < 128 ? n : 128;
    uint8_t shown[128 * 8];
    const int err =
        WriteAll(handle, kind, shown, ToTerminal(bytes, piece, shown, (kind & kWriteGlyphs) != 0));
    if (err != 0) return err;
    bytes += piece;
    n -= piece;
  }
  return 0;
}

// A refused read as DOS numbers it: a device that fails to deliver is a read
// fault, and a directory cannot be read as a file at all.
static int ReadError(int e) {
  if (e == EIO) return kErrReadFault;
  if (e == EISDIR) return kErrAccessDenied;
  return MapErrno(e);
}

// Bytes of a character that a terminal read cut in two, kept for the next.
static uint8_t Carry[128 + 8];
static int CarryCount = 0;

int SysRead(int handle, uint8_t kind, uint8_t* bytes, int n, int* got) {
  *got = 0;
  // A terminal's bytes pass through raw and Carry, which hold a request of
  // up to 128 bytes: a larger one is a request for 128.
  if ((kind & kHandleTerminal) != 0 && n > 128) n = 128;
  for (;;) {
    uint8_t raw[2 * 128 + 16];
    uint8_t* into = (kind & kHandleTerminal) != 0 ? raw + CarryCount : bytes;
    const ssize_t r = read(handle, into, static_cast<size_t>(n));
    if (r < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        WaitFor(handle, POLLIN);
        continue;
      }
      return ReadError(errno);
    }
    if ((kind & kHandleTerminal) == 0 || (r == 0 && CarryCount == 0)) {
      *got = static_cast<int>(r);
      return 0;
    }
    for (int i = 0; i < CarryCount; i++) raw[i] = Carry[i];
    const int have = CarryCount + static_cast<int>(r);
    int used = 0;
    *got = FromTerminal(raw, have, bytes, n, &used);
    if (r == 0) {  // the end: an unfinished character is a character of its own
      *got = 1;
      bytes[0] = '?';
      used = have;
    }
    CarryCount = have - used;
    for (int i = 0; i < CarryCount; i++) Carry[i] = raw[used + i];
    if (*got > 0 || r == 0) return 0;
  }
}

int CommandTailPiece(int k, const uint8_t** bytes) {
  if (k + 1 >= ProgramArgCount) return -1;
  *bytes = reinterpret_cast<const uint8_t*>(ProgramArgs[k + 1]);
  return static_cast<int>(strlen(ProgramArgs[k + 1]));
}

// Each piece is one of argv's words, as the shell handed them over.
bool SysPiecesAreArguments() { return true; }

void SysMessage(int handle, const uint8_t* line, int n) {
  // In the locale's character set with a plain line feed, whatever the
  // handle is: a log or a mail shows it as a terminal would.
  uint8_t text[kMessageMost * 8 + 1];
  const int k = ToTerminal(line, n, text);
  text[k] = '\n';
  WriteAll(handle, 0, text, k + 1);
}

static struct sigaction SavedInt, SavedPipe, SavedFileSize;
static bool BreaksTaken = false;

static void OnBreak(int) { _exit(255); }

void TakeOverBreaks(BreakKey) {  // a terminal has no break key of its own
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  BreaksTaken = true;
  sigaction(SIGPIPE, &ignore, &SavedPipe);
  sigaction(SIGXFSZ, &ignore, &SavedFileSize);
  sigaction(SIGINT, nullptr, &SavedInt);
  // A program started with Ctrl-C ignored (a background job) keeps it so.
  if (SavedInt.sa_handler != SIG_IGN) {
    struct sigaction brk = {};
    brk.sa_handler = OnBreak;
    sigaction(SIGINT, &brk, nullptr);
  }
}

void EndProgram(int code) {
  WipeSecrets();
  if (BreaksTaken) {
    sigaction(SIGINT, &SavedInt, nullptr);
    sigaction(SIGPIPE, &SavedPipe, nullptr);
    sigaction(SIGXFSZ, &SavedFileSize, nullptr);
  }
  exit(code);
}

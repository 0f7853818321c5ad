// What the portable core needs of the operating system: the standard
// handles, the program's start and end, and breaks. One implementation per
// operating system; the tests link a fake one. Errors come back as this
// system's own error numbers (101 disk full, 109 pipe closed, ...), 0 meaning
// success; nothing here throws or prints.
#pragma once
#include <cstdint>

// The error numbers that output and the setting can give, the same on every
// system: the operating system's own failures are mapped onto these.
enum SysError : int {
  kErrAccessDenied = 5,     // the system refused the request
  kErrBadHandle = 6,        // the handle is closed or was never open
  kErrDiskFull = 101,       // a file took fewer bytes than it was given
  kErrPipeClosed = 109,     // the reader of a pipe has gone
  kErrWriteProtected = 150, // 150 + the critical-error code from here on
  kErrNotReady = 152,
  kErrWriteFault = 160,
  kErrGeneral = 162,        // any other failure
};

// What a handle is, asked once when a stream is opened.
enum HandleKind : uint8_t {
  kHandleDevice = 1,    // a character device: gets each write statement at once
  kHandleRegular = 2,   // a regular file: a short write means the disk is full
  kHandleTerminal = 4,  // a terminal: bytes travel as their glyphs
};

// Records the command line the program was started with.
void SetProgramStart(int argc, char** argv);
// Closes the program's memory to other processes, the same user's included,
// and to a core dump, where the system can; the screen lock calls it first.
void GuardMemory();

// Piece k (from 0) of the command tail, in the system's own bytes: its
// length, with *bytes pointing at it; -1 past the last piece. The pieces
// count as one tail with a blank between each two.
int CommandTailPiece(int k, const uint8_t** bytes);

// 0 and the handle's kind in *kind, or the error number.
int SysHandleKind(int handle, uint8_t* kind);

// Hands all n bytes to the handle: 0, or the error number of the failure.
int SysWrite(int handle, uint8_t kind, const uint8_t* bytes, int n);

// One read request of at most n bytes: 0 with *got bytes (0 at the end), or
// the error number.
int SysRead(int handle, uint8_t kind, uint8_t* bytes, int n, int* got);

// What the break key (Ctrl-Break, where the keyboard has one) does once
// TakeOverBreaks has run: end the program as Ctrl-C does, or only be noted.
enum BreakKey : uint8_t { kBreakKeyEnds, kBreakKeyNoted };

// Takes over the break keys and the signals that would otherwise end the
// program in the middle of an output request; Ctrl-C then ends the program at
// once with exit code 255, writing nothing more.
void TakeOverBreaks(BreakKey breakKey);

// Gives back what TakeOverBreaks took, wipes the secrets (platform/secret.h)
// and ends the program with the code.
[[noreturn]] void EndProgram(int code);

// A line for a person on a standard handle (2 for standard error): the code
// page 437 text, then the more bytes, in the system's character set and with
// its own line end, in one request. A failure is not reported: there is
// nowhere left to report it.
void Say(int handle, const char* text, const uint8_t* more = nullptr, int moreLength = 0);
// Says the line on standard error and ends the program with the code.
[[noreturn]] void Fail(int code, const char* text, const uint8_t* more = nullptr,
                       int moreLength = 0);

// The backend's half of Say: writes the code page 437 line (without its
// line end) as the system shows text to a person.
void SysMessage(int handle, const uint8_t* line, int n);

// The program's start and end, breaks, and lines for a person; the error
// numbers and handle kinds of the standard handles (platform/backend.h
// reads and writes them). Errors come back as this system's own error
// numbers (101 disk full, 109 pipe closed, ...), 0 meaning success.
#pragma once
#include <cstdint>

// The error numbers that output and the setting can give, the same on every
// system: the operating system's own failures are mapped onto these.
enum SysError : int {
  kErrFileNotFound = 2,     // no file has the name given
  kErrPathNotFound = 3,     // a folder on the name's way is missing or no folder
  kErrAccessDenied = 5,     // the system refused the request
  kErrBadHandle = 6,        // the handle is closed or was never open
  kErrDiskFull = 101,       // a file took fewer bytes than it was given
  kErrPipeClosed = 109,     // the reader of a pipe has gone
  kErrWriteProtected = 150, // 150 + the critical-error code from here on
  kErrNotReady = 152,
  kErrOutOfPaper = 159,     // a printer without paper
  kErrWriteFault = 160,
  kErrReadFault = 161,      // a device that could not deliver what it holds
  kErrGeneral = 162,        // any other failure
  // Not the system's: a place the setting is not written to.
  kErrForeignLink = 180,    // a link that another user made, or could have
  kErrSharedFolder = 181,   // a folder that another user can write
};

// What a handle is, asked once when a stream is opened.
enum HandleKind : uint8_t {
  kHandleDevice = 1,    // a character device: gets each write statement at once
  kHandleRegular = 2,   // a regular file: a short write means the disk is full
  kHandleTerminal = 4,  // a terminal: bytes travel as their glyphs
  // Not a kind: added to a terminal's kind for a write request whose control
  // bytes (1 to 31, 127) are data, to be shown as their glyphs too.
  kWriteGlyphs = 8,
};

// Records the command line the program was started with.
void SetProgramStart(int argc, char** argv);
// Blanks the program's command-line words in the process's own memory, so
// that other users of the machine no longer see them. False where the
// system keeps a copy of them out of the program's reach, which other
// programs go on reading for as long as the program runs.
bool HideCommandLine();
// Closes the program's memory to other processes, the same user's included,
// and to a core dump, where the system can; the screen lock calls it first.
void GuardMemory();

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
// its own line end, each shown line in one request. A line longer than 79
// characters is shown as several, broken between words, so that an
// 80-column screen never breaks a word. A failure is not reported: there is
// nowhere left to report it.
void Say(int handle, const char* text, const uint8_t* more = nullptr, int moreLength = 0);
// The texts joined into one line for a person, said on the handle.
void SayJoined(int handle, const char* a, const char* b, const char* c = "", const char* d = "",
               const char* e = "");
// Says the line on standard error and ends the program with the code.
[[noreturn]] void Fail(int code, const char* text, const uint8_t* more = nullptr,
                       int moreLength = 0);
// The Finnish name of an error number ("levy on t\x84ynn\x84" for 101), in
// code page 437; "tuntematon virhe" for a number without one.
const char* ErrorName(int err);
// The error number, ": " and its name into out (room for kErrorTextMost
// bytes, no NUL): the length.
constexpr int kErrorTextMost = 64;
int FormatError(int err, uint8_t* out);
// "lead" + the error number + ": " + its name on standard error, then the
// end with the error number as the exit code.
[[noreturn]] void FailWithError(const char* lead, int err);
// The error stop of a report on standard output: "Runtime error NNN at
// PPPP:EEEE." and CR LF (NNN the error number's last three digits, PPPP
// and EEEE upper-case hexadecimal) straight to standard output a byte at a
// time, as kind (the handle's HandleKind) takes them; then, since that
// output is what failed, lead's line of FailWithError on standard error.
[[noreturn]] void RuntimeErrorStop(int err, uint8_t kind, uint16_t place, uint16_t entry,
                                   const char* lead);

// The most bytes of a line for a person, its line end not counted: Say cuts
// the line there, so the backends need room for no more.
constexpr int kMessageMost = 510;

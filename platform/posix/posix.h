// What the POSIX backend's files share among themselves.
#pragma once
#include <cstddef>
#include <cstdint>

#include <sys/types.h>

extern char** ProgramArgs;  // argv as the program was started
extern int ProgramArgCount;

// The system's error number as this system's own (101 disk full, ...).
int MapErrno(int e);

// Forgets the locale's character set read so far: the next text converted
// reads it from the environment again. The program's start calls it.
void ForgetCharset();
// The locale of characters as the C library takes it: the first of LC_ALL,
// LC_CTYPE and LANG that is set and not empty; "" when none is.
const char* LocaleName();

// Code page 437 bytes as the terminal shows them, in the terminal's character
// set (with glyphs, a control byte as its glyph); out has room for 8 bytes
// per byte. Returns the length.
int ToTerminal(const uint8_t* in, int n, uint8_t* out, bool glyphs = false);
// Bytes typed at the terminal into code page 437; an incomplete character at
// the end is left unread (*used tells how far it got).
int FromTerminal(const uint8_t* in, int n, uint8_t* out, int cap, int* used);

// a * b, or the largest signed 64-bit count when the product is larger: a
// file system of 8 EiB and more.
int64_t SaturatedProduct(uint64_t a, uint64_t b);

// The console's key decoder over bytes typed at the terminal in one read,
// with nothing more to follow: the PC's key values, at most cap of them;
// returns how many.
int DecodeTerminalKeys(const uint8_t* bytes, int n, uint8_t* values, int cap);

// What only the kernel beside POSIX tells, supplied by that system's own
// folder (platform/linux/kernel.cpp), as are SysAvailableMemory,
// ProgramPath and GuardMemory.

// One entry of an access ACL beside the mode's own three: a named user's, a
// named group's, or the mask over them.
enum AclKind : uint8_t { kAclUser, kAclGroup, kAclMask };
struct AclEntry {
  AclKind kind;
  uint8_t perm;  // 4 read, 2 write, 1 search or run
  uint32_t id;   // the user's or the group's number
};
// The access ACL's entries of the opened file or folder fd (name its path,
// where fd cannot name it), at most cap: how many, 0 without an ACL, -1
// when it cannot be read.
int ReadAccessAcl(int fd, const char* name, AclEntry* out, int cap);
// The program's own file's absolute name, NUL-ended; false when it cannot
// be told.
bool OwnFileName(char* out, size_t cap);
// Has the kernel send sig when the program's parent ends; 0 for nothing.
void SignalAtParentEnd(int sig);
// True when the process has ended and waits for its parent; false while it
// runs, or when that cannot be told.
bool ProcessEnded(pid_t pid);

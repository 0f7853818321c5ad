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

// What POSIX leaves to the system, asked of the system's own folder
// (platform/linux/: kernel.cpp, files.cpp, hash.cpp, and vt.cpp for
// consoles.h), as are backend.h's SysAvailableMemory, ProgramPath,
// GuardMemory and HideCommandLine. Another POSIX system's folder answers
// the same questions; nothing else in this folder is beyond POSIX.

// The program's own file's absolute name, NUL-ended; false when it cannot
// be told.
bool OwnFileName(char* out, size_t cap);
// Has the system send sig when the program's parent ends; 0 for nothing.
void SignalAtParentEnd(int sig);
// True when the process has ended and waits for its parent; false while it
// runs, or when that cannot be told.
bool ProcessEnded(pid_t pid);
// The system's own signals, beyond POSIX's, that would end a program by
// default but mean nothing to a lock, which ignores them with POSIX's: how
// many; *out the list.
int SystemStraySignals(const int** out);
// n bytes from the system's random source into out; false when it has none
// to give.
bool RandomBytes(uint8_t* out, size_t n);
// A new file in memory only, of no name, for sharing with another process
// (a display server's buffers); -1 when none can be made.
int MemoryFile();

// The folder name in the folder at (AT_FDCWD: the current one; name may be
// absolute), opened only to be walked through and asked of, even where the
// user may search it but not list it; a link at name is not followed (the
// open fails then, with ELOOP or ENOTDIR). -1 with errno set on failure.
int OpenToWalk(int at, const char* name);
// What the access ACL of the opened file or folder fd (name: its path, for
// where fd itself cannot be asked) lets others do: the permission bits (4
// read, 2 write) that it gives other users than the user and root, and
// other groups than root's and those ownGroup accepts, its mask applied; 0
// without an ACL, -1 when it cannot be read. The owning group and the
// others of the mode are judged apart, by the mode's bits.
int AclForOthers(int fd, const char* name, bool (*ownGroup)(gid_t));
// The password phrase hashed as setting (a hash of crypt(3)'s form, whose
// method, cost and salt are taken) says, NUL-ended into out; false when
// the method is not known, the setting is malformed or out is too small.
// The hashing's scratch memory is wiped.
bool HashPhrase(const char* phrase, const char* setting, char* out, size_t cap);
// A new setting for HashPhrase with method (such as "$y$") at its default
// cost and a fresh salt, NUL-ended into out; false when none can be made.
bool NewHashSetting(const char* method, char* out, size_t cap);

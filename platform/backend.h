// What each operating system's backend supplies, all of it: one backend per
// system (platform/posix, windows, dos), chosen by the build; the tests link
// a fake one (tests/fake). The rules built on the answers (limits, cuts, the
// path search and expansion, the setting's file, the streams) live once in
// the portable core. Names and texts are in the system's own bytes: code
// page 437 on DOS, UTF-8 on Windows, the locale's set on POSIX. Errors are
// the error numbers of platform/system.h, 0 meaning success; nothing here
// throws or prints. The types of the answers are platform/systypes.h's.
//
// Declared here are the functions only the core calls. The backend also
// supplies these, which the programs call and their headers describe:
//   platform/system.h   SetProgramStart, HideCommandLine, GuardMemory,
//                       TakeOverBreaks, EndProgram
//   platform/query.h    GetDateAndClock, DiskFreeBytes, DiskSizeBytes,
//                       GetDosVersion, ProgramPath
//   platform/console.h  BreakKeyOff, ConsoleEnd, ClearScreen, WriteText,
//                       WriteLine, PlaceCursor, KeyWaiting, ScreenLost,
//                       DropTypedKeys, NextKeyCode
//   platform/setting.h  kSettingNames
#pragma once
#include <cstdint>

#include "platform/shortstr.h"
#include "platform/system.h"
#include "platform/systypes.h"

// Paths: how this system spells them, and what it finds.
extern const PathDialect& SystemPaths;
// True when the name is an existing file, neither a directory nor a volume label.
bool SysIsFile(const SysPath& name);
// The current drive, 1 = A; 0 where the system has no drive letters.
int SysCurrentDrive();
// The drive's current directory without drive and leading separator ("" at the root); false when the drive cannot be read.
bool SysDriveDirectory(int drive, SysPath& out);
// The system's absolute name of a directory, ".." and links resolved its own way; false when it cannot tell.
bool SysRealDirectory(const SysPath& dir, SysPath& out);

// The environment.
// Starts a walk over the environment entries from the first, as they stand now.
void SysEnvRewind();
// The walk's next entry, NAME=value, whole: its length, with *bytes at it until the next call; -1 past the last, and after.
int SysEnvNext(const uint8_t** bytes);
// True where the system finds a variable whatever the case of its stored name (Windows keeps "Path").
bool SysEnvNamesIgnoreCase();

// The screen and the memory.
// The screen's columns and rows, measured at the program's start (readied for text first where that is needed); false when there is none.
bool SysScreenSize(int* columns, int* rows);
// The bytes of working memory that the system could still give the program.
int64_t SysAvailableMemory();

// The command line and the standard handles.
// Piece k (from 0) of the command tail in the system's own bytes: its length, *bytes at it; -1 past the last (the pieces join with a blank).
int CommandTailPiece(int k, const uint8_t** bytes);
// True where each piece is one argument that the system handed over apart (so a piece without a word was given empty on purpose); false where the whole tail is one piece as it was typed.
bool SysPiecesAreArguments();
// 0 and the handle's kind (HandleKind) in *kind, or the error number.
int SysHandleKind(int handle, uint8_t* kind);
// Hands all n bytes to the handle: 0, or the error number of the failure.
int SysWrite(int handle, uint8_t kind, const uint8_t* bytes, int n);
// One read request of at most n bytes: 0 with *got bytes (0 at the end), or the error number.
int SysRead(int handle, uint8_t kind, uint8_t* bytes, int n, int* got);
// Files named on the command line, read from start to end (lasu-utf8; only
// a backend that builds it supplies these). A name is in the system's own
// bytes.
// What the name is: 0 with *regular true for a regular file, which can be
// read again from its start; the error number for a name with nothing
// behind it or a folder.
int SysFileKind(const uint8_t* name, int n, bool* regular);
// Opens it for reading: 0 and the handle, or the error number.
int SysOpenFile(const uint8_t* name, int n, int* handle);
void SysCloseFile(int handle);
// The read position of a regular file's handle, and the way back to it.
int SysFilePosition(int handle, int64_t* at);
int SysSetFilePosition(int handle, int64_t at);
// Say's half: the code page 437 line (at most kMessageMost bytes, no line end) shown as the system shows text to a person.
void SysMessage(int handle, const uint8_t* line, int n);

// The system's character set.
// System text into code page 437, cut to the first most characters (1 to 255); false when one became "?" (no form, or no character).
bool SystemToCp437(const char* text, int n, Str255& out, int most = 255);
// A code page 437 text in the system's set, NUL-ended, for handing a name back; false when it does not fit in cap.
bool Cp437ToSystem(const Str255& text, char* out, int cap);

// The password setting: its places, one small file read and replaced, and the hash.
// Opens place k (from 0) of the search order for SysReadSetting, naming it (or, on a fault, the file or folder at fault) in where.
SettingState SysOpenSetting(int k, Str255& where);
// Up to n more bytes of the open setting: 0 with *got of them (0 at the end), or the error number.
int SysReadSetting(uint8_t* bytes, int n, int* got);
// Closes what SysOpenSetting opened.
void SysCloseSetting();
// Whether the user's own setting could be replaced now: kSettingOpen, or the fault of its place that would stop SysReplaceSetting (naming the folder at fault in where).
SettingState SysSettingPlace(Str255& where);
// Replaces the user's own setting by the text (LF lines, written with the system's line end) in one step; *tightened when its folder was made the owner's alone.
int SysReplaceSetting(const uint8_t* text, int n, Str255& where, bool* tightened);
// True when the line (*n bytes, NUL-ended, room for 256) is one whole hash of a method this system computes; may rewrite it as SysHashPassword writes (*n the new length).
bool SysHashUsable(char* line, int* n);
// The hash of the password (n > 0, no byte 0) as a setting's line in out, NUL-ended: like's method, cost and salt, or a fresh salt when like is null; its length, or 0.
int SysHashPassword(const uint8_t* text, int n, const char* like, char* out, int cap);

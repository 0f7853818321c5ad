// Whole texts streamed from the files that the command line names, or from
// standard input, in pieces larger than a text stream's: the program that
// prints a UTF-8 file (lasu-utf8). Errors are the error numbers of
// platform/system.h, 0 meaning success.
#pragma once
#include <cstdint>

#include "platform/shortstr.h"

// The command line's arguments as the system handed them over, each whole
// (a file name may hold blanks): how many, and argument k (from 1) in the
// system's own bytes, its length returned.
int ArgumentCount();
int Argument(int k, const uint8_t** bytes);
// Argument k in code page 437, for a line that names it.
void ArgumentShown(int k, Str255& out);

// What argument k names: 0 with *regular true for a regular file (one that
// can be read again from its start), or the error number (2 when nothing
// has the name, 5 for a folder).
int ArgumentFileKind(int k, bool* regular);
// Opens the file argument k names for reading: 0 and its handle, or the
// error number.
int OpenArgumentFile(int k, int* handle);
void CloseFile(int handle);

// The kind of a handle (HandleKind), 0 or the error number.
int HandleKindOf(int handle, uint8_t* kind);
// The read position of a regular file's handle, and the way back to it.
int ReadPosition(int handle, int64_t* at);
int ReturnTo(int handle, int64_t at);
// One read request of at most n bytes, the bytes as they are (a terminal's
// too): 0 with *got (0 at the end), or the error number.
int ReadPiece(int handle, uint8_t* bytes, int n, int* got);
// Hands all n bytes to the handle of that kind: 0 or the error number.
int WritePiece(int handle, uint8_t kind, const uint8_t* bytes, int n);

// A line for a person on the handle as Say writes it, but whole however
// long: a line that scripts look for as it stands.
void SayWhole(int handle, const char* text);

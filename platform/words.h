// Command-line words: the command tail split at every run of bytes 0 to 32;
// no quoting, so a word never holds a blank and is never empty.
#pragma once
#include "platform/shortstr.h"

// Words of the program's own command line.
int WordCount();
// Word number i (from 1) in code page 437, cut to its first most
// characters (1 to 255); "" when there is no such word. False when those
// characters hold one that code page 437 has no form for (or bytes that are
// no character in the system's set): out then shows each such character as
// "?", and so never names the word. Characters past the cut are not judged.
bool Word(int i, Str255& out, int most = 255);

// True when the system handed over an argument that holds no word, as a
// quoted variable that is unset or blank gives; never where the tail is one
// piece as typed, whose blanks make no argument.
bool EmptyWordGiven();

// The splitter itself, over one piece of a command tail.
int CountWordsIn(const uint8_t* tail, int n);
// Finds word k (from 1) of the piece; false when it has fewer words.
bool FindWordIn(const uint8_t* tail, int n, int k, int* start, int* len);

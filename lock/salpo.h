// The screen lock's routine and its exit codes.
#pragma once

#include "platform/console.h"

constexpr int kExitUnlocked = 0;
constexpr int kExitNoTerminal = 1;  // no terminal to lock: nothing was locked
constexpr int kExitNoSetting = 2;   // no password given and no setting to read
constexpr int kExitBadWord = 4;     // two or more words, an empty one, a character code page 437
                                    // lacks, or a word that the system shows to other programs
constexpr int kExitNotHeld = 5;     // a console or display that could not be held: nothing was locked
static_assert(kExitConsoleGone != kExitNoTerminal && kExitConsoleGone != kExitNoSetting &&
              kExitConsoleGone != kExitBadWord && kExitConsoleGone != kExitNotHeld);

// Locks the screen until the right password is typed, then ends the program.
[[noreturn]] void Salpo();

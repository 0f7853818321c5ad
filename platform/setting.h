// The screen lock's own password setting, and the command line that may
// carry a password. The setting holds a salted hash of the password in its
// normalised form (code page 437, upper case), never the password itself.
#pragma once
#include <cstdint>

#include "platform/shortstr.h"

// Finds and reads the setting: the user's own first, then the shipped one.
// False when the first setting found cannot be read or holds no usable hash,
// or when there is none.
bool LoadPasswordSetting();
// True when the normalised text is the password of the loaded setting. A
// text holding the byte 0 never is.
bool PasswordSettingMatches(const uint8_t* text, int n);
// Makes the normalised text the user's own setting, replacing the old one in
// one step; where names the file. 0, or the system's error number.
int StorePasswordSetting(const uint8_t* text, int n, Str255& where);

// Blanks the program's command-line words in the process's own memory, so
// that other users of the machine no longer see them.
void HideCommandLine();

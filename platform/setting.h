// The screen lock's own password setting, and the command line that may
// carry a password. The setting holds a salted hash of the password in its
// normalised form (code page 437, upper case), never the password itself.
#pragma once
#include <cstdint>

#include "platform/rows.h"
#include "platform/shortstr.h"
#include "platform/systypes.h"

// Finds and reads the setting: the first of the backend's places that holds
// anything is the setting. False when that one is unusable (SayPasswordSetting-
// Fault tells why), or when no place holds a setting at all.
bool LoadPasswordSetting();
struct SettingTexts;
// Says on standard error why the last LoadPasswordSetting found no usable
// setting, naming the file or folder at fault. A continuation says it
// without the program's name (texts.program) in front, as the second line
// of another program's message.
void SayPasswordSettingFault(const SettingTexts& texts, bool continuation = false);
// True when the normalised text is the password of the loaded setting. An
// empty text, or one holding the byte 0, never is.
bool PasswordSettingMatches(const uint8_t* text, int n);
// Says on standard error how to mend what the last LoadPasswordSetting
// found at fault, and that the password is then to be set again.
void SayPasswordSettingMend(const SettingTexts& texts);
// Makes the normalised text the user's own setting, replacing the old one in
// one step, with the texts' header line first; where names the file (empty
// when no file could be named). 0, or the system's error number.
int StorePasswordSetting(const SettingTexts& texts, const uint8_t* text, int n, Str255& where);
// Whether the user's own setting can be stored where StorePasswordSetting
// would put it, asked before the password is: when not, SayPassword-
// SettingFault tells why.
bool PasswordSettingPlaceUsable();

// The system's own names in what the programs tell of the setting, in
// code page 437; each backend defines them. The sentences are the core's
// and the programs'.
struct SettingNames {
  const char* companion;   // the program that sets the password, as it is started
  const char* helpOption;  // the option that asks the companion for its help
  const char* ownPlace;    // where the user's own setting is kept ("tiedostoon ...")
  const char* manual;      // where to read more
  const char* configVariable;  // the environment's name for the folder of settings
  const char* home;  // what gives the user's own folder, before "ei löydy" ("käyttäjän kotihakemistoa")
};
extern const SettingNames kSettingNames;

// The backend's half (platform/backend.h) is the places (what each gives is
// a SettingState, platform/systypes.h), one small file read and replaced,
// and the hash. The rules over them (which place counts, the file's lines,
// what the password may hold, the comparison) are the core's.

// The words of what is said of the setting, and of its file's first line,
// in code page 437: the program's own (lock/settingtexts.cpp), handed in.
// The core puts them together with the names of places and programs. Each
// table has a row for every state (SettingRows::Of, from pairs).
using SettingRows = Rows<SettingState, kSettingStates>;
struct SettingTexts {
  const char* header;     // the written file's first line, ending in LF
  const char* tightened;  // the folder was open to others' writing and no longer is (null: never)
  const char* program;    // the program's name, before the variable's in a fault line
  const char* again;      // to set the password again, the companion's name following
  // Why no setting was found, for each state (null: nothing to say); the
  // file or folder follows, or for kSettingNoConfigFolder the program and
  // the variable's name come first, for kSettingNoHome the program and what
  // gives the user's folder (kSettingNames.home).
  SettingRows fault;
  // How to mend each fault, the file or folder following; null where only
  // mendOther, the general advice, fits.
  SettingRows mend;
  const char* mendOther;
  // The end of the companion's line when no place for the user's own
  // setting could be named at all, after kSettingNames.home.
  const char* nowhere;
};

// The screen lock's own password setting, and the command line that may
// carry a password. The setting holds a salted hash of the password in its
// normalised form (code page 437, upper case), never the password itself.
#pragma once
#include <cstdint>

#include "platform/shortstr.h"

// Finds and reads the setting: the first of the backend's places that holds
// anything is the setting. False when that one is unusable (SayPasswordSetting-
// Fault tells why), or when no place holds a setting at all.
bool LoadPasswordSetting();
// Says on standard error why the last LoadPasswordSetting found no usable
// setting, naming the file or folder at fault.
void SayPasswordSettingFault();
// True when the normalised text is the password of the loaded setting. An
// empty text, or one holding the byte 0, never is.
bool PasswordSettingMatches(const uint8_t* text, int n);
// Says on standard error how to mend what the last LoadPasswordSetting
// found at fault, and that the password is then to be set again.
void SayPasswordSettingMend();
// Makes the normalised text the user's own setting, replacing the old one in
// one step; where names the file (empty when no file could be named). 0, or
// the system's error number.
int StorePasswordSetting(const uint8_t* text, int n, Str255& where);

// Blanks the program's command-line words in the process's own memory, so
// that other users of the machine no longer see them.
void HideCommandLine();

// The system's own names in what the programs tell of the setting, in
// code page 437; each backend defines them. The sentences are the core's
// and the programs'.
struct SettingNames {
  const char* companion;   // the program that sets the password, as it is started
  const char* helpOption;  // the option that asks the companion for its help
  const char* ownPlace;    // where the user's own setting is kept ("tiedostoon ...")
  const char* manual;      // where to read more
  const char* configVariable;  // the environment's name for the folder of settings
};
extern const SettingNames kSettingNames;

// The backend's half: the places, one small file read and replaced, and the
// hash. The rules over them (which place counts, the file's lines, what the
// password may hold, the comparison) are the core's.

// What a place gives. Every value after kSettingOpen is a fault of the place:
// the setting is unusable, and no later place is looked at.
enum SettingState : uint8_t {
  kSettingOpen,           // the file is open for SysReadSetting
  kSettingAbsent,         // nothing there: the next place is looked at
  kSettingPastLast,       // there is no such place
  kSettingUnreadable,     // the system refused to open or read it
  kSettingNotFile,        // a folder, a FIFO or a device, not a regular file
  kSettingLinkNowhere,    // a symbolic link that leads to nothing
  kSettingNotOwned,       // the file belongs to another user
  kSettingWritable,       // all users may write the file
  kSettingFolderNotOwned, // a folder on its way belongs to another user
  kSettingFolderWritable, // others may write a folder on its way (not sticky)
  kSettingNotFolder,      // a name on its way is no folder
  kSettingNoHome,         // the user's own folder cannot be found
  kSettingNoConfigFolder, // the configuration folder the environment names is missing
  kSettingTooBig,         // longer than any setting can be
  kSettingZeroByte,       // a byte 0 in the file
  kSettingNoHash,         // no line holds a hash
  kSettingBadHash,        // the line is no complete hash of a method this system has
  kSettingTwoHashes,      // more than one line that is not a comment
  kSettingGroupWritable,  // a group not the user's own private one may write the file
  kSettingFolderGroupWritable,  // ... or a folder on its way (not sticky)
};

// Opens place k (from 0) of the search order for SysReadSetting, naming it in
// where; on a fault, where names the file or folder at fault.
SettingState SysOpenSetting(int k, Str255& where);
// Up to n more bytes of the open setting: 0 with *got of them (0 at the
// end), or the error number.
int SysReadSetting(uint8_t* bytes, int n, int* got);
// Closes what SysOpenSetting opened.
void SysCloseSetting();
// Replaces the user's own setting by the text (lines ending in LF, written
// with this system's line end) in one step, so that no reader ever sees a
// part of it; where names the file. *tightened when the file's folder was
// open to others' writing and no longer is. 0, or the error number.
int SysReplaceSetting(const uint8_t* text, int n, Str255& where, bool* tightened);
// True when the line (*n bytes, NUL-ended, in a buffer of 256) is one
// complete hash of a method this system computes: method, cost, salt and the
// whole hash part. It may bring the line into the form SysHashPassword
// writes (*n then tells the new length).
bool SysHashUsable(char* line, int* n);
// The hash of the password's bytes (n > 0, no byte 0) as a setting's line,
// NUL-ended in out: with the method, cost and salt of like (a usable line),
// or with a fresh salt when like is null. Its length, or 0 when the system
// cannot compute it.
int SysHashPassword(const uint8_t* text, int n, const char* like, char* out, int cap);

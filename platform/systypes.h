// The types that the backend's answers are given in (platform/backend.h),
// at the bottom so that the core's rules above them and the backend below
// them both take them from here: a name in the system's own bytes, how the
// system spells its paths, and what a place of the password setting holds.
#pragma once
#include <cstdint>

// A name in the system's own bytes: room for 255 characters of up to four
// bytes each. Storing more keeps the first bytes.
constexpr int kSysPath = 1020;
struct SysPath {
  uint16_t len;
  uint8_t text[kSysPath];
};

// The n bytes as the name, cut to the room there is.
inline void AssignPath(SysPath& s, const uint8_t* bytes, int n) {
  s.len = 0;
  for (int i = 0; i < n && s.len < kSysPath; i++) s.text[s.len++] = bytes[i];
}

struct PathDialect {
  uint8_t separator;      // between directory names
  uint8_t listSeparator;  // between the directories of a search list
  bool drives;            // names may begin with a drive letter and ":"
  bool upperCase;         // expansion turns a-z into A-Z
  bool emptyIsCurrent;    // an empty list entry is the current directory,
                          // not the root
  bool systemDotDot;      // ".." is the parent of what the system finds
                          // (links followed), not a text rule
  uint16_t longest;       // the longest name that is probed or expanded
};

// What a place of the password setting gives. Every value after
// kSettingOpen is a fault of the place: the setting is unusable, and no
// later place is looked at.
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
  kSettingReadable,       // others than the owner may read the user's own setting
  kSettingAclWritable,    // an access ACL lets another user write the file or a folder on its way
  kSettingForeignLink,    // another user's link in a sticky folder open to all
  kSettingFolderEmpty,    // the setting's own folder is there, without the file
  kSettingFolderReadOnly, // the folder the user's own setting goes to cannot be written
  kSettingHomeMissing,    // the home folder that the user's own setting lies in is not there
  kSettingStates  // not a state: their count
};

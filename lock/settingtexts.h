// SALPO's words on its password setting, for the layer's setting routines
// (platform/setting.h), and the companion's words that name the system's
// own things. Each system has its own table of them: DOS knows no owners,
// groups, links or home folders and never shows such words
// (lock/dos/settingtexts.cpp); the systems that have them share one
// (lock/usertexts.cpp), beside their own (lock/posix/consoletexts.cpp,
// lock/windows/consoletexts.cpp). The build picks them (BACKEND_LOCK_TEXTS);
// the words that all say are written once, here and in lock/settingtexts.cpp.
#pragma once
#include "platform/console.h"
#include "platform/rows.h"
#include "platform/setting.h"

extern const SettingTexts kSalpoSettingTexts;
extern const char kCompanionName[];  // the companion's own name, in its version line
extern const char kAskedFrom[];      // where it asks the password from, in its help
// The companion's line when the user's own setting has no place to go,
// before the cause.
extern const char kCompanionNoPlace[];

// Why nothing was locked or asked, for each value BreakKeyOff gives but
// kConsoleTaken, in the system's own table (null: its console never gives
// that value): SALPO's line and the help after it (null: none), and the
// companion's line. Each names the system's own things (Wine, Wayland,
// tmux, the console's switching), so a system carries only its own.
struct Refusal {
  const char* line;
  const char* help;
};
extern const Rows<ConsoleTake, kConsoleTakes, Refusal> kLockRefusals;
extern const Rows<ConsoleTake, kConsoleTakes> kCompanionRefusals;
// The systems with terminals or console windows (lock/usertexts.cpp): no
// terminal or console to take.
extern const char kLockNoTerminal[], kCompanionNoTerminal[];

// What every system may find wrong with a setting.
extern const char kSettingProgram[], kSettingAgain[], kMendRemove[], kMendOther[];
extern const char kFaultNowhere[], kFaultUnreadable[], kFaultNotFile[], kFaultTooBig[],
    kFaultZeroByte[], kFaultNoHash[], kFaultBadHash[], kFaultTwoHashes[];

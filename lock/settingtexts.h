// SALPO's words on its password setting, for the layer's setting routines
// (platform/setting.h), and the companion's words that name the system's
// own things. Each system has its own table of them: DOS knows no owners,
// groups, links or home folders and never shows such words
// (lock/dos/settingtexts.cpp); the systems that have them share one
// (lock/usertexts.cpp). The build picks one (BACKEND_LOCK_TEXTS); the words
// that both say are written once, here and in lock/settingtexts.cpp.
#pragma once
#include "platform/setting.h"

extern const SettingTexts kSalpoSettingTexts;
extern const char kCompanionName[];  // the companion's own name, in its version line
extern const char kAskedFrom[];      // where it asks the password from, in its help
// Why the companion could ask nothing: no terminal, or run in the
// background ("" where the console is always the program's).
extern const char kCompanionNoTerminal[], kCompanionInBackground[];
// Why the companion asked nothing on a console whose switching another
// program holds ("" where there is no such console).
extern const char kCompanionSwitchedElsewhere[];
// Why the companion asked nothing on a terminal that would not keep the
// password to itself (Wine's Unix terminal; "" where there is none).
extern const char kCompanionNotHeld[];
// The companion's line when the user's own setting has no place to go,
// before the cause.
extern const char kCompanionNoPlace[];

// What every system may find wrong with a setting.
extern const char kSettingProgram[], kSettingAgain[], kMendRemove[], kMendOther[];
extern const char kFaultNowhere[], kFaultUnreadable[], kFaultNotFile[], kFaultTooBig[],
    kFaultZeroByte[], kFaultNoHash[], kFaultBadHash[], kFaultTwoHashes[];

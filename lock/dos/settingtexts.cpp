// What SALPO and SALPOAS say of the password setting on DOS, and the first
// line of the file SALPOAS writes. DOS keeps no owners, groups or links, and
// the settings lie beside the program: only the faults it can meet have
// words here.
#include "lock/settingtexts.h"

const char kCompanionName[] = "SALPOAS";
const char kAskedFrom[] = "n\x84pp\x84imist\x94lt\x84";
// A PC always has its screen and keyboard, and runs one program.
const char kCompanionNoTerminal[] = "";
const char kCompanionInBackground[] = "";
const char kCompanionSwitchedElsewhere[] = "";
const char kCompanionNotHeld[] = "";
const char kCompanionNoPlace[] = "SALPOAS: omaa asetusta ei voi tallentaa, joten salasanaa ei kysytty:";

const SettingTexts kSalpoSettingTexts = {
    "# SALPO: salasanan tiiviste (SALPOAS)\n",
    nullptr,  // DOS has no rights to tighten
    kSettingProgram,
    kSettingAgain,
    {
        nullptr,  // kSettingOpen
        nullptr,  // kSettingAbsent
        kFaultNowhere,  // kSettingPastLast
        kFaultUnreadable,  // kSettingUnreadable
        kFaultNotFile,  // kSettingNotFile
        nullptr,  // kSettingLinkNowhere
        nullptr,  // kSettingNotOwned
        nullptr,  // kSettingWritable
        nullptr,  // kSettingFolderNotOwned
        nullptr,  // kSettingFolderWritable
        nullptr,  // kSettingNotFolder
        // The program's own folder, where the settings lie, is unknown.
        " ei tiedet\x84, joten asetusta ei voi etsi\x84.",  // after "SALPO: " and kSettingNames.home
        nullptr,  // kSettingNoConfigFolder
        kFaultTooBig,  // kSettingTooBig
        kFaultZeroByte,  // kSettingZeroByte
        kFaultNoHash,  // kSettingNoHash
        kFaultBadHash,  // kSettingBadHash
        kFaultTwoHashes,  // kSettingTwoHashes
    },
    {
        nullptr,  // kSettingOpen
        nullptr,  // kSettingAbsent
        nullptr,  // kSettingPastLast
        nullptr,  // kSettingUnreadable
        kMendRemove,  // kSettingNotFile
    },
    kMendOther,
    " ei tiedet\x84, joten omalle asetukselle ei ole paikkaa.",  // after kSettingNames.home
};

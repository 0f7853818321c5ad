// What SALPO and SALPOAS say of the password setting on DOS, and the first
// line of the file SALPOAS writes. DOS keeps no owners, groups or links, and
// the settings lie beside the program: only the faults it can meet have
// words here.
#include "lock/settingtexts.h"

const char kCompanionName[] = "SALPOAS";
const char kAskedFrom[] = "n\x84pp\x84imist\x94lt\x84";
const char kCompanionNoPlace[] = "SALPOAS: omaa asetusta ei voi tallentaa, joten salasanaa ei kysytty:";

const SettingTexts kSalpoSettingTexts = {
    "# SALPO: salasanan tiiviste (SALPOAS)\n",
    nullptr,  // DOS has no rights to tighten
    kSettingProgram,
    kSettingAgain,
    SettingRows::Of({
        {kSettingOpen, nullptr},
        {kSettingAbsent, nullptr},
        {kSettingPastLast, kFaultNowhere},
        {kSettingUnreadable, kFaultUnreadable},
        {kSettingNotFile, kFaultNotFile},
        {kSettingLinkNowhere, nullptr},
        {kSettingNotOwned, nullptr},
        {kSettingWritable, nullptr},
        {kSettingFolderNotOwned, nullptr},
        {kSettingFolderWritable, nullptr},
        {kSettingNotFolder, nullptr},
        // The program's own folder, where the settings lie, is unknown;
        // after "SALPO: " and kSettingNames.home.
        {kSettingNoHome, " ei tiedet\x84, joten asetusta ei voi etsi\x84."},
        {kSettingNoConfigFolder, nullptr},
        {kSettingTooBig, kFaultTooBig},
        {kSettingZeroByte, kFaultZeroByte},
        {kSettingNoHash, kFaultNoHash},
        {kSettingBadHash, kFaultBadHash},
        {kSettingTwoHashes, kFaultTwoHashes},
        {kSettingGroupWritable, nullptr},
        {kSettingFolderGroupWritable, nullptr},
        {kSettingReadable, nullptr},
        {kSettingAclWritable, nullptr},
        {kSettingForeignLink, nullptr},
        {kSettingFolderEmpty, nullptr},
        {kSettingFolderReadOnly, nullptr},
        {kSettingHomeMissing, nullptr},
    }),
    SettingRows::Of({
        {kSettingOpen, nullptr},
        {kSettingAbsent, nullptr},
        {kSettingPastLast, nullptr},
        {kSettingUnreadable, nullptr},
        {kSettingNotFile, kMendRemove},
        {kSettingLinkNowhere, nullptr},
        {kSettingNotOwned, nullptr},
        {kSettingWritable, nullptr},
        {kSettingFolderNotOwned, nullptr},
        {kSettingFolderWritable, nullptr},
        {kSettingNotFolder, nullptr},
        {kSettingNoHome, nullptr},
        {kSettingNoConfigFolder, nullptr},
        {kSettingTooBig, nullptr},
        {kSettingZeroByte, nullptr},
        {kSettingNoHash, nullptr},
        {kSettingBadHash, nullptr},
        {kSettingTwoHashes, nullptr},
        {kSettingGroupWritable, nullptr},
        {kSettingFolderGroupWritable, nullptr},
        {kSettingReadable, nullptr},
        {kSettingAclWritable, nullptr},
        {kSettingForeignLink, nullptr},
        {kSettingFolderEmpty, nullptr},
        {kSettingFolderReadOnly, nullptr},
        {kSettingHomeMissing, nullptr},
    }),
    kMendOther,
    " ei tiedet\x84, joten omalle asetukselle ei ole paikkaa.",  // after kSettingNames.home
};

// A PC always has its screen and keyboard, and runs one program: the
// console is always taken, and nothing is said of any other case. Tables
// of no text at all, every entry empty, whatever values come.
const Rows<ConsoleTake, kConsoleTakes, Refusal> kLockRefusals = {};
const Rows<ConsoleTake, kConsoleTakes> kCompanionRefusals = {};

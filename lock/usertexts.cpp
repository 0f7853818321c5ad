// What SALPO and SALPO-ASETUS say of the password setting on the systems
// whose files have owners, groups, links and a home folder (POSIX,
// Windows), the first line of the file SALPO-ASETUS writes, and what both
// say without a terminal. Where the companion asks from, and why else
// nothing was locked or asked, are the system's own (posix/consoletexts.cpp,
// a terminal; windows/consoletexts.cpp, the keyboard of a console window).
#include "lock/settingtexts.h"

// Supplies the Finnish wording that the lock and its companion use for password setting faults
// where files have owners, groups, links and a home folder. The code is constant data: the setting
// table at the end pairs each setting state with a fault line and, where there is one, a line on
// how to mend it. Letters outside ASCII are code page 437 bytes written as hex escapes. An escape
// swallows every hex digit after it, so a literal must be split where a digit or a letter from a
// to f would follow. The header's extern declarations give these const objects external linkage.
const char kCompanionName[] = "salpo-asetus";
// The Windows refusal table puts this in its kNoConsole row with a null help text, so the line has
// to explain itself alone.
const char kLockNoTerminal[] =
    "SALPO: p\x84\x84tett\x84 ei ole, joten mit\x84\x84n ei lukittu.";
const char kCompanionNoTerminal[] =
    "SALPO-ASETUS: p\x84\x84tett\x84 ei ole, joten salasanaa ei voi kysy\x84.";
// Ends at the colon without a blank, unlike the mend lines below, so text joined straight on would
// touch it.
const char kCompanionNoPlace[] =
    "SALPO-ASETUS: omaa asetusta ei voi tallentaa, joten salasanaa ei kysytty:";

// Serves both the folder open to everyone and the one open to its group, since go-w clears both
// write bits: mode 775 becomes 755.
static const char kMendFolder[] =
    "Korjaus: poista muilta kirjoitusoikeus kansioon, esimerkiksi chmod go-w ";
static const char kMendFile[] =
    "Korjaus: poista muilta kirjoitusoikeus tiedostoon, esimerkiksi chmod go-w ";
// Gives no chmod example, because changing the mode leaves the owner as it was.
static const char kMendOwner[] =
    "Korjaus: asetuksen polulla saa olla vain omia tai yll\x84pit\x84j\x84n (root) "
    "kansioita ja tiedostoja; siirr\x84 asetus omaan kansioosi tai pyyd\x84 "
    "yll\x84pit\x84j\x84\x84 korjaamaan omistaja: ";
// Here go-w would not help: it leaves 644 unchanged, while 600 also takes the read bits from group
// and others.
static const char kMendReadable[] = "Korjaus: poista muilta lukuoikeus, esimerkiksi chmod 600 ";
// The -b option removes all extended entries of the list and keeps the base ones for owner, group
// and others.
static const char kMendAcl[] = "Korjaus: poista k\x84ytt\x94oikeuslista, esimerkiksi setfacl -b ";

// The initialisers go by position, so their order must match the fields of SettingTexts. Both row
// tables list the same states in the same order, the fault first and its mending second:
// kSettingGroupWritable gives the group's fault line, then kMendFile. A new state needs a row in
// each. Texts ending in a colon and a blank leave room for a name behind them.
const SettingTexts kSalpoSettingTexts = {
    "# SALPO: salasanan tiiviste (salpo-asetus)\n",
    "Asetuskansioon saivat kirjoittaa muutkin; nyt siihen saa kirjoittaa vain omistaja.",
    kSettingProgram,
    kSettingAgain,
    SettingRows::Of({
        {kSettingOpen, nullptr},
        {kSettingAbsent, nullptr},
        {kSettingPastLast, kFaultNowhere},
        {kSettingUnreadable, kFaultUnreadable},
        {kSettingNotFile, kFaultNotFile},
        {kSettingLinkNowhere, "SALPO: asetuksen symbolinen linkki ei johda mihink\x84\x84n: "},
        {kSettingNotOwned, "SALPO: asetustiedosto kuuluu toiselle k\x84ytt\x84j\x84lle: "},
        {kSettingWritable, "SALPO: muutkin kuin omistaja voivat kirjoittaa asetustiedostoon: "},
        {kSettingFolderNotOwned,
         "SALPO: asetuksen polulla oleva kansio kuuluu toiselle k\x84ytt\x84j\x84lle: "},
        {kSettingFolderWritable, "SALPO: muut voivat kirjoittaa asetuksen polulla olevaan kansioon: "},
        {kSettingNotFolder, "SALPO: asetuksen polulla oleva nimi ei ole kansio: "},
        // After "SALPO: " and kSettingNames.home.
        {kSettingNoHome, " ei l\x94ydy, joten omaa asetusta ei voi etsi\x84."},
        // After "SALPO: " and the variable's name.
        {kSettingNoConfigFolder, " nime\x84\x84 kansion, jota ei ole: "},
        {kSettingTooBig, kFaultTooBig},
        {kSettingZeroByte, kFaultZeroByte},
        {kSettingNoHash, kFaultNoHash},
        {kSettingBadHash, kFaultBadHash},
        {kSettingTwoHashes, kFaultTwoHashes},
        {kSettingGroupWritable,
         "SALPO: asetustiedostoon voivat kirjoittaa muutkin sen ryhm\x84n j\x84senet: "},
        {kSettingFolderGroupWritable,
         "SALPO: asetuksen polulla olevaan kansioon voivat kirjoittaa muutkin sen ryhm\x84n j\x84senet: "},
        {kSettingReadable, "SALPO: muutkin kuin omistaja voivat lukea asetustiedoston: "},
        {kSettingAclWritable,
         "SALPO: k\x84ytt\x94oikeuslista (ACL) antaa muillekin kirjoitusoikeuden: "},
        {kSettingForeignLink,
         "SALPO: asetuksen polulla on toisen k\x84ytt\x84j\x84n linkki kansiossa, "
         "johon kaikki voivat kirjoittaa: "},
        {kSettingFolderEmpty, "SALPO: asetuskansiossa ei ole asetustiedostoa: "},
        {kSettingFolderReadOnly, "SALPO: asetuksen kansioon ei voi kirjoittaa: "},
        {kSettingHomeMissing, "SALPO: kotihakemistoa ei ole, joten omaa asetusta ei voi lukea: "},
    }),
    SettingRows::Of({
        {kSettingOpen, nullptr},
        {kSettingAbsent, nullptr},
        {kSettingPastLast, nullptr},
        {kSettingUnreadable, nullptr},
        {kSettingNotFile, kMendRemove},
        {kSettingLinkNowhere, kMendRemove},
        {kSettingNotOwned, kMendOwner},
        {kSettingWritable, kMendFile},
        {kSettingFolderNotOwned, kMendOwner},
        {kSettingFolderWritable, kMendFolder},
        {kSettingNotFolder, kMendRemove},
        {kSettingNoHome, nullptr},
        {kSettingNoConfigFolder, nullptr},
        {kSettingTooBig, nullptr},
        {kSettingZeroByte, nullptr},
        {kSettingNoHash, nullptr},
        {kSettingBadHash, nullptr},
        {kSettingTwoHashes, nullptr},
        {kSettingGroupWritable, kMendFile},
        {kSettingFolderGroupWritable, kMendFolder},
        {kSettingReadable, kMendReadable},
        {kSettingAclWritable, kMendAcl},
        {kSettingForeignLink, kMendRemove},
        {kSettingFolderEmpty, kMendRemove},
        {kSettingFolderReadOnly, nullptr},
        {kSettingHomeMissing, nullptr},
    }),
    kMendOther,
    " ei l\x94ydy, joten omalle asetukselle ei ole paikkaa.",  // after kSettingNames.home
};

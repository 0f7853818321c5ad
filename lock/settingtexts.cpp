// What SALPO and SALPO-ASETUS say of the password setting, and the first
// line of the file SALPO-ASETUS writes.
#include "lock/settingtexts.h"

// Keeps the Finnish wording of the password setting's faults and remedies in one constant table. A
// caller with a setting state and the name at fault finds both texts at that state's place and
// adds the name after them. Nothing here runs or changes. The bytes are code page 437, where \x84
// is a-umlaut and \x94 o-umlaut; a hex escape swallows any hex digit behind it, so a following a-f
// or digit needs the literal split.
static const char kMendFolder[] =
    "Korjaus: poista muilta kirjoitusoikeus kansioon, esimerkiksi chmod go-w ";
// go-w takes the write right from group and others and leaves the owner's alone, so the same text
// answers both kSettingWritable and kSettingGroupWritable.
static const char kMendFile[] =
    "Korjaus: poista muilta kirjoitusoikeus tiedostoon, esimerkiksi chmod go-w ";
// Advice instead of a command, as an ordinary user cannot normally change the owner of another's
// file. The blank closing each piece keeps the joined words apart.
static const char kMendOwner[] =
    "Korjaus: asetuksen tiell\x84 saa olla vain omia tai yll\x84pit\x84j\x84n (root) "
    "kansioita ja tiedostoja; siirr\x84 asetus omaan kansioosi tai pyyd\x84 "
    "yll\x84pit\x84j\x84\x84 korjaamaan omistaja: ";
static const char kMendRemove[] = "Korjaus: poista tai korjaa ";

// The two inner lists run in parallel by state, 21 entries each: entry 6, kSettingNotOwned, has
// its fault in the first and kMendOwner in the second. A new state needs a line at the same place
// in both, or later texts shift. The 64 KiB is spelt out in its text and must follow the limit.
const SettingTexts kSalpoSettingTexts = {
    "# SALPO: salasanan tiiviste (salpo-asetus)\n",
    "Asetuskansioon saivat kirjoittaa muutkin; nyt siihen saa kirjoittaa vain omistaja.",
    "SALPO: ",
    "Aseta salasana sitten uudelleen ohjelmalla ",
    {
        nullptr,  // kSettingOpen
        nullptr,  // kSettingAbsent
        "SALPO: asetusta ei l\x94ytynyt mist\x84\x84n.",
        "SALPO: asetusta ei voi lukea: ",
        "SALPO: asetus ei ole tavallinen tiedosto: ",
        "SALPO: asetuksen symbolinen linkki ei johda mihink\x84\x84n: ",
        "SALPO: asetustiedosto kuuluu toiselle k\x84ytt\x84j\x84lle: ",
        "SALPO: muutkin kuin omistaja voivat kirjoittaa asetustiedostoon: ",
        "SALPO: asetuksen tiell\x84 oleva kansio kuuluu toiselle k\x84ytt\x84j\x84lle: ",
        "SALPO: muut voivat kirjoittaa asetuksen tiell\x84 olevaan kansioon: ",
        "SALPO: asetuksen tiell\x84 oleva nimi ei ole kansio: ",
        " ei l\x94ydy, joten omaa asetusta ei voi etsi\x84.",  // after "SALPO: " and kSettingNames.home
        " nime\x84\x84 kansion, jota ei ole: ",  // after "SALPO: " and the variable's name
        "SALPO: asetustiedosto on liian suuri (yli 64 KiB): ",
        "SALPO: asetustiedostossa on tavu 0: ",
        "SALPO: asetustiedostossa ei ole salasanan tiivistett\x84: ",
        "SALPO: asetustiedoston tiiviste ei ole kokonainen tai sen menetelm\x84\x84 ei tunneta: ",
        "SALPO: asetustiedostossa on useampi kuin yksi tiivisterivi: ",
        "SALPO: asetustiedostoon voivat kirjoittaa muutkin sen ryhm\x84n j\x84senet: ",
        "SALPO: asetuksen tiell\x84 olevaan kansioon voivat kirjoittaa muutkin sen ryhm\x84n j\x84senet: ",
        "SALPO: asetuskansiossa ei ole asetustiedostoa: ",
    },
    {
        nullptr,  // kSettingOpen
        nullptr,  // kSettingAbsent
        nullptr,  // kSettingPastLast
        nullptr,  // kSettingUnreadable
        kMendRemove,  // kSettingNotFile
        kMendRemove,  // kSettingLinkNowhere
        kMendOwner,  // kSettingNotOwned
        kMendFile,  // kSettingWritable
        kMendOwner,  // kSettingFolderNotOwned
        kMendFolder,  // kSettingFolderWritable
        kMendRemove,  // kSettingNotFolder
        nullptr,  // kSettingNoHome
        nullptr,  // kSettingNoConfigFolder
        nullptr,  // kSettingTooBig
        nullptr,  // kSettingZeroByte
        nullptr,  // kSettingNoHash
        nullptr,  // kSettingBadHash
        nullptr,  // kSettingTwoHashes
        kMendFile,  // kSettingGroupWritable
        kMendFolder,  // kSettingFolderGroupWritable
        kMendRemove,  // kSettingFolderEmpty
    },
    "Korjaus: tarkista ",
};

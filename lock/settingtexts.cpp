// What SALPO and SALPO-ASETUS say of the password setting on every system;
// the system's own table (lock/settingtexts.h) puts them in their places.
#include "lock/settingtexts.h"

const char kSettingProgram[] = "SALPO: ";
const char kSettingAgain[] = "Aseta salasana sitten uudelleen ohjelmalla ";
const char kMendRemove[] = "Korjaus: poista tai korjaa ";
const char kMendOther[] = "Korjaus: tarkista ";

const char kFaultNowhere[] = "SALPO: asetusta ei l\x94ytynyt mist\x84\x84n.";
const char kFaultUnreadable[] = "SALPO: asetusta ei voi lukea: ";
const char kFaultNotFile[] = "SALPO: asetus ei ole tavallinen tiedosto: ";
const char kFaultTooBig[] = "SALPO: asetustiedosto on liian suuri (yli 64 KiB): ";
const char kFaultZeroByte[] = "SALPO: asetustiedostossa on tavu 0: ";
const char kFaultNoHash[] = "SALPO: asetustiedostossa ei ole salasanan tiivistett\x84: ";
const char kFaultBadHash[] =
    "SALPO: asetustiedoston tiiviste ei ole kokonainen tai sen menetelm\x84\x84 ei tunneta: ";
const char kFaultTwoHashes[] = "SALPO: asetustiedostossa on useampi kuin yksi tiivisterivi: ";

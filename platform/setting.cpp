// The password setting's rules, the same on every system. The backend names
// its places in order and opens one; the first place that holds anything is
// the setting, and an unusable one ends the search: it never falls through to
// a later place, whose password may be the shipped one. The file is lines of
// text: an optional UTF-8 byte-order mark (as editors write), comment lines
// beginning with "#", blank lines, and exactly one line holding the hash in
// the backend's text form; blanks around it do not count. A second such line
// makes the file mean two things and is refused, as is a byte 0, which no
// text editor writes. The whole file is read, up to kMaxFile bytes, so that
// no line is ever cut. A byte 26 (Ctrl-Z) ends the text, as DOS's own
// programs, "copy con" and old editors take it; what follows it is not read.
#include "platform/setting.h"

#include <cstring>

#include "platform/secret.h"
#include "platform/system.h"

constexpr uint32_t kMaxFile = 65536;
constexpr int kLineCap = 255;  // longer than any hash line the backends write
constexpr uint8_t kEndOfText = 26;  // Ctrl-Z

static char Hash[kLineCap + 1];  // the loaded setting's hash line, NUL-ended
static int HashLen = 0;
static bool Loaded = false;
static SettingState Fault = kSettingPastLast;  // why the last load found none
static Str255 FaultWhere;

static const char kHeader[] = "# SALPO: salasanan tiiviste (salpo-asetus)\n";
static const char kTightened[] =
    "Asetuskansioon saivat kirjoittaa muutkin; nyt siihen saa kirjoittaa vain omistaja.";

// The line for each fault, in code page 437; the file or folder follows.
static const char* const kFaultText[] = {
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
    "SALPO: k\x84ytt\x84j\x84n kotihakemistoa ei l\x94ydy, joten omaa asetusta ei voi etsi\x84.",
    " nime\x84\x84 kansion, jota ei ole: ",  // after "SALPO: " and the variable's name
    "SALPO: asetustiedosto on liian suuri (yli 64 KiB): ",
    "SALPO: asetustiedostossa on tavu 0: ",
    "SALPO: asetustiedostossa ei ole salasanan tiivistett\x84: ",
    "SALPO: asetustiedoston tiiviste ei ole kokonainen tai sen menetelm\x84\x84 ei tunneta: ",
    "SALPO: asetustiedostossa on useampi kuin yksi tiivisterivi: ",
    "SALPO: asetustiedostoon voivat kirjoittaa muutkin sen ryhm\x84n j\x84senet: ",
    "SALPO: asetuksen tiell\x84 olevaan kansioon voivat kirjoittaa muutkin sen ryhm\x84n j\x84senet: ",
};
static_assert(sizeof kFaultText / sizeof kFaultText[0] == kSettingFolderGroupWritable + 1);

static bool Blank(uint8_t c) { return c == ' ' || c == '\t' || c == '\r'; }

// Reads the open file to its end and takes its one hash line into Hash.
static SettingState ReadHashLine() {
  static const uint8_t kByteOrderMark[3] = {0xEF, 0xBB, 0xBF};
  uint8_t chunk[128];
  char line[kLineCap];
  int len = 0;
  bool overlong = false, found = false;
  enum { kBlanks, kComment, kText } kind = kBlanks;  // of the line so far
  uint32_t total = 0;
  HashLen = 0;
  for (bool first = true, done = false; !done; first = false) {
    int got = 0;
    if (SysReadSetting(chunk, sizeof chunk, &got) != 0) return kSettingUnreadable;
    // The first read is topped up so that a byte-order mark is seen whole.
    while (first && got > 0 && got < 3) {
      int more = 0;
      if (SysReadSetting(chunk + got, static_cast<int>(sizeof chunk) - got, &more) != 0)
        return kSettingUnreadable;
      if (more == 0) break;
      got += more;
    }
    total += static_cast<uint32_t>(got);
    if (total > kMaxFile) return kSettingTooBig;
    int i = first && got >= 3 && memcmp(chunk, kByteOrderMark, 3) == 0 ? 3 : 0;
    const void* stop = memchr(chunk + i, kEndOfText, static_cast<size_t>(got - i));
    if (stop != nullptr) got = static_cast<int>(static_cast<const uint8_t*>(stop) - chunk);
    done = got == 0 || stop != nullptr;
    for (;; i++) {
      const bool end = i == got;
      if (end && !done) break;
      const uint8_t c = end ? '\n' : chunk[i];
      if (c == 0) return kSettingZeroByte;
      if (c == '\n') {
        if (kind == kText) {
          if (found) return kSettingTwoHashes;
          found = true;
          while (len > 0 && Blank(static_cast<uint8_t>(line[len - 1]))) len--;
          if (overlong) return kSettingBadHash;
          memcpy(Hash, line, static_cast<size_t>(len));
          HashLen = len;
        }
        kind = kBlanks;
        len = 0;
        overlong = false;
        if (end) break;
      } else if (kind == kBlanks && c == '#') {
        kind = kComment;
      } else if (kind != kComment && !(kind == kBlanks && Blank(c))) {
        kind = kText;
        if (len < kLineCap) line[len++] = static_cast<char>(c);
        else overlong = true;
      }
    }
  }
  if (!found) return kSettingNoHash;
  Hash[HashLen] = 0;
  if (!SysHashUsable(Hash, &HashLen) || HashLen <= 0 || HashLen > kLineCap) return kSettingBadHash;
  Hash[HashLen] = 0;
  return kSettingOpen;
}

// How to mend each fault, the file or folder following; null where only the
// general advice fits.
static const char* MendText(SettingState s) {
  switch (s) {
    case kSettingFolderWritable:
    case kSettingFolderGroupWritable:
      return "Korjaus: poista muilta kirjoitusoikeus kansioon, esimerkiksi chmod go-w ";
    case kSettingWritable:
    case kSettingGroupWritable:
      return "Korjaus: poista muilta kirjoitusoikeus tiedostoon, esimerkiksi chmod go-w ";
    case kSettingFolderNotOwned:
    case kSettingNotOwned:
      return "Korjaus: asetuksen tiell\x84 saa olla vain omia tai yll\x84pit\x84j\x84n (root) "
             "kansioita ja tiedostoja; siirr\x84 asetus omaan kansioosi tai pyyd\x84 "
             "yll\x84pit\x84j\x84\x84 korjaamaan omistaja: ";
    case kSettingNotFolder:
    case kSettingNotFile:
    case kSettingLinkNowhere:
      return "Korjaus: poista tai korjaa ";
    default:
      return "Korjaus: tarkista ";
  }
}

bool LoadPasswordSetting() {
  KeepSecret(Hash, sizeof Hash);
  Loaded = false;
  for (int k = 0;; k++) {
    StrClear(FaultWhere);
    const SettingState s = SysOpenSetting(k, FaultWhere);
    if (s == kSettingAbsent) continue;
    Fault = s;
    if (s == kSettingOpen) {
      Fault = ReadHashLine();
      SysCloseSetting();
    }
    Loaded = Fault == kSettingOpen;
    return Loaded;
  }
}

void SayPasswordSettingFault() {
  if (Loaded || Fault >= sizeof kFaultText / sizeof kFaultText[0] || kFaultText[Fault] == nullptr)
    return;
  if (Fault != kSettingNoConfigFolder) {
    Say(2, kFaultText[Fault], FaultWhere.text, FaultWhere.len);
    return;
  }
  Str255 line;
  StrAssignText(line, "SALPO: ");
  StrAppendText(line, kSettingNames.configVariable);
  StrAppendText(line, kFaultText[Fault]);
  StrAppendStr(line, FaultWhere);
  Say(2, "", line.text, line.len);
}

void SayPasswordSettingMend() {
  if (Loaded || Fault == kSettingPastLast) return;
  if (FaultWhere.len > 0) Say(2, MendText(Fault), FaultWhere.text, FaultWhere.len);
  Str255 line;
  StrAssignText(line, "Aseta salasana sitten uudelleen ohjelmalla ");
  StrAppendText(line, kSettingNames.companion);
  StrAppend(line, '.');
  Say(2, "", line.text, line.len);
}

// A password of at least one byte and without the byte 0, which no key can
// give and which would cut a C library's text short.
static bool Sound(const uint8_t* text, int n) {
  return n > 0 && memchr(text, 0, static_cast<size_t>(n)) == nullptr;
}

bool PasswordSettingMatches(const uint8_t* text, int n) {
  if (!Loaded || !Sound(text, n)) return false;
  char got[kLineCap + 1];
  memset(got, 0, sizeof got);
  const int m = SysHashPassword(text, n, Hash, got, sizeof got);
  // Every byte is compared whatever the first difference, so that the time
  // taken tells nothing about how near an attempt came.
  uint8_t differ = m == HashLen ? 0 : 1;
  for (int i = 0; i < HashLen; i++) differ |= static_cast<uint8_t>(got[i] ^ Hash[i]);
  Wipe(got, sizeof got);
  return differ == 0;
}

int StorePasswordSetting(const uint8_t* text, int n, Str255& where) {
  StrClear(where);
  if (!Sound(text, n)) return kErrGeneral;
  uint8_t file[sizeof kHeader + kLineCap + 2];
  int len = static_cast<int>(sizeof kHeader - 1);
  memcpy(file, kHeader, static_cast<size_t>(len));
  char* line = reinterpret_cast<char*>(file + len);
  const int m = SysHashPassword(text, n, nullptr, line, kLineCap + 1);
  if (m <= 0 || m > kLineCap) return kErrGeneral;
  len += m;
  file[len++] = '\n';
  bool tightened = false;
  const int err = SysReplaceSetting(file, len, where, &tightened);
  Wipe(file, sizeof file);
  if (tightened) Say(1, kTightened);
  return err;
}

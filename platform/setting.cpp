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

#include "platform/backend.h"
#include "platform/secret.h"
#include "platform/system.h"

constexpr uint32_t kMaxFile = 65536;
constexpr int kLineCap = 255;  // longer than any hash line the backends write
constexpr uint8_t kEndOfText = 26;  // Ctrl-Z
constexpr int kHeaderMost = 80;  // of the file's first line, its LF included

static char Hash[kLineCap + 1];  // the loaded setting's hash line, NUL-ended
static int HashLen = 0;
static bool Loaded = false;
static SettingState Fault = kSettingPastLast;  // why the last load found none
static Str255 FaultWhere;

static bool Blank(uint8_t c) { return c == ' ' || c == '\t' || c == '\r'; }

// The scan of the file's lines, kept between the bytes.
struct LineScan {
  char line[kLineCap];  // the line's text so far, blanks before it left out
  int len;
  bool overlong;  // the line went on past kLineCap
  bool found;     // a hash line has been taken
  enum { kBlanks, kComment, kText } kind;  // of the line so far
};

// One read request of the open file into chunk; the first is topped up so
// that a byte-order mark is seen whole. False when the system refused.
static bool ReadChunk(bool first, uint8_t* chunk, int cap, int* got) {
  *got = 0;
  if (SysReadSetting(chunk, cap, got) != 0) return false;
  while (first && *got > 0 && *got < 3) {
    int more = 0;
    if (SysReadSetting(chunk + *got, cap - *got, &more) != 0) return false;
    if (more == 0) break;
    *got += more;
  }
  return true;
}

// One byte of the text into the scan; at a line's end a hash line is taken
// into Hash. kSettingOpen to go on, or the fault.
static SettingState TakeByte(LineScan& s, uint8_t c) {
  if (c == 0) return kSettingZeroByte;
  if (c == '\n') {
    if (s.kind == LineScan::kText) {
      if (s.found) return kSettingTwoHashes;
      s.found = true;
      while (s.len > 0 && Blank(static_cast<uint8_t>(s.line[s.len - 1]))) s.len--;
      if (s.overlong) return kSettingBadHash;
      memcpy(Hash, s.line, static_cast<size_t>(s.len));
      HashLen = s.len;
    }
    s.kind = LineScan::kBlanks;
    s.len = 0;
    s.overlong = false;
  } else if (s.kind == LineScan::kBlanks && c == '#') {
    s.kind = LineScan::kComment;
  } else if (s.kind != LineScan::kComment && !(s.kind == LineScan::kBlanks && Blank(c))) {
    s.kind = LineScan::kText;
    if (s.len < kLineCap) s.line[s.len++] = static_cast<char>(c);
    else s.overlong = true;
  }
  return kSettingOpen;
}

// Reads the open file to its end and takes its one hash line into Hash.
static SettingState ReadHashLine() {
  static const uint8_t kByteOrderMark[3] = {0xEF, 0xBB, 0xBF};
  uint8_t chunk[128];
  LineScan scan = {};
  scan.kind = LineScan::kBlanks;
  uint32_t total = 0;
  HashLen = 0;
  for (bool first = true, done = false; !done; first = false) {
    int got = 0;
    if (!ReadChunk(first, chunk, sizeof chunk, &got)) return kSettingUnreadable;
    total += static_cast<uint32_t>(got);
    if (total > kMaxFile) return kSettingTooBig;
    int i = first && got >= 3 && memcmp(chunk, kByteOrderMark, 3) == 0 ? 3 : 0;
    const void* stop = memchr(chunk + i, kEndOfText, static_cast<size_t>(got - i));
    if (stop != nullptr) got = static_cast<int>(static_cast<const uint8_t*>(stop) - chunk);
    done = got == 0 || stop != nullptr;
    for (; i < got; i++) {
      const SettingState s = TakeByte(scan, chunk[i]);
      if (s != kSettingOpen) return s;
    }
  }
  // The text is taken as ending in one more '\n' than it has, so that a
  // last line without its line end (or one cut by Ctrl-Z) counts as well.
  const SettingState s = TakeByte(scan, '\n');
  if (s != kSettingOpen) return s;
  if (!scan.found) return kSettingNoHash;
  Hash[HashLen] = 0;
  if (!SysHashUsable(Hash, &HashLen) || HashLen <= 0 || HashLen > kLineCap) return kSettingBadHash;
  Hash[HashLen] = 0;
  return kSettingOpen;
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

void SayPasswordSettingFault(const SettingTexts& texts, bool continuation) {
  if (Loaded || Fault >= kSettingStates || texts.fault[Fault] == nullptr) return;
  if (Fault != kSettingNoConfigFolder && Fault != kSettingNoHome) {
    // The fault's words begin with the program's name.
    const char* fault = texts.fault[Fault];
    int n = 0;
    while (texts.program[n] != 0 && fault[n] == texts.program[n]) n++;
    if (continuation && texts.program[n] == 0) fault += n;
    Say(2, fault, FaultWhere.text, FaultWhere.len);
    return;
  }
  Str255 line;
  StrAssignText(line, continuation ? "" : texts.program);
  StrAppendText(line, Fault == kSettingNoHome ? kSettingNames.home : kSettingNames.configVariable);
  StrAppendText(line, texts.fault[Fault]);
  StrAppendStr(line, FaultWhere);
  Say(2, "", line.text, line.len);
}

void SayPasswordSettingMend(const SettingTexts& texts) {
  if (Loaded || Fault == kSettingPastLast) return;
  const char* mend = Fault < kSettingStates ? texts.mend[Fault] : nullptr;
  if (FaultWhere.len > 0)
    Say(2, mend != nullptr ? mend : texts.mendOther, FaultWhere.text, FaultWhere.len);
  SayJoined(2, texts.again, kSettingNames.companion, ".");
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

bool PasswordSettingPlaceUsable() {
  StrClear(FaultWhere);
  Loaded = false;
  Fault = SysSettingPlace(FaultWhere);
  return Fault == kSettingOpen;
}

int StorePasswordSetting(const SettingTexts& texts, const uint8_t* text, int n, Str255& where) {
  StrClear(where);
  if (!Sound(text, n)) return kErrGeneral;
  uint8_t file[kHeaderMost + kLineCap + 2];
  int len = 0;
  while (texts.header[len] != 0 && len < kHeaderMost) len++;
  memcpy(file, texts.header, static_cast<size_t>(len));
  char* line = reinterpret_cast<char*>(file + len);
  const int m = SysHashPassword(text, n, nullptr, line, kLineCap + 1);
  if (m <= 0 || m > kLineCap) return kErrGeneral;
  len += m;
  file[len++] = '\n';
  bool tightened = false;
  const int err = SysReplaceSetting(file, len, where, &tightened);
  Wipe(file, sizeof file);
  if (tightened && texts.tightened != nullptr) Say(1, texts.tightened);
  return err;
}

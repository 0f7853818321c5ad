// The environment over the entries in the system's order: each text taken
// from it (an entry, a value) is cut to 255 on its own. The backend walks
// the entries one after another; the walk goes back to the first only when
// an earlier entry is asked for, so listing them all costs one walk.
#include "platform/backend.h"
#include "platform/query.h"

static int32_t WalkAt = 0;               // the entries the walk has passed
static const uint8_t* WalkBytes = nullptr;  // the last of them, whole
static int WalkLength = -1;

static void Rewind() {
  SysEnvRewind();
  WalkAt = 0;
  WalkLength = -1;
}

// The walk's next entry; past the last the walk stays on the last one.
static int Next() {
  const uint8_t* bytes = nullptr;
  const int n = SysEnvNext(&bytes);
  if (n >= 0) {
    WalkBytes = bytes;
    WalkLength = n;
    WalkAt++;
  }
  return n;
}

int32_t EnvEntryCount() {
  Rewind();
  while (Next() >= 0) {}
  const int32_t n = WalkAt;
  Rewind();
  return n;
}

// Entry i whole: its length, with *bytes at it; -1 outside 1 to the count.
// The first entry, and one the walk has passed, are taken afresh by a new
// walk, so a listing from 1 sees the environment as it stands and no entry
// is handed out from an earlier walk's bytes.
static int Entry(int32_t i, const uint8_t** bytes) {
  if (i < 1) return -1;
  if (i == 1 || i <= WalkAt || WalkAt == 0) Rewind();
  while (WalkAt < i)
    if (Next() < 0) return -1;
  *bytes = WalkBytes;
  return WalkLength;
}

void EnvEntry(int32_t i, Str255& out) {
  StrClear(out);
  const uint8_t* bytes = nullptr;
  const int n = Entry(i, &bytes);
  if (n > 0) SystemToCp437(reinterpret_cast<const char*>(bytes), n, out);
}

static uint8_t UpperAscii(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }

// The stored names are compared as they stand, except where the system
// itself finds a name whatever its case.
void EnvValue(const Str255& name, Str255& out) {
  // The key: the name's first 31 characters, a-z taken as A-Z, then "=".
  ShortStr<32> key;
  StrClear(key);
  int equals = 0;  // the key's "=" signs, its last one included
  for (int i = 0; i < name.len && i < 31; i++) {
    const uint8_t c = name.text[i];
    StrAppend(key, UpperAscii(c));
    if (c == '=') equals++;
  }
  StrAppend(key, '=');
  equals++;

  StrClear(out);
  const bool anyCase = SysEnvNamesIgnoreCase();
  Str255 entry;
  Rewind();
  for (int len; (len = Next()) >= 0;) {
    const uint8_t* bytes = WalkBytes;
    // Only as many characters as the key has are compared, so only they
    // are converted: each character converts on its own, so these are the
    // first characters of the whole entry converted.
    StrClear(entry);
    if (len > 0) SystemToCp437(reinterpret_cast<const char*>(bytes), len, entry, key.len);
    if (entry.len < key.len) continue;
    int j = 0;
    while (j < key.len && (anyCase ? UpperAscii(entry.text[j]) : entry.text[j]) == key.text[j]) j++;
    if (j < key.len) continue;
    // The value is the rest of the whole entry, not of the entry cut to
    // 255: it begins after as many "=" as the key holds ("=" is the same
    // byte in every system's set).
    int at = 0;
    for (int seen = 0; at < len && seen < equals; at++)
      if (bytes[at] == '=') seen++;
    SystemToCp437(reinterpret_cast<const char*>(bytes + at), len - at, out);
    return;
  }
}

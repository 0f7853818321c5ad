// Looking up a variable by name, over the entries in the system's order.
#include "platform/query.h"

void EnvValue(const Str255& name, Str255& out) {
  // The key: the name's first 31 characters, a-z taken as A-Z, then "=".
  ShortStr<32> key;
  StrClear(key);
  for (int i = 0; i < name.len && i < 31; i++) {
    const uint8_t c = name.text[i];
    StrAppend(key, c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c);
  }
  StrAppend(key, '=');

  StrClear(out);
  const int32_t n = EnvEntryCount();
  Str255 entry;
  for (int32_t i = 1; i <= n; i++) {
    EnvEntry(i, entry);
    if (entry.len < key.len) continue;
    int j = 0;
    while (j < key.len && entry.text[j] == key.text[j]) j++;
    if (j == key.len) {
      StrAppendBytes(out, entry.text + key.len, entry.len - key.len);
      return;
    }
  }
}

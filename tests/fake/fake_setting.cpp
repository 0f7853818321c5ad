// The setting backend's functions over FakeSetting.
#include "tests/fake/fake_setting.h"

#include <cstring>

#include "platform/backend.h"
#include "platform/shortstr.h"
#include "tests/fake/fake_console.h"

// Plays the setting backend from a scripted list of places and keeps what the caller did for the
// test to check. SysOpenSetting notes the place in asked and starts Read at 0. SysReadSetting goes
// on in the place noted last, so an open must come before any read. Hashing and checking share one
// line form, built by FakeHash.
FakeSettingState FakeSetting;
const SettingNames kSettingNames = {"asettaja", "-h", "paikkaan", "ohje", "ASETUKSET",
                                    "k\x84ytt\x84j\x84n kotihakemistoa"};
static size_t Read;  // how far the open file has been read

void ResetFakeSetting() {
  FakeSetting = FakeSettingState{};
  // Large enough that a read is normally bounded by the caller's buffer; a chunk of 0 would make
  // every read look like the end of the file.
  FakeSetting.chunk = 1 << 20;
  FakeSetting.places = {{kSettingAbsent, "", "oma"},
                        {kSettingOpen, "# toimitettu\n" + FakeHash("WODFEN3") + "\n", "toimitettu"}};
}

static std::string Hex16(const std::string& bytes) {
  uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (int i = 60; i >= 0; i -= 4) out += kDigits[(h >> i) & 15];
  return out;
}

std::string FakeHash(const std::string& password, const std::string& salt) {
  // The zero byte keeps salt and password apart: "ab" with "c" hashes other bytes than "a" with
  // "bc".
  return "$fake$" + salt + "$" + Hex16(salt + '\0' + password);
}

SettingState SysOpenSetting(int k, Str255& where) {
  // The search's start among the console calls, where the lock's tests
  // see the order of its steps.
  if (k == 0) FakeConsole.calls.push_back("LoadPasswordSetting");
  // Returns before anything is noted, so asked holds only places in the list, absent ones
  // included.
  if (k >= static_cast<int>(FakeSetting.places.size())) return kSettingPastLast;
  const FakePlace& p = FakeSetting.places[static_cast<size_t>(k)];
  FakeSetting.asked.push_back(k);
  StrClear(where);
  StrAppendBytes(where, reinterpret_cast<const uint8_t*>(p.where.data()),
                 static_cast<int>(p.where.size()));
  if (p.state == kSettingOpen) {
    FakeSetting.open++;
    Read = 0;
  }
  return p.state;
}

int SysReadSetting(uint8_t* bytes, int n, int* got) {
  *got = 0;
  if (FakeSetting.readError != 0) return FakeSetting.readError;
  const std::string& text = FakeSetting.places[static_cast<size_t>(FakeSetting.asked.back())].text;
  // The smallest of the rest, the buffer and the chunk: 20 bytes with a chunk of 8 come as 8, 8
  // and 4, then 0 with no error for the end.
  size_t take = text.size() - Read;
  if (take > static_cast<size_t>(n)) take = static_cast<size_t>(n);
  if (take > static_cast<size_t>(FakeSetting.chunk)) take = static_cast<size_t>(FakeSetting.chunk);
  std::memcpy(bytes, text.data() + Read, take);
  Read += take;
  *got = static_cast<int>(take);
  return 0;
}

void SysCloseSetting() { FakeSetting.open--; }

SettingState SysSettingPlace(Str255& where) {
  StrClear(where);
  return kSettingOpen;
}

int SysReplaceSetting(const uint8_t* text, int n, Str255& where, bool* tightened) {
  FakeSetting.replaced.assign(reinterpret_cast<const char*>(text), static_cast<size_t>(n));
  StrAssignText(where, "oma");
  *tightened = FakeSetting.tighten;
  return FakeSetting.replaceError;
}

bool SysHashUsable(char* line, int* n) {
  std::string s(line, static_cast<size_t>(*n));
  const size_t dollar = s.rfind('$');
  // The prefix fills indexes 0 to 5, so a last dollar at 6 or before means an empty or unclosed
  // salt.
  if (s.rfind("$fake$", 0) != 0 || dollar <= 6 || s.size() - dollar - 1 != 16) return false;
  for (size_t i = dollar + 1; i < s.size(); i++) {
    char& c = line[i];
    // Folds the caller's line in place; digits before a bad one stay folded even when the answer
    // is false.
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

int SysHashPassword(const uint8_t* text, int n, const char* like, char* out, int cap) {
  FakeSetting.hashes++;
  std::string salt = "n3w";
  if (like != nullptr) {
    const std::string l(like);
    // Reusing the salt of like makes the same password give the same line; in "$fake$s4lt$..." the
    // last dollar is at 10, so 4 characters are taken from 6.
    salt = l.substr(6, l.rfind('$') - 6);
  }
  const std::string h =
      FakeHash(std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(n)), salt);
  if (static_cast<int>(h.size()) >= cap) return 0;
  std::memcpy(out, h.c_str(), h.size() + 1);
  return static_cast<int>(h.size());
}

// The platform's system functions over the test values of Fake.
#include <cstring>

#include "platform/cp437.h"
#include "platform/paths.h"
#include "platform/system.h"
#include "platform/words.h"
#include "tests/fake/fake.h"

FakeSystem Fake;

void ResetFake() {
  Fake = FakeSystem{};
  Fake.date = {1991, 7, 5, 5};
  Fake.clock = {9, 5, 7};
  Fake.freeMemory = 523376;
  Fake.diskFree = 12345344;
  Fake.diskSize = 33439744;
  Fake.version = 3 | (30 << 8);
  Fake.columns = 80;
  Fake.rows = 25;
  Fake.currentDrive = 3;
  Fake.kind[0] = kHandleRegular;
  Fake.kind[1] = kHandleRegular;
  Fake.failRequest = -1;
  Fake.writeError = 101;
}

static void Assign(Str255& out, const std::string& s) {
  StrClear(out);
  StrAppendBytes(out, reinterpret_cast<const uint8_t*>(s.data()), static_cast<int>(s.size()));
}

static std::string Text(const Str255& s) {
  return std::string(reinterpret_cast<const char*>(s.text), s.len);
}

void SetProgramStart(int, char**) {}

int SysHandleKind(int handle, uint8_t* kind) {
  if (Fake.openError != 0) return Fake.openError;
  *kind = Fake.kind[handle & 1];
  return 0;
}

int SysWrite(int, uint8_t, const uint8_t* bytes, int n) {
  const bool fail = static_cast<int>(Fake.writes.size()) == Fake.failRequest;
  Fake.writes.push_back(n);
  const int take = fail && Fake.failTake < n ? Fake.failTake : n;
  Fake.output.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(take));
  return fail ? Fake.writeError : 0;
}

int SysRead(int, uint8_t, uint8_t* bytes, int n, int* got) {
  *got = 0;
  if (Fake.readError != 0) return Fake.readError;
  const size_t left = Fake.input.size() - Fake.inputPos;
  const size_t take = left < static_cast<size_t>(n) ? left : static_cast<size_t>(n);
  std::memcpy(bytes, Fake.input.data() + Fake.inputPos, take);
  Fake.inputPos += take;
  *got = static_cast<int>(take);
  return 0;
}

void TakeOverBreaks(BreakKey breakKey) {
  Fake.calls.push_back(breakKey == kBreakKeyEnds ? "TakeOverBreaks" : "TakeOverBreaks noting the break key");
}

void EndProgram(int code) { throw FakeExit{code}; }

int CommandTailPiece(int k, const uint8_t** bytes) {
  if (k >= static_cast<int>(Fake.args.size())) return -1;
  *bytes = reinterpret_cast<const uint8_t*>(Fake.args[static_cast<size_t>(k)].data());
  return static_cast<int>(Fake.args[static_cast<size_t>(k)].size());
}

void SysMessage(int handle, const uint8_t* line, int n) {
  Fake.messages.push_back({handle, std::string(reinterpret_cast<const char*>(line),
                                               static_cast<size_t>(n))});
}

// The fake system's text is code page 437 itself; the byte 0xFF stands for
// a character that has no code page 437 form.
bool SystemToCp437(const char* text, int n, Str255& out) {
  std::string s(text, static_cast<size_t>(n));
  const bool exact = s.find('\xFF') == std::string::npos;
  for (char& c : s)
    if (c == '\xFF') c = '?';
  Assign(out, s);
  return exact;
}

bool Cp437ToSystem(const Str255& text, char* out, int cap) {
  if (text.len >= cap) return false;
  std::memcpy(out, text.text, text.len);
  out[text.len] = 0;
  return true;
}

DateInfo GetDateInfo() {
  Fake.calls.push_back("GetDateInfo");
  return Fake.date;
}

ClockInfo GetClock() {
  Fake.calls.push_back("GetClock");
  return Fake.clock;
}

int32_t FreeMemory() {
  Fake.calls.push_back("FreeMemory");
  return Fake.freeMemory;
}

int64_t DiskFreeBytes(uint8_t drive) {
  Fake.calls.push_back("DiskFreeBytes");
  return drive == 0 ? Fake.diskFree : -1;
}

int64_t DiskSizeBytes(uint8_t drive) {
  Fake.calls.push_back("DiskSizeBytes");
  return drive == 0 ? Fake.diskSize : -1;
}

static bool FakeIsFile(const Str255& name) {
  Fake.probed.push_back(Text(name));
  return Fake.files.count(Text(name)) != 0;
}

static int FakeCurrentDrive() { return Fake.currentDrive; }

static bool FakeDriveDirectory(int drive, Str255& out) {
  const auto d = Fake.driveDirs.find(drive);
  if (d == Fake.driveDirs.end()) return false;
  Assign(out, d->second);
  return true;
}

const PathProbe FakeProbe = {FakeIsFile, FakeCurrentDrive, FakeDriveDirectory};

void CurrentDirectory(uint8_t drive, int capacity, Str255& out) {
  Fake.calls.push_back("CurrentDirectory");
  const int d = drive == 0 ? Fake.currentDrive : drive;
  Assign(out, std::string(1, static_cast<char>(64 + d)) + ":\\");
  Str255 dir;
  if (FakeDriveDirectory(d, dir)) StrAppendStr(out, dir);
  if (out.len > capacity) out.len = static_cast<uint8_t>(capacity);
}

int32_t EnvEntryCount() {
  return static_cast<int32_t>(Fake.environment.size());
}

void EnvEntry(int32_t i, Str255& out) {
  StrClear(out);
  if (i >= 1 && static_cast<size_t>(i) <= Fake.environment.size())
    Assign(out, Fake.environment[static_cast<size_t>(i - 1)]);
}

uint16_t GetDosVersion() {
  Fake.calls.push_back("GetDosVersion");
  return Fake.version;
}

void InitScreen() {
  Fake.calls.push_back("InitScreen");
  ScreenMax = static_cast<uint16_t>(((Fake.rows - 1) << 8) | (Fake.columns - 1));
}

void ProgramPath(Str255& out) {
  Fake.calls.push_back("ProgramPath");
  Assign(out, Fake.programPath);
}

void FindOnPath(const Str255& name, const Str255& list, Str255& out) {
  Fake.calls.push_back("FindOnPath");
  FindOnPathIn(kDosPaths, FakeProbe, name, list, out);
}

void ExpandPath(const Str255& name, Str255& out) {
  Fake.calls.push_back("ExpandPath");
  ExpandPathIn(kDosPaths, FakeProbe, name, out);
}

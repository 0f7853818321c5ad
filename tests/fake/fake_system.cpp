// The platform's system functions over the test values of Fake.
#include <cstring>

#include "platform/backend.h"
#include "platform/cp437.h"
#include "platform/paths.h"
#include "platform/secret.h"
#include "platform/system.h"
#include "platform/words.h"
#include "tests/fake/fake.h"
#include "tests/support/strings.h"

// Answers the system calls from the values in Fake and gathers there what the program writes, says
// and asks. Input and output run through SysRead and SysWrite, which can fail at a chosen byte or
// request. Queries add a name to Fake.calls, so tests can check their order as well as their
// results. EndProgram leaves by an exception, so the test carries on after the program's end.
// Tests call ResetFake first and then change single values.
FakeSystem Fake;

void ResetFake() {
  Fake = FakeSystem{};
  Fake.date = {1991, 7, 5, 5};
  Fake.clock = {9, 5, 7};
  Fake.freeMemory = 523376;
  Fake.diskFree = 12345344;
  Fake.diskSize = 33439744;
  // The major version is in the low byte and the minor in the high byte, as DOS returns them:
  // 3.30.
  Fake.version = 3 | (30 << 8);
  Fake.columns = 80;
  Fake.rows = 25;
  Fake.currentDrive = 3;
  Fake.kind[0] = kHandleRegular;
  Fake.kind[1] = kHandleRegular;
  // Requests count from 0, so the zero of a fresh state would fail the first write.
  Fake.failRequest = -1;
  Fake.writeError = 101;
}

void SetProgramStart(int, char**) {}
void GuardMemory() {}

int SysHandleKind(int handle, uint8_t* kind) {
  if (Fake.openError != 0) return Fake.openError;
  *kind = Fake.kind[handle & 1];
  return 0;
}

int SysWrite(int, uint8_t, const uint8_t* bytes, int n) {
  // The size before the push is this request's index: failRequest 2 fails the third write.
  const bool fail = static_cast<int>(Fake.writes.size()) == Fake.failRequest;
  Fake.writes.push_back(n);
  // A failing request still delivers up to failTake bytes, while writes holds the full size asked
  // for.
  const int take = fail && Fake.failTake < n ? Fake.failTake : n;
  Fake.output.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(take));
  return fail ? Fake.writeError : 0;
}

int SysRead(int, uint8_t, uint8_t* bytes, int n, int* got) {
  *got = 0;
  // Refuses only when the input before readFailAt has been delivered. This also keeps the
  // subtraction below from wrapping.
  if (Fake.readError != 0 && Fake.inputPos >= Fake.readFailAt) return Fake.readError;
  size_t left = Fake.input.size() - Fake.inputPos;
  // Stops a read exactly at the failure point: with readFailAt 300 and requests of 128, reads give
  // 128, 128 and 44, then the error.
  if (Fake.readError != 0 && Fake.readFailAt - Fake.inputPos < left) left = Fake.readFailAt - Fake.inputPos;
  const size_t take = left < static_cast<size_t>(n) ? left : static_cast<size_t>(n);
  std::memcpy(bytes, Fake.input.data() + Fake.inputPos, take);
  Fake.inputPos += take;
  *got = static_cast<int>(take);
  return 0;
}

void TakeOverBreaks(BreakKey breakKey) {
  Fake.calls.push_back(breakKey == kBreakKeyEnds ? "TakeOverBreaks" : "TakeOverBreaks noting the break key");
}

void EndProgram(int code) {
  WipeSecrets();
  // Callers count on not coming back from here; RunToExit catches this and returns the code.
  throw FakeExit{code};
}

int CommandTailPiece(int k, const uint8_t** bytes) {
  // -1 marks the end, since 0 is the length of an empty argument. The pointer handed out lasts
  // only while Fake.args is unchanged.
  if (k >= static_cast<int>(Fake.args.size())) return -1;
  *bytes = reinterpret_cast<const uint8_t*>(Fake.args[static_cast<size_t>(k)].data());
  return static_cast<int>(Fake.args[static_cast<size_t>(k)].size());
}

bool SysPiecesAreArguments() { return !Fake.wholeTail; }

std::string SaidJoined() {
  std::string joined;
  for (const auto& m : Fake.messages) {
    joined += (joined.empty() ? "" : " ") + m.second;
    if (m.second.size() > 79) joined += " [a line of " + std::to_string(m.second.size()) + "]";
  }
  return joined;
}

void SysMessage(int handle, const uint8_t* line, int n) {
  Fake.messages.push_back({handle, std::string(reinterpret_cast<const char*>(line),
                                               static_cast<size_t>(n))});
}

// The fake system's text is code page 437 itself; the byte 0xFF stands for
// a character that has no code page 437 form.
bool SystemToCp437(const char* text, int n, Str255& out, int most) {
  // A limit outside 1 to 255 counts as 255, the longest text a Str255 holds.
  if (most < 1 || most > 255) most = 255;
  std::string s(text, static_cast<size_t>(n < most ? n : most));
  // Looks only at the part kept, so a 0xFF beyond the cut does not make the result inexact.
  const bool exact = s.find('\xFF') == std::string::npos;
  for (char& c : s)
    if (c == '\xFF') c = '?';
  out = S(s);
  return exact;
}

bool Cp437ToSystem(const Str255& text, char* out, int cap) {
  // A length equal to cap is refused too, because the closing zero needs a byte.
  if (text.len >= cap) return false;
  std::memcpy(out, text.text, text.len);
  out[text.len] = 0;
  return true;
}

void GetDateAndClock(DateInfo& date, ClockInfo& clock) {
  Fake.calls.push_back("GetDateAndClock");
  date = Fake.date;
  clock = Fake.clock;
}

int64_t SysAvailableMemory() {
  // Noted under a name other than the function's, as in SysScreenSize; expected call lists must
  // use the noted one.
  Fake.calls.push_back("FreeMemory");
  return Fake.freeMemory;
}

int64_t DiskFreeBytes(uint8_t drive) {
  Fake.calls.push_back("DiskFreeBytes");
  // Only drive 0 has a size here; any other number gives -1.
  return drive == 0 ? Fake.diskFree : -1;
}

int64_t DiskSizeBytes(uint8_t drive) {
  Fake.calls.push_back("DiskSizeBytes");
  return drive == 0 ? Fake.diskSize : -1;
}

static bool FakeIsFile(const SysPath& name) {
  const std::string n = T(name);
  Fake.calls.push_back("IsFile");
  // Noted before the lookup, so names that are not files show up too. The match is exact, case
  // included.
  Fake.probed.push_back(n);
  return Fake.files.count(n) != 0;
}

static int FakeCurrentDrive() {
  Fake.calls.push_back("CurrentDrive");
  return Fake.currentDrive;
}

static bool FakeDriveDirectory(int drive, SysPath& out) {
  const auto d = Fake.driveDirs.find(drive);
  if (d == Fake.driveDirs.end()) return false;
  out = P(d->second);
  return true;
}

// The same functions stand behind the Sys calls below, so either way in leaves the same notes.
const PathProbe FakeProbe = {FakeIsFile, FakeCurrentDrive, FakeDriveDirectory, nullptr};

// The fake system's names are spelt as on DOS, and its ".." is text.
const PathDialect& SystemPaths = kDosPaths;
bool SysIsFile(const SysPath& name) { return FakeIsFile(name); }
int SysCurrentDrive() { return FakeCurrentDrive(); }
bool SysDriveDirectory(int drive, SysPath& out) { return FakeDriveDirectory(drive, out); }
bool SysRealDirectory(const SysPath&, SysPath&) { return false; }

bool SysEnvNamesIgnoreCase() { return Fake.envNamesIgnoreCase; }

// Kept outside Fake, so ResetFake does not move it; SysEnvRewind starts a walk.
static size_t EnvAt = 0;  // the walk's next entry

void SysEnvRewind() { EnvAt = 0; }

int SysEnvNext(const uint8_t** bytes) {
  if (EnvAt >= Fake.environment.size()) return -1;
  // Counts entries handed out; the call that finds the end adds nothing.
  Fake.envSteps++;
  const std::string& e = Fake.environment[EnvAt++];
  *bytes = reinterpret_cast<const uint8_t*>(e.data());
  return static_cast<int>(e.size());
}

uint16_t GetDosVersion() {
  Fake.calls.push_back("GetDosVersion");
  return Fake.version;
}

bool SysScreenSize(int* columns, int* rows) {
  Fake.calls.push_back("InitScreen");
  *columns = Fake.columns;
  *rows = Fake.rows;
  return true;
}

void ProgramPath(SysPath& out) {
  Fake.calls.push_back("ProgramPath");
  out = P(Fake.programPath);
}

// The Windows backend against the real system (under Wine in the test run):
// drive-letter paths on real files, the environment, the version, the disk
// figures and the error numbers.
#include <gtest/gtest.h>
// clang-format off
#include <windows.h>
#include <winternl.h>
// clang-format on

#include <string>
#include <vector>

#include "platform/query.h"
#include "platform/backend.h"
#include "platform/setting.h"
#include "platform/system.h"
#include "platform/windows/windows.h"
#include "tests/support/queries.h"
#include "tests/support/strings.h"

namespace {

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// A fresh directory under the temporary folder, made current; its full name.
std::string EnterTempDir() {
  char base[MAX_PATH];
  GetTempPathA(MAX_PATH, base);
  std::string dir = std::string(base) + "katsaus" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(dir.c_str(), nullptr);
  SetCurrentDirectoryA(dir.c_str());
  char full[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, full);
  return full;
}

void Touch(const std::string& name) {
  CloseHandle(CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
}

TEST(WindowsBackend, PathSearchAndExpansionOnRealFiles) {
  const std::string dir = EnterTempDir();
  CreateDirectoryA("BIN", nullptr);
  CreateDirectoryA("X.EXE", nullptr);
  Touch("BIN\\OHJELMA.EXE");
  Touch("KOE.TXT");
  SetFileAttributesA("KOE.TXT", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
  SysPath out;
  Str255 full;
  FindOnPath(P("OHJELMA.EXE"), S("C:\\EIOLE;" + dir + "\\BIN"), out);
  EXPECT_EQ(T(out), dir + "\\BIN\\OHJELMA.EXE");
  FindOnPath(P("X.EXE"), S(dir), out);
  EXPECT_EQ(T(out), "") << "a directory is never a hit";
  FindOnPath(P("koe.txt"), S(""), out);
  EXPECT_EQ(T(out), "koe.txt") << "hidden and read-only files are hits, found as named";
  ExpandPath(out, full);
  EXPECT_EQ(T(full), Upper(dir) + "\\KOE.TXT");
  ExpandPath(P("bin\\..\\..\\.\\x"), full);
  EXPECT_EQ(T(full), Upper(dir.substr(0, dir.rfind('\\'))) + "\\X");
  ExpandPath(P(dir.substr(0, 2)), full);
  EXPECT_EQ(T(full), Upper(dir) + "\\") << "a drive alone: its current directory";
  SetFileAttributesA("KOE.TXT", FILE_ATTRIBUTE_NORMAL);
}

TEST(WindowsBackend, CurrentDirectoryWithItsDriveLetter) {
  const std::string dir = EnterTempDir();
  Str255 out;
  CurrentDirectory(0, 255, out);
  EXPECT_EQ(T(out), dir);
  const int drive = Upper(dir)[0] - 'A' + 1;
  CurrentDirectory(static_cast<uint8_t>(drive), 255, out);
  EXPECT_EQ(T(out), dir) << "the drive's own current directory";
  CurrentDirectory(17, 255, out);  // Q: does not exist
  EXPECT_EQ(T(out), "Q:\\");
}

TEST(WindowsBackend, EnvironmentLeavesOutTheHiddenEntries) {
  SetEnvironmentVariableW(L"KATSAUS_KOE", L"p\u00e4\u00e4sy");
  Str255 out;
  EnvValue(S("katsaus_koe"), out);
  EXPECT_EQ(T(out), "p\x84\x84sy");
  const int32_t n = EnvEntryCount();
  ASSERT_GT(n, 0);
  bool seen = false;
  for (int32_t i = 1; i <= n; i++) {
    EnvEntry(i, out);
    ASSERT_GT(out.len, 0);
    EXPECT_NE(out.text[0], '=') << "entry " << i;
    seen |= T(out) == "KATSAUS_KOE=p\x84\x84sy";
  }
  EXPECT_TRUE(seen);
  EnvEntry(n + 1, out);
  EXPECT_EQ(out.len, 0);
}

// Windows keeps the search path as "Path" and finds variables by any case;
// the entry is still listed as it is stored.
TEST(WindowsBackend, ANameIsFoundWhateverTheCaseItIsStoredIn) {
  wchar_t saved[32768];
  const DWORD had = GetEnvironmentVariableW(L"PATH", saved, 32768);
  SetEnvironmentVariableW(L"PATH", nullptr);
  SetEnvironmentVariableW(L"Path", L"C:\\KOE");
  Str255 out;
  EnvValue(S("PATH"), out);
  EXPECT_EQ(T(out), "C:\\KOE");
  bool listed = false;
  for (int32_t i = 1; i <= EnvEntryCount(); i++) {
    EnvEntry(i, out);
    listed |= T(out) == "Path=C:\\KOE";
  }
  EXPECT_TRUE(listed) << "the entry keeps its stored name";
  SetEnvironmentVariableW(L"Path", nullptr);
  if (had > 0 && had < 32768) SetEnvironmentVariableW(L"PATH", saved);
}

TEST(WindowsBackend, VersionDiskAndMemoryProperties) {
  EXPECT_GE(GetDosVersion() & 0xFF, 5);
  ExpectQueriesInRange();
  EXPECT_EQ(DiskSizeBytes(17), -1) << "no drive Q:";
}

TEST(WindowsBackend, ErrorNumbers) {
  const struct {
    DWORD error;
    int number;
  } cases[] = {
      {ERROR_DISK_FULL, 101}, {ERROR_HANDLE_DISK_FULL, 101}, {ERROR_BROKEN_PIPE, 109},
      {ERROR_NO_DATA, 109},   {ERROR_WRITE_PROTECT, 150},    {ERROR_NOT_READY, 152},
      {ERROR_OUT_OF_PAPER, 159}, {ERROR_WRITE_FAULT, 160},   {ERROR_GEN_FAILURE, 162},
      {ERROR_INVALID_HANDLE, 6}, {ERROR_ACCESS_DENIED, 5},   {ERROR_FILE_NOT_FOUND, 162},
      {ERROR_READ_FAULT, 161},
  };
  for (const auto& c : cases) EXPECT_EQ(MapError(c.error), c.number) << c.error;
}

// The command tail split as the C runtime splits it (the examples of its
// documentation among the cases), so that a command means in cmd.exe what
// it means in a POSIX shell.
TEST(WindowsBackend, CommandTailByTheRuntimesRules) {
  const struct {
    const wchar_t* tail;
    std::vector<std::wstring> args;
  } cases[] = {
      {L"", {}},
      {L"  \t ", {}},
      {L" \"?\" ", {L"?"}},
      {L"\"p\u00e4\u00e4sy\"", {L"p\u00e4\u00e4sy"}},
      {L"\"a b c\"  d  e", {L"a b c", L"d", L"e"}},
      {L"\"ab\\\"c\"  \"\\\\\"  d", {L"ab\"c", L"\\", L"d"}},
      {L"a\\\\\\b d\"e f\"g h", {L"a\\\\\\b", L"de fg", L"h"}},
      {L"a\\\\\\\"b c d", {L"a\\\"b", L"c", L"d"}},
      {L"a\\\\\\\\\"b c\" d e", {L"a\\\\b c", L"d", L"e"}},
      {L"a\"b\"\" c d", {L"ab\" c d"}},
      {L"\"\" x", {L"", L"x"}},
      {L"\"open to the end", {L"open to the end"}},
      {L"C:\\TYO\\ \"C:\\Program Files\\\\\"", {L"C:\\TYO\\", L"C:\\Program Files\\"}},
  };
  for (const auto& c : cases) {
    std::vector<std::wstring> got;
    wchar_t arg[256];
    const wchar_t* s = c.tail;
    for (int n; (n = NextArgument(s, arg)) >= 0;) got.emplace_back(arg, static_cast<size_t>(n));
    EXPECT_EQ(got, c.args) << std::string(c.tail, c.tail + wcslen(c.tail));
  }
}

TEST(WindowsBackend, AClosedPipeIsError109) {
  HANDLE readEnd, writeEnd;
  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 0));
  CloseHandle(readEnd);
  const HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
  SetStdHandle(STD_OUTPUT_HANDLE, writeEnd);
  uint8_t kind = 0;
  ASSERT_EQ(SysHandleKind(1, &kind), 0);
  EXPECT_EQ(kind & kHandleRegular, 0);
  const uint8_t text[] = "abc";
  EXPECT_EQ(SysWrite(1, kind, text, 3), 109);
  SetStdHandle(STD_OUTPUT_HANDLE, saved);
  CloseHandle(writeEnd);
}

// Last, since it cuts this program's own command line. Other processes read
// it from the process's parameters, as long as its length says, and see
// its capacity: after the program's name nothing is left there, nor in
// GetCommandLine's copies, nor in the C runtime's argv, and the capacity is
// the name's with its NUL. The run named windows_hidden_words gives this
// program words to hide.
TEST(WindowsBackend, HidingTheCommandLineLeavesNeitherWordsNorTheirLength) {
  PEB* peb;
  asm("movq %%gs:0x60, %0" : "=r"(peb));
  UNICODE_STRING& line = peb->ProcessParameters->CommandLine;
  const std::wstring before(line.Buffer, line.Length / sizeof(wchar_t));
  const size_t name = static_cast<size_t>(AfterProgramName(line.Buffer) - line.Buffer);
  const size_t narrowName = static_cast<size_t>(lstrlenA(GetCommandLineA())) - (before.size() - name);
  HideCommandLine();
  EXPECT_EQ(line.Length, name * sizeof(wchar_t));
  EXPECT_EQ(line.MaximumLength, (name + 1) * sizeof(wchar_t)) << "the capacity tells the words' length";
  for (int i = 1; i < __argc; i++) EXPECT_STREQ(__argv[i], "") << i;
  for (size_t i = name; i < before.size(); i++) EXPECT_EQ(line.Buffer[i], 0) << i;
  EXPECT_EQ(static_cast<size_t>(lstrlenW(GetCommandLineW())), name);
  EXPECT_EQ(static_cast<size_t>(lstrlenA(GetCommandLineA())), narrowName);
  if (before.find(L"salainen") != std::wstring::npos) {
    EXPECT_GT(before.size(), name + 8);
  }
}

}  // namespace

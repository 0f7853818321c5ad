// The POSIX backend against the real system: properties that must hold,
// since the machine's own values cannot be known in advance.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/cp437.h"
#include "platform/backend.h"
#include "platform/posix/posix.h"
#include "platform/query.h"
#include "platform/system.h"
#include "platform/words.h"
#include "tests/support/files.h"
#include "tests/support/pty.h"
#include "tests/support/queries.h"
#include "tests/support/strings.h"

extern char** environ;

namespace {

TEST(PosixBackend, PathSearchFindsFilesNeverDirectories) {
  TempDir d;
  std::ofstream(d.path + "/ohjelma") << "x";
  std::ofstream(d.path + "/p\xc3\xa4\xc3\xa4") << "x";  // pää, in UTF-8
  mkdir((d.path + "/x.exe").c_str(), 0700);
  ASSERT_EQ(chdir("/"), 0);
  SysPath out;
  Str255 full;
  FindOnPath(P("x.exe"), S(d.path), out);
  EXPECT_EQ(T(out), "") << "a directory is never a hit";
  FindOnPath(P("ohjelma"), S("/nonexistent:" + d.path), out);
  EXPECT_EQ(T(out), d.path + "/ohjelma");
  FindOnPath(P("p\xc3\xa4\xc3\xa4"), S(d.path), out);
  EXPECT_EQ(T(out), d.path + "/p\xc3\xa4\xc3\xa4") << "the name is searched in the system's own bytes";
  ASSERT_EQ(chdir(d.path.c_str()), 0);
  FindOnPath(P("ohjelma"), S(""), out);
  EXPECT_EQ(T(out), "ohjelma") << "the name alone, in the current directory";
  ExpandPath(out, full);
  EXPECT_EQ(T(full), d.path + "/ohjelma");
}

TEST(PosixBackend, CurrentDirectoryAndItsRootForm) {
  TempDir d;
  mkdir((d.path + "/alas").c_str(), 0700);
  ASSERT_EQ(chdir((d.path + "/alas").c_str()), 0);
  Str255 out;
  CurrentDirectory(0, 255, out);
  EXPECT_EQ(T(out), d.path + "/alas");
  Str255 full;
  ExpandPath(P(".."), full);
  EXPECT_EQ(T(full), d.path);
  CurrentDirectory(0, 5, out);
  EXPECT_EQ(T(out), d.path.substr(0, 5)) << "cut to the capacity";
  CurrentDirectory(3, 255, out);
  EXPECT_EQ(T(out), "/") << "there are no other drives";
  ASSERT_EQ(rmdir((d.path + "/alas").c_str()), 0);
  CurrentDirectory(0, 255, out);
  EXPECT_EQ(T(out), "/") << "a removed directory";
}

// ".." is the parent of what the system finds: after a link to a folder
// elsewhere it leads out of the link's target. A name the system cannot
// resolve is folded as text.
TEST(PosixBackend, ExpansionLeavesDotDotToTheSystem) {
  TempDir d;
  ASSERT_EQ(mkdir((d.path + "/real").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((d.path + "/real/sub").c_str(), 0700), 0);
  ASSERT_EQ(symlink("real/sub", (d.path + "/lnk").c_str()), 0);
  ASSERT_EQ(chdir(d.path.c_str()), 0);
  const struct {
    const char* name;
    std::string full;
  } cases[] = {
      {"lnk/../x", d.path + "/real/x"},
      {"lnk/../../lnk/./y", d.path + "/lnk/y"},
      {"lnk/x", d.path + "/lnk/x"},
      {"nowhere/../x", d.path + "/x"},
      {"/..", "/"},
      {"..", d.path.substr(0, d.path.rfind('/'))},
  };
  for (const auto& c : cases) {
    Str255 full;
    ExpandPath(P(c.name), full);
    EXPECT_EQ(T(full), c.full) << c.name;
  }
}

// The disk figures: a product past the largest signed 64-bit count (a file
// system of 8 EiB and more) stops at that count.
TEST(PosixBackend, DiskFiguresSaturate) {
  const struct {
    uint64_t a, b;
    int64_t product;
  } cases[] = {
      {4096, 1000, 4096000},
      {0, UINT64_MAX, 0},
      {uint64_t{1} << 31, uint64_t{1} << 31, int64_t{1} << 62},
      {4096, uint64_t{1} << 51, INT64_MAX},  // 8 EiB exactly
      {4096, (uint64_t{1} << 51) - 1, INT64_MAX - 4095},
      {UINT64_MAX, 2, INT64_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(SaturatedProduct(c.a, c.b), c.product) << c.a << " * " << c.b;
}

TEST(PosixBackend, EnvironmentInTheSystemsOrder) {
  setenv("KATSAUS_KOE", "p\xc3\xa4\xc3\xa4sy", 1);
  int32_t n = 0;
  while (environ[n] != nullptr) n++;
  EXPECT_EQ(EnvEntryCount(), n);
  Str255 out;
  EnvEntry(n, out);
  EXPECT_EQ(T(out), "KATSAUS_KOE=p\x84\x84sy");
  EnvEntry(n + 1, out);
  EXPECT_EQ(T(out), "");
  EnvValue(S("katsaus_koe"), out);
  EXPECT_EQ(T(out), "p\x84\x84sy");
  // A name of two-byte letters (ÄÖ): only the key's length is converted
  // for the comparison, counted in characters, not bytes.
  setenv("KATSAUS_\xc3\x84\xc3\x96", "arvo", 1);
  EnvValue(S("KATSAUS_\x8e\x99"), out);
  EXPECT_EQ(T(out), "arvo");
  EnvValue(S("KATSAUS_\x8e"), out);
  EXPECT_EQ(T(out), "") << "a name one letter short is no match";
  unsetenv("KATSAUS_\xc3\x84\xc3\x96");
  setenv("KATSAUS_PITKA", std::string(300, 'x').c_str(), 1);
  EnvValue(S("KATSAUS_PITKA"), out);
  EXPECT_EQ(T(out), std::string(255, 'x')) << "the value is cut to 255 on its own";
  EnvEntry(EnvEntryCount(), out);
  EXPECT_EQ(T(out), "KATSAUS_PITKA=" + std::string(255 - 14, 'x')) << "and so is the entry";
}

TEST(PosixBackend, DiskVersionAndMemory) {
  ExpectQueriesInRange();
  EXPECT_EQ(DiskSizeBytes(1), -1);
  EXPECT_EQ(DiskFreeBytes(27), -1);
  struct utsname u;
  uname(&u);
  EXPECT_EQ(GetDosVersion() & 0xFF, std::min(atoi(u.release), 255));
}

TEST(PosixBackend, CommandLineWordsFromTheArguments) {
  char a0[] = "salpo", a1[] = " a\tb ", a2[] = "", a3[] = "p\xc3\xa4\xc3\xa4sy",
       a4[] = "a\xe2\x82\xac" "b", a5[] = "\xe4";
  char* argv[] = {a0, a1, a2, a3, a4, a5, nullptr};
  SetProgramStart(6, argv);
  EXPECT_EQ(WordCount(), 5);
  Str255 w;
  EXPECT_TRUE(Word(2, w));
  EXPECT_EQ(T(w), "b");
  EXPECT_TRUE(Word(3, w));
  EXPECT_EQ(T(w), "p\x84\x84sy");
  EXPECT_FALSE(Word(4, w)) << "the euro sign has no code page 437 form";
  EXPECT_EQ(T(w), "a?b");
  EXPECT_FALSE(Word(5, w)) << "a Latin-1 byte is no UTF-8 character";
  EXPECT_TRUE(Word(6, w));
  EXPECT_EQ(T(w), "");
}

// A terminal's bytes pass through the backend's own buffers on their way in
// to code page 437: a request for more than they hold gets what fits, and
// the next request the rest.
TEST(PosixBackend, TerminalReadOfAnySizeKeepsToItsBuffers) {
  int master = -1, slave = -1;
  ASSERT_TRUE(OpenPty(&master, &slave, true));
  const std::string typed(300, 'x');
  ASSERT_EQ(write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  std::string got;
  uint8_t buf[1000];
  while (got.size() < typed.size()) {
    int n = 0;
    ASSERT_EQ(SysRead(slave, kHandleTerminal, buf, static_cast<int>(sizeof buf), &n), 0);
    ASSERT_GT(n, 0);
    got.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
  }
  EXPECT_EQ(got, typed);
  close(slave);
  close(master);
}

TEST(PosixBackend, ScreenOfNoTerminalIs80By25) {
  // ctest gives the test no terminal; under a terminal the size is real.
  const int tty = open("/dev/tty", O_RDONLY);
  if (tty >= 0) close(tty);
  if (isatty(1) || isatty(2) || tty >= 0) GTEST_SKIP() << "run under a terminal, whose size is real";
  InitScreen();
  EXPECT_EQ(ScreenColumns(), 80);
  EXPECT_EQ(ScreenRows(), 25);
}

TEST(PosixBackend, AnotherLocaleCharsetGoesThroughItsTable) {
  setenv("LC_ALL", "fi_FI.ISO-8859-1", 1);
  SetProgramStart(0, nullptr);  // the set is the one found at the start
  Str255 out;
  SystemToCp437("p\xe4\xe4sy", 5, out);
  EXPECT_EQ(T(out), "p\x84\x84sy");
  const uint8_t glyphs[] = {0x84, 0xC9, 'a'};
  uint8_t shown[32];
  const int n = ToTerminal(glyphs, 3, shown);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(shown), static_cast<size_t>(n)), "\xe4?a")
      << "a box corner has no form in Latin-1";
  unsetenv("LC_ALL");
  SetProgramStart(0, nullptr);
  SystemToCp437("p\xc3\xa4", 3, out);
  EXPECT_EQ(T(out), "p\x84") << "a new start reads the set again";
}

}  // namespace

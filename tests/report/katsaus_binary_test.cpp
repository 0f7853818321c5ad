// The built katsaus run as a process: what lands in a file, and how it ends
// when its output fails or a break comes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/pty.h"

namespace {

// Starts katsaus in dir with exactly the environment env, its standard output
// on outFd; the child first lowers its file size limit when fsize > 0. The
// program is started under the name given, katsaus itself by default.
pid_t Start(const std::string& dir, const std::vector<std::string>& env, int outFd,
            rlim_t fsize = 0, const std::string& program = KATSAUS, int errFd = 2) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (fsize > 0) {
      struct rlimit r = {fsize, fsize};
      setrlimit(RLIMIT_FSIZE, &r);
    }
    signal(SIGINT, SIG_DFL);
    dup2(outFd, 1);
    dup2(errFd, 2);
    if (chdir(dir.c_str()) != 0) _exit(120);
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    execve(program.c_str(), argv, envp.data());
    _exit(121);
  }
  return pid;
}

// The report's lines, each of which must end in CR LF.
std::vector<std::string> WholeLines(const std::string& out) {
  EXPECT_EQ(AfterLastLine(out), "") << "every line ends in CR LF";
  return Lines(out);
}

TEST(KatsausBinary, ReportInAFileMatchesTheSystem) {
  TempDir dir;
  const std::string file = dir.path + "/raportti.txt";
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(Wait(Start(dir.path, {"A=1", "B=2"}, fd)), 0);
  close(fd);
  const std::string out = ReadFile(file);
  EXPECT_EQ(out.find('\x1a'), std::string::npos);
  const auto lines = WholeLines(out);
  ASSERT_EQ(lines.size(), 20u);
  char real[4096];
  ASSERT_NE(realpath(dir.path.c_str(), real), nullptr);
  EXPECT_EQ(lines[9], std::string("              Ty\x94hakemisto on ") + real);
  EXPECT_EQ(lines[10], "                     Polku on ");
  ASSERT_NE(realpath(KATSAUS, real), nullptr);
  EXPECT_EQ(lines[14], std::string("              T\x84m\x84 ohjelma on ") + real);
  EXPECT_EQ(lines[15], "           Ymp\x84rist\x94muuttujia        2 kpl");
  EXPECT_EQ(lines[16], "                 Muuttuja   1  A=1");
  EXPECT_EQ(lines[17], "                 Muuttuja   2  B=2");
  EXPECT_EQ(lines[19].size(), 48u);
}

// The failure of standard output is said on standard error, in the
// locale's set, where a person sees it.
TEST(KatsausBinary, FailedOutputEndsWithTheErrorNumber) {
  TempDir dir;
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  close(p[0]);  // the reader has gone
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  const struct {
    int out, code;
    const char* locale;
    std::string said;
  } cases[] = {
      {p[1], 109, "LC_ALL=C.UTF-8", "KATSAUS: raportti keskeytyi, virhe 109: putken lukija on lopettanut\n"},
      {full, 101, "LC_ALL=C.UTF-8", "KATSAUS: raportti keskeytyi, virhe 101: levy on t\u00e4ynn\u00e4\n"},
      {full, 101, "LANG=fi_FI.ISO-8859-15", "KATSAUS: raportti keskeytyi, virhe 101: levy on t\xe4ynn\xe4\n"},
  };
  for (const auto& c : cases) {
    const std::string file = dir.path + "/virhe.txt";
    const int err = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(err, 0);
    EXPECT_EQ(Wait(Start(dir.path, {"A=1", c.locale}, c.out, 0, KATSAUS, err)), c.code) << c.said;
    close(err);
    EXPECT_EQ(ReadFile(file), c.said);
  }
  close(p[1]);
  close(full);
}

TEST(KatsausBinary, FileSizeLimitIsAFullDiskAndNothingFollowsTheFailedRequest) {
  TempDir dir;
  const std::string file = dir.path + "/raportti.txt";
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  std::vector<std::string> env;
  for (int i = 0; i < 40; i++) env.push_back("MUUTTUJA" + std::to_string(i) + "=arvo");
  EXPECT_EQ(Wait(Start(dir.path, env, fd, 1000)), 101);
  close(fd);
  const std::string out = ReadFile(file);
  EXPECT_EQ(out.size(), 1000u) << "the failed request took what fitted, and nothing came after";
  EXPECT_EQ(out.find("Runtime error"), std::string::npos);
  EXPECT_EQ(out.substr(0, 30), "============================  ");
}

TEST(KatsausBinary, BreakWhileBlockedOnAFullPipeEndsWith255AndNothingMore) {
  TempDir dir;
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  std::vector<std::string> env;
  for (int i = 0; i < 600; i++) env.push_back("M" + std::to_string(i) + "=" + std::string(200, 'x'));
  const pid_t pid = Start(dir.path, env, p[1]);
  close(p[1]);
  // Wait (at most 30 s) until the pipe is full and the report sleeps in its
  // write; the break comes only then.
  bool blocked = false;
  for (int tries = 0; tries < 3000 && !blocked; tries++) {
    usleep(10000);
    std::ifstream stat("/proc/" + std::to_string(pid) + "/wchan");
    std::string wchan;
    stat >> wchan;
    blocked = wchan.find("pipe") != std::string::npos;
  }
  if (!blocked) {
    kill(pid, SIGKILL);
    Wait(pid);
    close(p[0]);
    FAIL() << "the report never waited in its write to the full pipe";
  }
  kill(pid, SIGINT);
  EXPECT_EQ(Wait(pid), 255);
  std::string got;
  char buf[4096];
  for (ssize_t n; (n = read(p[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
  close(p[0]);
  EXPECT_GE(got.size(), 4096u);
  EXPECT_EQ(got.size() % 128, 0u) << "only whole blocks reached the pipe";
  EXPECT_EQ(got.find("Runtime error"), std::string::npos);
}

// The report of katsaus started in dir under the name given, with an empty
// environment, read back from a file.
std::vector<std::string> ReportOf(const std::string& dir, const std::string& program) {
  TempDir outDir;
  const std::string t = outDir.path + "/raportti";
  const int fd = open(t.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  EXPECT_GE(fd, 0) << t;
  EXPECT_EQ(Wait(Start(dir, {}, fd, 0, program)), 0) << program;
  close(fd);
  return WholeLines(ReadFile(t));
}

// Line 15 names the file the system started, whatever the folders are
// called and however the name reached it.
TEST(KatsausBinary, LineFifteenNamesTheFileThatWasStarted) {
  TempDir dir;
  char real[4096];
  ASSERT_NE(realpath(dir.path.c_str(), real), nullptr);
  const std::string base = real;
  const std::string odd = "\xc3\xa4\xe6\x97\xa5\xe6\x9c\xac\xe2\x82\xac";  // ä日本€
  const std::string decomposed = "tyo\xcc\x88";  // työ, o and a combining diaeresis
  for (const std::string& folder : {odd, decomposed, std::string("real"), std::string("real/sub")})
    ASSERT_EQ(mkdir((base + "/" + folder).c_str(), 0700), 0);
  ASSERT_EQ(symlink(KATSAUS, (base + "/" + odd + "/kk").c_str()), 0);
  ASSERT_EQ(symlink(KATSAUS, (base + "/" + decomposed + "/kk").c_str()), 0);
  ASSERT_EQ(symlink(KATSAUS, (base + "/real/katsaus").c_str()), 0);
  ASSERT_EQ(symlink("real/sub", (base + "/lnk").c_str()), 0);
  const struct {
    std::string startedAs, shown;
    const char* why;
  } cases[] = {
      {base + "/" + odd + "/kk", base + "/\x84???" "/kk", "characters code page 437 lacks"},
      {odd + "/kk", base + "/\x84???" "/kk", "the same, relative to the working directory"},
      {decomposed + "/kk", base + "/tyo?/kk", "a letter in decomposed form"},
      {"lnk/../katsaus", base + "/real/katsaus", ".. after a link is the parent of its target"},
      {"./lnk/.././katsaus", base + "/real/katsaus", "and . around it is only text"},
  };
  for (const auto& c : cases) {
    const auto lines = ReportOf(base, c.startedAs);
    ASSERT_EQ(lines.size(), 18u) << c.why;
    EXPECT_EQ(lines[14], "              T\x84m\x84 ohjelma on " + c.shown) << c.why;
  }
}

// A working directory deeper than the kernel's 4,095 bytes, and deeper
// than the C library's walk takes (65,535): line 10 shows its first 255
// characters, not the root, and line 15 is built on the same directory.
TEST(KatsausBinary, DeepWorkingDirectoryIsCutTo255) {
  TempDir dir;
  char real[4096];
  ASSERT_NE(realpath(dir.path.c_str(), real), nullptr);
  std::string deep = real;
  ASSERT_EQ(chdir(real), 0);
  const std::string step(200, 'd');
  for (const size_t depth : {4096u, 66000u}) {
    while (deep.size() <= depth) {
      ASSERT_EQ(mkdir(step.c_str(), 0700), 0);
      ASSERT_EQ(chdir(step.c_str()), 0);
      deep += "/" + step;
    }
    ASSERT_EQ(symlink(KATSAUS, "kk"), 0);
    const auto lines = ReportOf(".", "./kk");
    ASSERT_EQ(lines.size(), 18u) << depth;
    EXPECT_EQ(lines[9], "              Ty\x94hakemisto on " + deep.substr(0, 255)) << depth;
    EXPECT_EQ(lines[14], "              T\x84m\x84 ohjelma on " + deep.substr(0, 255)) << depth;
  }
  ASSERT_EQ(chdir("/"), 0);
}

// Started under a name longer than the room for one (1,020 bytes): line 15
// shows that name's first 255 characters, not the working directory.
TEST(KatsausBinary, ProgramNameLongerThanItsRoom) {
  TempDir dir;
  char real[4096];
  ASSERT_NE(realpath(dir.path.c_str(), real), nullptr);
  std::string deep = real;
  const std::string step(200, 'p');
  while (deep.size() <= 1100) {
    deep += "/" + step;
    ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
  }
  const std::string program = deep + "/katsaus";
  ASSERT_EQ(symlink(KATSAUS, program.c_str()), 0);
  const auto lines = ReportOf(real, program);
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_EQ(lines[14], "              T\x84m\x84 ohjelma on " + program.substr(0, 255));
}

// A Ctrl-C that arrives while the screen is measured ends the report with
// 255, as at any other moment: strace sends the break as the report enters
// its first ioctl, the measurement's question to the terminal.
TEST(KatsausBinary, BreakWhileTheScreenIsMeasuredEndsWith255) {
  if (access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is needed: apt-get install strace";
  const int null = open("/dev/null", O_WRONLY);
  const pid_t tracer = fork();
  if (tracer == 0) {
    signal(SIGINT, SIG_DFL);
    dup2(null, 1);
    char* argv[] = {const_cast<char*>("/usr/bin/strace"), const_cast<char*>("-qq"),
                    const_cast<char*>("-o"), const_cast<char*>("/dev/null"),
                    const_cast<char*>("-e"), const_cast<char*>("inject=ioctl:signal=SIGINT:when=1"),
                    const_cast<char*>(KATSAUS), nullptr};
    char* envp[] = {const_cast<char*>("ASAN_OPTIONS=detect_leaks=0"), nullptr};
    execve(argv[0], argv, envp);
    _exit(121);
  }
  close(null);
  EXPECT_EQ(Wait(tracer), 255) << "1002 is the end by the signal itself";
}

// Control bytes inside a value or a path reach a terminal as their code
// page 437 glyphs, never as commands; a file gets them as they are.
TEST(KatsausBinary, ControlBytesInTheDataShowAsGlyphsOnATerminal) {
  TempDir dir;
  const std::string work = dir.path + "/a\x1b[2Jb";
  ASSERT_EQ(mkdir(work.c_str(), 0700), 0);
  const std::string value = "V=a\x1b]0;x\x07" "b\nc\x7f\x01";
  const std::vector<std::string> env = {"LC_ALL=C.UTF-8", value};

  const std::string file = dir.path + "/raportti.txt";
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(Wait(Start(work, env, fd)), 0);
  close(fd);
  const std::string inFile = ReadFile(file);
  EXPECT_NE(inFile.find("  " + value + "\r\n"), std::string::npos) << "a file keeps every byte";
  EXPECT_NE(inFile.find("/a\x1b[2Jb\r\n"), std::string::npos);

  int master = -1, slave = -1;
  ASSERT_TRUE(OpenPty(&master, &slave));
  EXPECT_EQ(Wait(Start(work, env, slave)), 0);
  close(slave);
  std::string shown;
  char buf[4096];
  for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) shown.append(buf, static_cast<size_t>(n));
  close(master);
  EXPECT_NE(shown.find("V=a\u2190]0;x\u2022" "b\u25d9" "c\u2302\u263a\r"), std::string::npos) << shown;
  EXPECT_NE(shown.find("/a\u2190[2Jb\r"), std::string::npos) << shown;
  EXPECT_EQ(shown.find('\x1b'), std::string::npos) << "no escape reaches the terminal";
  EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 20) << "the report's 20 lines and no more";
}

// A locale whose set is not ASCII-based (which setlocale refuses) counts
// as C: the names stay what they are, and a UTF-8 name shows its letters.
TEST(KatsausBinary, ALocaleWhoseSetIsNotAsciiBasedCountsAsC) {
  TempDir dir;
  const std::string work = dir.path + "/ty\xc3\xb6";
  ASSERT_EQ(mkdir(work.c_str(), 0700), 0);
  char real[4096];
  ASSERT_NE(realpath(dir.path.c_str(), real), nullptr);
  for (const char* lang : {"LANG=fi_FI.UTF-16", "LC_ALL=C.UTF-32", "LANG=en_US.IBM037"}) {
    const std::string file = dir.path + "/raportti.txt";
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(Wait(Start(work, {lang}, fd)), 0) << lang;
    close(fd);
    const auto lines = WholeLines(ReadFile(file));
    ASSERT_EQ(lines.size(), 19u) << lang;
    EXPECT_EQ(lines[9], std::string("              Ty\x94hakemisto on ") + real + "/ty\x94") << lang;
    EXPECT_EQ(lines[16], std::string("                 Muuttuja   1  ") + lang) << lang;
  }
}

// A locale whose name gives no character set: the terminal gets the set
// the C library has for it (fi_FI is Latin-1, fi_FI@euro Latin-9), whether
// or not the machine has the locale generated: no locale data is read. A
// language whose set has no a-umlaut (ru_RU is ISO-8859-5, el_GR
// ISO-8859-7) shows ASCII with '?', never Latin-1 bytes read as Cyrillic.
TEST(KatsausBinary, LocaleWithoutACharsetInItsName) {
  const struct {
    const char* locale;
    const char* date;  // the date line's start as the terminal gets it
  } cases[] = {
      {"fi_FI", "P\xe4iv\xe4m\xe4\xe4r\xe4 on "},
      {"fi_FI@euro", "P\xe4iv\xe4m\xe4\xe4r\xe4 on "},
      {"ru_RU", "P?iv?m??r? on "},
      {"el_GR", "P?iv?m??r? on "},
  };
  for (const auto& c : cases) {
    const char* locale = c.locale;
    int master = -1, slave = -1;
    ASSERT_TRUE(OpenPty(&master, &slave));
    TempDir dir;
    EXPECT_EQ(Wait(Start(dir.path, {std::string("LANG=") + locale}, slave)), 0);
    close(slave);
    std::string shown;
    char buf[4096];
    for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) shown.append(buf, static_cast<size_t>(n));
    close(master);
    EXPECT_NE(shown.find(c.date), std::string::npos) << locale << ": " << shown;
    if (c.date[1] == '?') {
      EXPECT_EQ(shown.find('\xe4'), std::string::npos) << locale << ": a Latin-1 byte";
    }
  }
}

}  // namespace

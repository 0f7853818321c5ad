// The built lasu run as a process: its output byte for byte, its requests as
// the system sees them, and its ends on failures and breaks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/cp437.h"
#include "tests/support/files.h"
#include "tests/support/pty.h"

extern char** environ;

namespace {

// Starts argv with the three standard handles given; breaks as by default.
pid_t Start(const std::vector<std::string>& argv, int in, int out, int err,
            const std::vector<std::string>& env = {}) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, in, 0);
  posix_spawn_file_actions_adddup2(&fa, out, 1);
  posix_spawn_file_actions_adddup2(&fa, err, 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t deflt;
  sigemptyset(&deflt);
  sigaddset(&deflt, SIGINT);
  sigaddset(&deflt, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &deflt);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // The environment with the given NAME=value entries in place of their own.
  std::vector<std::string> envText = env;
  for (char** e = environ; *e != nullptr; e++) {
    bool replaced = false;
    for (const std::string& given : env)
      replaced |= given.compare(0, given.find('=') + 1, *e, 0, given.find('=') + 1) == 0;
    if (!replaced) envText.push_back(*e);
  }
  std::vector<char*> envp;
  for (const std::string& e : envText) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, args[0], &fa, &attr, args.data(), envp.data()), 0) << args[0];
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  return pid;
}

std::vector<std::string> Lasu(const std::vector<std::string>& words) {
  std::vector<std::string> argv = {LASU};
  argv.insert(argv.end(), words.begin(), words.end());
  return argv;
}

struct Result {
  int code;
  std::string out, err;
};

// Runs lasu with the words, the input from a file and the output to one.
Result Filter(const std::vector<std::string>& words, const std::string& input) {
  TempDir dir;
  WriteFile(dir / "in", input);
  const int in = open((dir / "in").c_str(), O_RDONLY);
  const int out = open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int err = open((dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int code = Wait(Start(Lasu(words), in, out, err));
  close(in);
  close(out);
  close(err);
  return {code, ReadFile(dir / "out"), ReadFile(dir / "err")};
}

std::string HelpText() {
  static const char* const kLines[] = {
      "LASU  -  kirjoitinsuodin HP:n laserkirjoittimille",
      "Tekijänoikeus (C) Kehitystiimi 1990",
      "Ohjelmaa saa käyttää ja kopioida vapaasti, kunhan tämä",
      "ilmoitus säilyy muuttamattomana.",
      "Ohjelma toimitetaan sellaisenaan, ilman mitään takuuta.",
      "Palaute ja virheilmoitukset: tiimi@example.invalid",
      "",
      "LASU versio V 1.01  7.3.1990",
      "",
      "Tämä suodin muuntaa IBM ASCII -merkkikoodit HP:n laserkirjoittimien ",
      "ymmärtämään muotoon.",
      "",
      "Käyttö:",
      "LASU <teksti.txt >prn          Tiedoston teksti.txt sisältö ajetaan tämän",
      "                               suotimen läpi ja kohdistetaan saman tien ",
      "                               kirjoittimelle.",
      "LASU <teksti.txt >o            Tiedoston sisältö ajetaan suotimen läpi",
      "                               ja kohdistetaan tiedostoon o. Tämän jälkeen",
      "                               tiedoston o voi tulostaa kirjoittimelle",
      "                               DOS:in komennolla PRINT O .",
      "LASU ?                         Tulostaa tämän ohjetekstin.",
      "",
      "Kehitystiimi toivottaa sinulle hyviä tulostushetkiä.",
  };
  std::string text;
  for (const char* line : kLines) text += Cp437(line) + "\r\n";
  return text;
}

// Every write request lasu makes on standard output, by size, as strace
// shows them.
std::vector<int> WriteSizes(const std::string& log) {
  std::vector<int> sizes;
  std::istringstream lines(ReadFile(log));
  for (std::string line; std::getline(lines, line);)
    if (line.find("write(1, ") != std::string::npos)
      sizes.push_back(std::stoi(line.substr(line.rfind('=') + 1)));
  return sizes;
}

// The leak checker of a sanitized build cannot work under strace.
const std::vector<std::string> kTraceable = {"ASAN_OPTIONS=detect_leaks=0"};

std::vector<std::string> Traced(const std::string& log, const std::vector<std::string>& argv) {
  std::vector<std::string> t = {"/usr/bin/strace", "-f", "-qq", "-e", "trace=write", "-o", log};
  t.insert(t.end(), argv.begin(), argv.end());
  return t;
}

bool HaveStrace() { return access("/usr/bin/strace", X_OK) == 0; }

struct FilterCase {
  const char* why;
  std::vector<std::string> words;
  std::string input, expected;
};

const FilterCase kFilterCases[] = {
    {"empty input, empty output", {}, "", ""},
    {"byte 26 ends the input", {}, std::string("AB\x1a" "CD", 5), "AB"},
    {"without 26, up to the last byte", {}, "abc\r\ndef", "abc\r\ndef"},
    {"control bytes and escape sequences pass", {}, "\x1b(10U\x1b(s0p12H\t\f\r\n\x7f",
     "\x1b(10U\x1b(s0p12H\t\f\r\n\x7f"},
    {"a with diaeresis prints as 204, e acute as a blank", {}, "\x84\x82", "\xcc "},
    {"box lines and corners", {}, "\xda\xc4\xbf\r\n\xb3 \xba\r\n\xc9\xcd\xbb",
     " - \r\n| |\r\n = "},
    {"other words are ignored", {"-x", "teksti.txt"}, "\x94x", "\xcex"},
    {"? with a second word filters", {"?", "x"}, "?\x84", "?\xcc"},
    {"/? filters", {"/?"}, "\x84", "\xcc"},
    {"?? filters", {"??"}, "\x84", "\xcc"},
    {"?x filters", {"?x"}, "\x84", "\xcc"},
    {"? and x in one argument are two words", {"? x"}, "\x84", "\xcc"},
    // A character without a code page 437 form is shown as "?", but is not one.
    {"the euro sign filters", {"\xe2\x82\xac"}, "\x84", "\xcc"},
    {"a byte that is no character filters", {"\xff"}, "\x84", "\xcc"},
    {"an emoji filters", {"\xf0\x9f\x98\x80"}, "\x84", "\xcc"},
    {"a full-width question mark filters", {"\xef\xbc\x9f"}, "\x84", "\xcc"},
};

void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.why; }

class Filtering : public ::testing::TestWithParam<FilterCase> {};

TEST_P(Filtering, ByteForByte) {
  const FilterCase& c = GetParam();
  const Result r = Filter(c.words, c.input);
  EXPECT_EQ(r.code, 0) << c.why;
  EXPECT_EQ(r.out, c.expected) << c.why;
  EXPECT_EQ(r.err, "") << c.why;
}

INSTANTIATE_TEST_SUITE_P(Lasu, Filtering, ::testing::ValuesIn(kFilterCases));

TEST(LasuHelp, TheSingleWordQuestionMarkWritesTheHelpOnly) {
  const std::vector<std::vector<std::string>> asks = {{"?"}, {" \t? "}, {"", "?", "\t"}};
  for (const auto& words : asks) {
    const Result r = Filter(words, "input that is never read");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, HelpText()) << "'" << words[0] << "'";
    EXPECT_EQ(r.err, "");
  }
}

// A locale whose set is not ASCII-based counts as C: "?" is still "?".
TEST(LasuHelp, ShownInALocaleWhoseSetIsNotAsciiBased) {
  for (const char* lang : {"LANG=fi_FI.UTF-16", "LC_ALL=C.UTF-32", "LANG=en_US.IBM037"}) {
    TempDir dir;
    const int out = open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_EQ(Wait(Start(Lasu({"?"}), 0, out, 2, {lang})), 0) << lang;
    close(out);
    EXPECT_EQ(ReadFile(dir / "out"), HelpText()) << lang;
  }
}

// A regular file of 1000 bytes with 26 at offset 10 as standard input: one
// read request of 128 bytes, and none after the 26.
TEST(LasuRequests, ByteTwentySixEndsReadingAfterOneRequest) {
  TempDir dir;
  std::string input(1000, 'x');
  input[10] = 26;
  WriteFile(dir / "in", input);
  const int in = open((dir / "in").c_str(), O_RDONLY);
  const int out = open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  EXPECT_EQ(Wait(Start(Lasu({}), in, out, 2)), 0);
  EXPECT_EQ(lseek(in, 0, SEEK_CUR), 128) << "the offset that lasu shared with us";
  EXPECT_EQ(ReadFile(dir / "out"), std::string(10, 'x'));
  close(in);
  close(out);
}

TEST(LasuRequests, ToAFileInBlocksOf128AndTheRestAtTheEnd) {
  ASSERT_TRUE(HaveStrace()) << "strace is needed: apt-get install strace";
  TempDir dir;
  WriteFile(dir / "in", std::string(1000, 'a'));
  const int in = open((dir / "in").c_str(), O_RDONLY);
  const int out = open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  EXPECT_EQ(Wait(Start(Traced(dir / "log", Lasu({})), in, out, 2, kTraceable)), 0);
  close(in);
  close(out);
  EXPECT_EQ(WriteSizes(dir / "log"), (std::vector<int>{128, 128, 128, 128, 128, 128, 128, 104}));
  EXPECT_EQ(ReadFile(dir / "out"), std::string(1000, 'a'));
}

// A terminal gets every byte in a request of its own, shown as its glyph.
TEST(LasuRequests, ToATerminalByteByByte) {
  ASSERT_TRUE(HaveStrace()) << "strace is needed: apt-get install strace";
  TempDir dir;
  WriteFile(dir / "in", "ab\x84\r\n");
  int master = -1, slave = -1;
  ASSERT_TRUE(OpenPty(&master, &slave, true));
  const int in = open((dir / "in").c_str(), O_RDONLY);
  EXPECT_EQ(Wait(Start(Traced(dir / "log", Lasu({})), in, slave, 2,
                       {"LC_ALL=C.UTF-8", kTraceable[0]})),
            0);
  close(in);
  // 132 prints as 204, whose glyph is the box piece U+2560 in three bytes.
  EXPECT_EQ(WriteSizes(dir / "log"), (std::vector<int>{1, 1, 3, 1, 1}));
  // What the terminal shows is whole once its last writer has gone: the
  // bytes the master end holds, then the hang-up.
  close(slave);
  std::string shown;
  pollfd p = {master, POLLIN, 0};
  char buf[64];
  ssize_t n = 0;
  while (poll(&p, 1, 10000) > 0 && (n = read(master, buf, sizeof buf)) > 0)
    shown.append(buf, static_cast<size_t>(n));
  EXPECT_EQ(shown, "ab\u2560\r\n");
  close(master);
}

// Typed at a UTF-8 terminal: the characters arrive as code page 437 bytes
// (ä is 132, translated to 204), a line at a time, and Ctrl-D at the start
// of a line ends the input.
TEST(LasuInput, TypedAtATerminal) {
  TempDir dir;
  int master = -1, slave = -1;
  ASSERT_TRUE(OpenPty(&master, &slave));
  const int out = open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const pid_t pid = Start(Lasu({}), slave, out, 2, {"LC_ALL=C.UTF-8"});
  const std::string typed = "\xc3\xa4x\n\x04";  // ä, x, Enter, Ctrl-D
  ASSERT_EQ(write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  EXPECT_EQ(Wait(pid), 0);
  close(out);
  close(slave);
  close(master);
  EXPECT_EQ(ReadFile(dir / "out"), "\xcc" "x\n");
}

// Output that fails at the first write: lasu stops there, having read one
// block of the input, and names the error in the locale's character set.
// A locale whose name gives no set has the one the C library gives it,
// Latin-9 for fi_FI@euro, generated on the machine or not; a set not known
// here is ASCII.
TEST(LasuFailures, OutputRefusedAtTheFirstWrite) {
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  close(p[0]);
  struct Case {
    const char* why;
    int out;
    int code;
    std::string message;
    std::vector<std::string> env;
  };
  const Case cases[] = {
      {"/dev/full", full, 101, "LASU: tulostus keskeytyi, virhe 101: levy on täynnä\n", {}},
      {"/dev/full in a Latin-1 locale", full, 101,
       "LASU: tulostus keskeytyi, virhe 101: levy on t\xe4ynn\xe4\n", {"LC_ALL=fi_FI.ISO-8859-1"}},
      {"/dev/full in fi_FI@euro", full, 101,
       "LASU: tulostus keskeytyi, virhe 101: levy on t\xe4ynn\xe4\n", {"LC_ALL=fi_FI@euro"}},
      {"/dev/full in a Latin-9 locale", full, 101,
       "LASU: tulostus keskeytyi, virhe 101: levy on t\xe4ynn\xe4\n", {"LANG=fi_FI.ISO-8859-15"}},
      {"/dev/full in code page 850", full, 101,
       "LASU: tulostus keskeytyi, virhe 101: levy on t\x84ynn\x84\n", {"LC_CTYPE=fi_FI.CP850"}},
      {"/dev/full in KOI8-R", full, 101,
       "LASU: tulostus keskeytyi, virhe 101: levy on t?ynn?\n", {"LC_ALL=ru_RU.KOI8-R"}},
      {"a pipe whose reader is gone", p[1], 109,
       "LASU: tulostus keskeytyi, virhe 109: putken lukija on lopettanut\n", {}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir / "in", std::string(100000, 'x'));
    const int in = open((dir / "in").c_str(), O_RDONLY);
    const int err = open((dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_EQ(Wait(Start(Lasu({}), in, c.out, err, c.env)), c.code) << c.why;
    EXPECT_EQ(lseek(in, 0, SEEK_CUR), 128) << c.why << ": no input read after the failure";
    EXPECT_EQ(ReadFile(dir / "err"), c.message) << c.why;
    close(in);
    close(err);
  }
  close(full);
  close(p[1]);
}

// Runs lasu with the words on the given standard handles (-1: closed);
// standard error goes to a file, which is returned with the exit code.
Result RunOn(const std::vector<std::string>& words, int in, int out) {
  TempDir dir;
  const int err = open((dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // A closed handle is given as one opened and closed again at the start.
  std::vector<std::string> argv = {"/bin/sh", "-c", "exec \"$0\" \"$@\" " +
                                   std::string(in < 0 ? "<&- " : "") + (out < 0 ? ">&-" : "")};
  const std::vector<std::string> lasu = Lasu(words);
  argv.insert(argv.end(), lasu.begin(), lasu.end());
  const int code = Wait(Start(argv, in < 0 ? 0 : in, out < 0 ? 1 : out, err));
  close(err);
  return {code, "", ReadFile(dir / "err")};
}

// A refused read ends the filter as a refused write does: what was read
// before it is written, then one line and the error number.
TEST(LasuFailures, RefusedReadsEndWithTheirErrorNumbers) {
  TempDir dir;
  const int directory = open(dir.path.c_str(), O_RDONLY | O_DIRECTORY);
  // A terminal whose other side has gone gives what it holds, then EIO.
  int master = -1, slave = -1;
  ASSERT_TRUE(OpenPty(&master, &slave, true));
  const std::string held(4096, 'x');
  ASSERT_EQ(write(slave, held.data(), held.size()), static_cast<ssize_t>(held.size()));
  close(slave);
  struct Case {
    const char* why;
    int in;
    int code;
    std::string message, output;
  };
  const Case cases[] = {
      {"a directory", directory, 5, "LASU: luku keskeytyi, virhe 5: pääsy estetty\n", ""},
      {"standard input closed", -1, 6, "LASU: luku keskeytyi, virhe 6: tiedostokahva ei kelpaa\n", ""},
      {"EIO after 4096 bytes", master, 161, "LASU: luku keskeytyi, virhe 161: lukuvirhe laitteessa\n",
       held},
  };
  for (const Case& c : cases) {
    const int out = open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const Result r = RunOn({}, c.in, out);
    close(out);
    EXPECT_EQ(r.code, c.code) << c.why;
    EXPECT_EQ(r.err, c.message) << c.why;
    EXPECT_EQ(ReadFile(dir / "out"), c.output) << c.why;
  }
  close(directory);
  close(master);
}

// The help's writes fail as the filter's do (a terminal that hangs up while
// the help is written gives EIO, error 160), and an output that cannot be
// opened takes no byte of the input.
TEST(LasuFailures, HelpAndUnusableOutputReportTheError) {
  TempDir dir;
  WriteFile(dir / "in", std::string(1000, 'x'));
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  int master = -1, hungUp = -1;
  ASSERT_TRUE(OpenPty(&master, &hungUp));
  close(master);
  struct Case {
    const char* why;
    std::vector<std::string> words;
    int out;
    int code;
    std::string message;
  };
  const Case cases[] = {
      {"help to /dev/full", {"?"}, full, 101, "LASU: tulostus keskeytyi, virhe 101: levy on täynnä\n"},
      {"help to a closed output", {"?"}, -1, 6,
       "LASU: tulostus keskeytyi, virhe 6: tiedostokahva ei kelpaa\n"},
      {"filter to a closed output", {}, -1, 6,
       "LASU: tulostus keskeytyi, virhe 6: tiedostokahva ei kelpaa\n"},
      {"help to a hung-up terminal", {"?"}, hungUp, 160,
       "LASU: tulostus keskeytyi, virhe 160: kirjoitusvirhe laitteessa\n"},
  };
  for (const Case& c : cases) {
    const int in = open((dir / "in").c_str(), O_RDONLY);
    const Result r = RunOn(c.words, in, c.out);
    EXPECT_EQ(r.code, c.code) << c.why;
    EXPECT_EQ(r.err, c.message) << c.why;
    EXPECT_EQ(lseek(in, 0, SEEK_CUR), 0) << c.why << ": the input is left for the next reader";
    close(in);
  }
  close(full);
  close(hungUp);
}

// Ctrl-C while the bytes typed so far wait in the output buffer: exit code
// 255, and they are never written.
TEST(LasuFailures, BreakEndsWith255AndDropsTheBuffer) {
  TempDir dir;
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  const int out = open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const pid_t pid = Start(Lasu({}), p[0], out, 2);
  ASSERT_EQ(write(p[1], "abc\r\n", 5), 5);
  // Once lasu has taken the bytes it has its break handling in place.
  int pending = 5;
  for (int i = 0; i < 1000 && pending > 0; i++) {
    ioctl(p[0], FIONREAD, &pending);
    if (pending > 0) usleep(5000);
  }
  ASSERT_EQ(pending, 0) << "lasu did not read its input";
  kill(pid, SIGINT);
  EXPECT_EQ(Wait(pid), 255);
  EXPECT_EQ(ReadFile(dir / "out"), "");
  close(p[0]);
  close(p[1]);
  close(out);
}

}  // namespace

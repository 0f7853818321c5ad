// SALPO and SALPO-ASETUS as a user meets them: each run in a pseudo-terminal
// of its own, 80 x 25, whose screen libvterm keeps. Every wait is bounded and
// waits for the last thing drawn.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/pty.h"
#include "tests/support/strings.h"

namespace fs = std::filesystem;

// The lock screen's 22 rows in UTF-8 as tests/support/lock_screen.txt holds
// them, shown once the right password is typed; while SALPO waits, the
// prompt's row lacks the "  oikein." at column 34.
static std::vector<std::string> ReadRows(const char* path) {
  std::vector<std::string> rows;
  std::ifstream in(path);
  for (std::string line; rows.size() < 22 && std::getline(in, line);) rows.push_back(line);
  rows.resize(22);
  return rows;
}
static const std::vector<std::string> kUnlocked = ReadRows(LOCK_SCREEN);
static const std::vector<std::string> kScreen = [] {
  std::vector<std::string> rows = kUnlocked;
  const std::string right = "  oikein.";
  const size_t at = rows[20].find(right);
  if (at != std::string::npos) rows[20].replace(at, right.size(), std::string(right.size(), ' '));
  return rows;
}();

static void PutUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The first n characters of a UTF-8 text, padded with blanks to n.
static std::string Cut(const std::string& s, int n) {
  std::string out;
  int k = 0;
  for (size_t i = 0; i < s.size() && k < n; k++) {
    size_t len = 1;
    while (i + len < s.size() && (s[i + len] & 0xC0) == 0x80) len++;
    out += s.substr(i, len);
    i += len;
  }
  return out + std::string(static_cast<size_t>(n - k), ' ');
}

static bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

struct Launch {
  std::vector<std::string> args, env;
  const char* program = SALPO;
  std::string input, output;  // files for standard input and output; "" leaves the terminal
  int columns = 80;
  bool background = false;    // started as a job in the background of the terminal's shell
  uid_t user = 0;             // run as this user (0: as the test)
  std::string coreFolder;     // cores allowed without limit, written here
};

static Launch Program(std::vector<std::string> args, std::vector<std::string> env,
                      const char* program = SALPO) {
  Launch r;
  r.args = std::move(args);
  r.env = std::move(env);
  r.program = program;
  return r;
}

// One program in a pseudo-terminal, whose screen libvterm keeps.
struct Terminal : PtyProgram {
  int columns = 80;
  termios initial{};
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;

  void Start(const Launch& r) {
    columns = r.columns;
    int reference = -1, slave = -1;
    ASSERT_EQ(openpty(&reference, &slave, nullptr, nullptr, nullptr), 0);
    tcgetattr(slave, &initial);
    close(reference);
    close(slave);
    winsize ws = {25, static_cast<unsigned short>(columns), 0, 0};
    vt = vterm_new(25, columns);
    vterm_set_utf8(vt, 1);
    screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
    pid = forkpty(&master, nullptr, &initial, &ws);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (!r.input.empty()) dup2(open(r.input.c_str(), O_RDONLY), 0);
      if (!r.output.empty()) dup2(open(r.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
      if (!r.coreFolder.empty()) {
        const rlimit unlimited = {RLIM_INFINITY, RLIM_INFINITY};
        if (setrlimit(RLIMIT_CORE, &unlimited) != 0 || chdir(r.coreFolder.c_str()) != 0) _exit(126);
      }
      if (r.user != 0 && (setgid(r.user) != 0 || setuid(r.user) != 0)) _exit(126);
      // A job of its own, as a shell starts one with "&": the terminal's
      // foreground stays with this process, which waits and passes on the
      // job's exit code.
      if (r.background) {
        const pid_t job = fork();
        if (job > 0) {
          int s = 0;
          waitpid(job, &s, 0);
          _exit(WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s));
        }
        setpgid(0, 0);
      }
      std::vector<char*> argv{const_cast<char*>(r.program)}, envp;
      for (const std::string& a : r.args) argv.push_back(const_cast<char*>(a.c_str()));
      for (const std::string& e : r.env) envp.push_back(const_cast<char*>(e.c_str()));
      argv.push_back(nullptr);
      envp.push_back(nullptr);
      execve(r.program, argv.data(), envp.data());
      _exit(127);
    }
  }

  // The terminal takes a new size, as a window resized does, and sends
  // SIGWINCH to the program.
  void Resize(int newColumns, int rows) {
    columns = newColumns;
    winsize ws = {static_cast<unsigned short>(rows), static_cast<unsigned short>(newColumns), 0, 0};
    Pump(0);
    vterm_set_size(vt, rows, newColumns);
    ioctl(master, TIOCSWINSZ, &ws);
  }

  ~Terminal() override {
    if (vt != nullptr) vterm_free(vt);
  }

  void Took(const char* bytes, size_t n) override { vterm_input_write(vt, bytes, n); }

  // Characters of a row from a column (both from 1), as UTF-8.
  std::string Cells(int row, int column, int n) const {
    std::string out;
    for (int c = column - 1; c < column - 1 + n; c++) {
      VTermScreenCell cell;
      vterm_screen_get_cell(screen, VTermPos{row - 1, c}, &cell);
      PutUtf8(out, cell.chars[0] == 0 ? ' ' : cell.chars[0]);
    }
    return out;
  }
  std::string Row(int row) const { return Cells(row, 1, columns); }

  std::pair<int, int> Cursor() const {  // column, row from 1
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt), &pos);
    return {pos.col + 1, pos.row + 1};
  }

  int Clears() const {
    int n = 0;
    for (size_t at = output.find("\x1b[2J"); at != std::string::npos;
         at = output.find("\x1b[2J", at + 1))
      n++;
    return n;
  }

  // The lock screen drawn for the n-th time, up to the prompt's cursor.
  bool Drawn(int n) {
    return WaitUntil([&] {
      return Clears() >= n && Cursor() == std::pair{34, 21} &&
             Cells(22, 1, 69) == Cut(kScreen[21], 69);
    });
  }

  bool Alive() {
    Pump(0);
    int s = 0;
    if (status != -1) return false;
    if (waitpid(pid, &s, WNOHANG) == pid) status = s;
    return status == -1;
  }

  termios Settings() const {
    termios t{};
    tcgetattr(master, &t);
    return t;
  }
};

class SalpoTest : public ::testing::Test {
 protected:
  TempDir tmp{"/tmp"};  // the setting's folder checks judge every folder above
  fs::path dir = tmp.path;
  void SetUp() override {
    ASSERT_FALSE(tmp.path.empty());
    fs::create_directories(dir / "home");
    fs::create_directories(dir / "config");
  }

  std::vector<std::string> Env(bool xdg = true) const {
    std::vector<std::string> env = {"LANG=C.UTF-8", "TERM=xterm", "HOME=" + (dir / "home").string()};
    if (xdg) env.push_back("XDG_CONFIG_HOME=" + (dir / "config").string());
    return env;
  }
  Launch Lock(std::vector<std::string> args) const { return Program(std::move(args), Env()); }
};

TEST_F(SalpoTest, DrawsTheLockScreenAndUnlocks) {
  Terminal t;
  t.Start(Lock({"Abc"}));
  ASSERT_TRUE(t.Drawn(1)) << t.output;
  const termios locked = t.Settings();
  EXPECT_EQ(locked.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u) << "raw mode";
  EXPECT_EQ(locked.c_iflag & (IXON | ICRNL), 0u) << "no flow control, no CR translation";
  auto expectScreen = [&](const char* when) {
    for (int r = 1; r <= 22; r++) EXPECT_EQ(t.Row(r), Cut(kScreen[r - 1], 80)) << when << r;
    for (int r = 23; r <= 25; r++) EXPECT_EQ(t.Row(r), std::string(80, ' ')) << when << r;
  };
  expectScreen("first drawing, row ");
  EXPECT_EQ(t.Cells(2, 39, 7), "V 1.11 ");

  t.Type("abd\r");
  ASSERT_TRUE(t.Drawn(2));
  expectScreen("after a wrong attempt, row ");
  EXPECT_TRUE(t.Alive());

  t.Type("aBC\r");
  ASSERT_TRUE(t.Ended());
  EXPECT_EQ(t.ExitCode(), 0);
  EXPECT_EQ(t.Cells(21, 34, 9), "  oikein.");
  EXPECT_EQ(t.Row(21), Cut(kUnlocked[20], 80));
  EXPECT_EQ(t.Cursor(), (std::pair{1, 23}));
  EXPECT_EQ(t.Row(1), Cut(kScreen[0], 80)) << "the lock screen stays";
  EXPECT_TRUE(SameSettings(t.Settings(), t.initial)) << "the terminal's own settings back";
}

TEST_F(SalpoTest, NarrowTerminalCutsRows) {
  Terminal t;
  Launch r = Lock({"abc"});
  r.columns = 60;
  t.Start(r);
  ASSERT_TRUE(t.WaitUntil([&] { return t.Cursor() == std::pair{34, 21}; }));
  // What does not fit lands in the last column, each character over the last.
  for (int row : {1, 2, 21, 22}) {
    const std::string full = Cut(kScreen[row - 1], 70);
    EXPECT_EQ(t.Row(row), Cut(full, 59) + full.substr(full.size() - 3)) << row;
  }
}

TEST_F(SalpoTest, AttemptsTypedAtTheTerminal) {
  struct {
    std::vector<std::string> args;
    std::string typed;
    bool unlocks;
    const char* why;
  } const kCases[] = {
      {{}, "wodfen3\r", true, "the shipped setting, typed in lower case"},
      {{"pääsy"}, "PÄÄSY\r", true, "typed capitals with umlauts match the argument"},
      {{"PÄÄSY"}, "pääsy\r", true, "typed lower case matches capitals"},
      {{"abc"}, "ab\x1b[Ac\r", false, "an Up arrow in the attempt"},
      {{}, "wodfen3\x1bOP\r", false, "F1 after the setting's password: its 0 must count"},
      {{"abc"}, "\x1b[\r", false, "Enter right after an unfinished ESC [ ends the attempt"},
      {{"abc"}, "abc\x1bOM", true, "the keypad's Enter in application mode"},
      {{"abc"}, "\x03\x1a\x1c\r", false, "Ctrl-C, Ctrl-Z and Ctrl-\\ are keys, not breaks"},
  };
  for (const auto& c : kCases) {
    Terminal t;
    t.Start(Lock(c.args));
    ASSERT_TRUE(t.Drawn(1)) << c.why;
    t.Type(c.typed);
    if (c.unlocks) {
      ASSERT_TRUE(t.Ended()) << c.why;
      EXPECT_EQ(t.ExitCode(), 0) << c.why;
      continue;
    }
    ASSERT_TRUE(t.Drawn(2)) << c.why;
    EXPECT_TRUE(t.Alive()) << c.why;
    kill(t.pid, SIGTERM);
    ASSERT_TRUE(t.Ended()) << c.why;
    EXPECT_TRUE(WIFSIGNALED(t.status) && WTERMSIG(t.status) == SIGTERM) << c.why;
    EXPECT_TRUE(SameSettings(t.Settings(), t.initial)) << c.why << ": given back on SIGTERM";
  }
}

// A word that the keyboard could not type as it is locks nothing: before,
// each such character stood as "?", and "?" opened the lock. Nor do two
// words, a quoted blank included: before, they took the setting, whose
// password may be the shipped one. Past the 40th character, which alone
// count, nothing is judged, whatever the word's length.
TEST_F(SalpoTest, WordsThatLockNothing) {
  const std::string utf8 = "C.UTF-8", latin9 = "fi_FI.ISO-8859-15";
  const std::string noForm = "salasanassa on merkki, jota koodisivulla 437 ei ole";
  const std::string twoWords = "salasanan on oltava yksi sana";
  std::string a255, capitals40;
  for (int i = 0; i < 255; i++) a255 += "ä";
  for (int i = 0; i < 40; i++) capitals40 += "Ä";
  struct {
    std::string charset;
    std::vector<std::string> words;
    std::string typed;     // "" for a refusal
    std::string refusal;   // its line, up to ", joten"
    const char* why;
  } const kCases[] = {
      {utf8, {"пароль"}, "", noForm, "Cyrillic letters"},
      {utf8, {"a€b"}, "", noForm, "the euro sign"},
      {utf8, {"a\xe4" "b"}, "", noForm, "a Latin-1 byte, no UTF-8 character"},
      {latin9, {"a\xa4" "b"}, "", noForm, "the euro sign of Latin-9"},
      {utf8, {std::string(39, 'a') + "€"}, "", noForm, "the euro sign as the 40th"},
      {utf8, {"oma sana"}, "", twoWords, "a quoted password with a blank"},
      {utf8, {"oma", "sana"}, "", twoWords, "two words"},
      {latin9, {"a\xa4", "b"}, "", twoWords, "two words, one without a form"},
      {utf8, {""}, "", "komentorivillä on tyhjä salasana", "an empty word, as \"$SANA\" unset gives"},
      {utf8, {"a?b"}, "A?B\r", "", "a question mark of its own opens"},
      {latin9, {"p\xe4\xe4sy"}, "P\xc4\xc4SY\r", "", "Latin-9 letters with a form open"},
      {utf8, {std::string(50, 'a') + "€"}, std::string(50, 'a') + "€\r", "",
       "50 letters and the euro sign: typed whole, it opens"},
      {utf8, {a255 + "€"}, capitals40 + "\r", "",
       "255 a-umlauts and the euro sign: the first 40 open"},
  };
  for (const auto& c : kCases) {
    Terminal t;
    Launch r = Program(c.words, {"LANG=" + c.charset, "TERM=xterm", "HOME=" + dir.string()});
    t.Start(r);
    if (c.refusal.empty()) {
      ASSERT_TRUE(t.WaitUntil([&] { return t.Clears() == 1 && t.Cursor() == std::pair{34, 21}; }))
          << c.why;
      t.Type(c.typed);
      ASSERT_TRUE(t.Ended()) << c.why;
      EXPECT_EQ(t.ExitCode(), 0) << c.why;
      continue;
    }
    ASSERT_TRUE(t.Ended()) << c.why;
    EXPECT_EQ(t.ExitCode(), 4) << c.why;
    EXPECT_EQ(t.Clears(), 0) << c.why << ": nothing drawn";
    EXPECT_TRUE(SameSettings(t.Settings(), t.initial)) << c.why << ": the terminal untouched";
    // One line for a person in the locale's set, on lines of at most 79
    // characters; the terminal turns each plain line feed into CR LF.
    const std::string nothing = c.charset == utf8 ? "mitään" : "mit\xe4\xe4n";
    EXPECT_EQ(Unwrapped(t.output), "SALPO: " + c.refusal + ", joten " + nothing + " ei lukittu.")
        << c.why;
    EXPECT_LE(LongestLine(t.output), 79) << c.why;
    EXPECT_EQ(t.output.substr(t.output.size() - 2), "\r\n") << c.why;
  }
}

static char ProcessState(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  return stat.size() > stat.rfind(')') + 2 ? stat[stat.rfind(')') + 2] : '?';
}

// Whoever stops the lock, or changes its terminal's settings, hands the
// terminal to line input with echo: the lock takes it back, drops what was
// typed meanwhile and draws the screen anew, so that nothing typed shows.
TEST_F(SalpoTest, TakesItsTerminalBack) {
  struct {
    int stop;    // the signal that stops the lock, 0 for none
    const char* why;
  } const kCases[] = {
      {SIGSTOP, "stopped by another process and continued"},
      {0, "the settings made sane from elsewhere"},
  };
  for (const auto& c : kCases) {
    Terminal t;
    t.Start(Lock({"abc"}));
    ASSERT_TRUE(t.Drawn(1)) << c.why;
    const termios raw = t.Settings();
    t.Type("a");  // part of an attempt that is to be forgotten
    if (c.stop != 0) {
      kill(t.pid, c.stop);
      ASSERT_TRUE(t.WaitUntil([&] { return ProcessState(t.pid) == 'T'; })) << c.why;
    }
    tcsetattr(t.master, TCSANOW, &t.initial);  // the shell's own settings, echo on
    t.Type("zz");
    if (c.stop != 0) kill(t.pid, SIGCONT);
    ASSERT_TRUE(t.Drawn(2)) << c.why << t.output;
    EXPECT_TRUE(SameSettings(t.Settings(), raw)) << c.why;
    EXPECT_EQ(t.Row(21), Cut(kScreen[20], 80)) << c.why << ": the echo wiped";
    t.Type("\r");  // 13 again, not the 10 of line input
    ASSERT_TRUE(t.Drawn(3)) << c.why;
    EXPECT_EQ(t.Row(21), Cut(kScreen[20], 80)) << c.why;
    t.Type("abc\r");
    ASSERT_TRUE(t.Ended()) << c.why;
    EXPECT_EQ(t.ExitCode(), 0) << c.why;
  }
  for (int sig : {SIGTTIN, SIGTTOU}) {  // they stop nothing
    Terminal t;
    t.Start(Lock({"abc"}));
    ASSERT_TRUE(t.Drawn(1));
    kill(t.pid, sig);
    t.Type("abc\r");
    ASSERT_TRUE(t.Ended()) << sig;
    EXPECT_EQ(t.ExitCode(), 0) << sig;
  }
}

// Each resize is a loss of the screen: drawn anew at the new size, so that
// a frame cut by a small window is whole again once the window is.
TEST_F(SalpoTest, ResizedScreenIsDrawnAnew) {
  Terminal t;
  t.Start(Lock({"abc"}));
  ASSERT_TRUE(t.Drawn(1));
  t.Type("a");  // part of an attempt that a loss forgets
  t.Resize(1, 1);
  ASSERT_TRUE(t.WaitUntil([&] { return t.Clears() >= 2; }));
  t.Resize(500, 200);
  t.Resize(80, 25);
  ASSERT_TRUE(t.WaitUntil([&] {
    for (int r = 1; r <= 22; r++)
      if (t.Row(r) != Cut(kScreen[r - 1], 80)) return false;
    return t.Cursor() == std::pair{34, 21};
  })) << "the frame stays cut";
  // A drawing for the second resize may still be on its way: the count is
  // taken once the lock sleeps in its wait for keys, all drawn.
  ASSERT_TRUE(t.WaitUntil([&] { return ProcessState(t.pid) == 'S'; }));
  t.Pump(0);
  const int drawn = t.Clears();
  t.Type("bc\r");
  ASSERT_TRUE(t.Drawn(drawn + 1));
  EXPECT_TRUE(t.Alive()) << "the a typed before the resize does not count";
  t.Type("abc\r");
  ASSERT_TRUE(t.Ended());
  EXPECT_EQ(t.ExitCode(), 0);
}

// Every wrong attempt is hashed (the shipped setting's yescrypt) and drawn
// anew, so the drawings count the hashes. What came while one was hashed is
// dropped: however the 2,000 lines reach the terminal, each hash empties
// its whole queue, so a few hashes take the paste, not one a line.
TEST_F(SalpoTest, PastedFloodCostsOneHash) {
  Terminal t;
  t.Start(Lock({}));
  ASSERT_TRUE(t.Drawn(1));
  std::string flood;
  for (int i = 0; i < 2000; i++) flood += "vaara" + std::to_string(1000 + i) + "\r";
  bool written = false;
  std::thread paste([&] {
    for (size_t at = 0; at < flood.size();) {
      const ssize_t n = write(t.master, flood.data() + at, flood.size() - at);
      if (n <= 0) break;
      at += static_cast<size_t>(n);
    }
    written = true;
  });
  const bool took = t.WaitUntil([&] { return written; }, 60000);
  paste.join();
  ASSERT_TRUE(took);
  // The right password typed after the paste opens, unless the last hash
  // of the paste was still running as it came and dropped it; then the
  // screen is drawn anew and it is typed again.
  for (int tries = 0; tries < 5 && t.Alive(); tries++) {
    const int drawn = t.Clears();
    t.Type("wodfen3\r");
    int s = 0;
    ASSERT_TRUE(t.WaitUntil([&] {
      if (waitpid(t.pid, &s, WNOHANG) == t.pid) return t.status = s, true;
      return t.Clears() > drawn && t.Cursor() == std::pair{34, 21};
    }));
  }
  ASSERT_NE(t.status, -1) << "still locked after " << t.Clears() << " drawings";
  EXPECT_EQ(t.ExitCode(), 0);
  EXPECT_LT(t.Clears(), 100) << "hashes for 2,000 pasted lines";
}

// Started as a background job, the lock would draw and set raw mode while
// the shell read the keys: it locks nothing and leaves the terminal alone.
TEST_F(SalpoTest, StartedInTheBackgroundLocksNothing) {
  struct {
    const char* program;
    std::vector<std::string> args;
    std::string line;
  } const kCases[] = {
      {SALPO, {"abc"}, "SALPO: ohjelma ajetaan taustalla, joten mitään ei lukittu.\r\n"},
      {SALPO_ASETUS, {},
       "SALPO-ASETUS: ohjelma ajetaan taustalla, joten salasanaa ei voi kysyä.\r\n"},
  };
  for (const auto& c : kCases) {
    Terminal t;
    Launch r = Program(c.args, Env(), c.program);
    r.background = true;
    t.Start(r);
    ASSERT_TRUE(t.Ended()) << c.program;
    EXPECT_EQ(t.ExitCode(), 1) << c.program;
    EXPECT_EQ(t.output, c.line) << c.program;
    EXPECT_TRUE(SameSettings(t.Settings(), t.initial)) << c.program << ": the terminal untouched";
  }
}

// A script run by an interactive shell starts the lock in the background
// and ends, or a subshell does: the shell then reads the terminal. No
// command typed there may run while a lock screen stands, and the shell
// gets the terminal's own settings. Each form draws the lock first where
// it can: the script waits for the lock's raw mode before it ends.
TEST_F(SalpoTest, ALockStartedBehindTheShellLeavesNoScreen) {
  if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "needs bash";
  const fs::path script = dir / "lukitse.sh", pidFile = dir / "pid";
  WriteFile(script.string(), "before=$(stty -g)\n" + std::string(SALPO) + " abc & echo $! > " +
                                 pidFile.string() +
                                 "\nwhile [ \"$(stty -g)\" = \"$before\" ] && kill -0 $! 2>/dev/null;"
                                 " do sleep 0.02; done\n");
  const std::string kCases[] = {
      "sh " + script.string(),
      "(" + std::string(SALPO) + " abc & echo $! > " + pidFile.string() + ")",
  };
  for (const std::string& command : kCases) {
    fs::remove(pidFile);
    Terminal t;
    std::vector<std::string> env = Env();
    env.push_back("PS1=kehote$ ");
    t.Start(Program({"--norc", "--noprofile", "-i"}, env, "/bin/bash"));
    ASSERT_TRUE(t.Shows("kehote$ ")) << t.output;
    t.Type(command + "\r");
    ASSERT_TRUE(t.WaitUntil([&] { return fs::exists(pidFile) && fs::file_size(pidFile) > 0; }))
        << command;
    const pid_t lock = std::stoi(ReadFile(pidFile.string()));
    // The shell's next prompt: the command has ended, and the shell reads.
    ASSERT_TRUE(t.WaitUntil([&] { return t.output.find("kehote$ ", t.output.find(command)) != std::string::npos; }))
        << command << "\n" << t.output;
    t.Type("echo MERKKI$((6*7))\r");
    ASSERT_TRUE(t.Shows("MERKKI42")) << command << "\n" << t.output;
    for (int r = 1; r <= 25; r++)
      EXPECT_EQ(t.Row(r).find("╔═══"), std::string::npos) << command << ": a lock screen in row " << r;
    EXPECT_TRUE(t.WaitUntil([&] { return kill(lock, 0) != 0; })) << command << ": the lock still runs";
    const size_t from = t.output.size();
    t.Type("stty -a; echo LOP''PU\r");
    ASSERT_TRUE(t.Shows("LOPPU")) << t.output;
    const std::string settings = t.output.substr(from);
    for (const char* raw : {" -icrnl", " -opost", " -isig"})
      EXPECT_EQ(settings.find(raw), std::string::npos) << command << ": raw settings left\n" << settings;
    kill(t.pid, SIGKILL);
  }
}

// A later command of a foreground pipeline, whose first command has ended
// at once, is no background job: the shell waits for it, and it locks the
// terminal it reads the keys from until the password.
TEST_F(SalpoTest, APipelineInTheForegroundLocks) {
  if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "needs bash";
  for (const char* first : {"true", "echo sana", "sleep 0.2"}) {
    Terminal t;
    std::vector<std::string> env = Env();
    env.push_back("PS1=kehote$ ");
    t.Start(Program({"--norc", "--noprofile", "-i"}, env, "/bin/bash"));
    ASSERT_TRUE(t.Shows("kehote$ ")) << t.output;
    t.Type(std::string(first) + " | " + SALPO + " abc; echo KOODI$?\r");
    ASSERT_TRUE(t.Drawn(1)) << first << "\n" << t.output;
    t.Type("abd\r");
    ASSERT_TRUE(t.Drawn(2)) << first;
    t.Type("abc\r");
    ASSERT_TRUE(t.Shows("KOODI0")) << first << "\n" << t.output;
    kill(t.pid, SIGKILL);
  }
}

// What a command prints, run by the shell.
static std::string Output(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  return out;
}

// In one window of tmux or screen, the session's prefix key would open a
// new window with a shell past the lock: SALPO locks nothing there and
// says how to lock the whole client. As the session's own lock program,
// run in the client's terminal, it locks the client: the prefix key and c
// are only keys of an attempt, and no window is opened.
TEST_F(SalpoTest, InTmuxOrScreenTheWholeClientIsLockedOrNothing) {
  const std::string tag = std::to_string(getpid());
  const fs::path screens = dir / "screens";
  fs::create_directories(screens);
  chmod(screens.c_str(), 0700);
  struct {
    const char* program;
    std::vector<std::string> args;
    std::string prefix;  // the session's prefix key
    std::string lockAll, windows, quit;  // commands from outside the session
    std::string password;  // the lock program's, typed to open
  } const kCases[] = {
      {"/usr/bin/tmux", {"-L", "salpo" + tag, "-f", "/dev/null", "new-session", "/bin/sh"}, "\x02",
       "tmux -L salpo" + tag + " set -g lock-command '" + std::string(SALPO) + " abc' \\; lock-client",
       "tmux -L salpo" + tag + " list-windows", "tmux -L salpo" + tag + " kill-server", "abc"},
      {"/usr/bin/screen", {"-S", "salpo" + tag, "-c", "/dev/null", "/bin/sh"}, "\x01",
       "SCREENDIR=" + screens.string() + " screen -S salpo" + tag + " -X lockscreen",
       "SCREENDIR=" + screens.string() + " screen -S salpo" + tag + " -Q windows",
       "SCREENDIR=" + screens.string() + " screen -S salpo" + tag + " -X quit", "wodfen3"},
  };
  for (const auto& c : kCases) {
    if (access(c.program, X_OK) != 0) {
      ADD_FAILURE() << "needs " << c.program << " (scripts/packages.sh lists it)";
      continue;
    }
    std::vector<std::string> env = Env();
    env.push_back("SCREENDIR=" + screens.string());
    env.push_back("LOCKPRG=" + std::string(SALPO));
    env.push_back("PATH=/usr/bin:/bin");
    Terminal t;
    t.Start(Program(c.args, env, c.program));
    // The shell's first prompt, whatever the session makes of PS1.
    ASSERT_TRUE(t.WaitUntil([&] { return t.Cursor().first > 1; })) << c.program << "\n" << t.output;
    t.Type(std::string(SALPO) + " abc; echo KOODI$?\r");
    ASSERT_TRUE(t.Shows("KOODI5")) << c.program << ": locked one window\n" << t.output;
    std::string rows;
    for (int r = 1; r <= 25; r++) rows += t.Row(r) + "\n";
    EXPECT_EQ(rows.find("╔═══"), std::string::npos) << c.program << "\n" << rows;
    EXPECT_NE(Unwrapped(rows).find("SALPO: tmuxin tai screenin yhden ikkunan lukko ei estäisi"), std::string::npos)
        << c.program << "\n" << rows;
    EXPECT_NE(rows.find("Lukitse koko istunto: tmuxissa"), std::string::npos) << c.program << "\n" << rows;

    ASSERT_EQ(system((c.lockAll + " >/dev/null 2>&1").c_str()), 0) << c.lockAll;
    const auto locked = [&] {
      return t.Row(1).rfind("╔═══", 0) == 0 && t.Row(21) == Cut(kScreen[20], 80);
    };
    ASSERT_TRUE(t.WaitUntil(locked)) << c.program << ": the client not locked\n" << t.output;
    // A wrong attempt: drawn anew once judged (what comes while the
    // setting's hash is worked out is dropped), the keys gone nowhere else.
    const int drawn = t.Clears();
    t.Type(c.prefix + "c\r");
    ASSERT_TRUE(t.WaitUntil([&] { return t.Clears() > drawn && locked(); })) << c.program;
    t.Type(c.password + "\r");
    // The session drawn again over the lock screen.
    ASSERT_TRUE(t.WaitUntil([&] { return t.Row(1).rfind("╔═══", 0) != 0; })) << c.program << ": still locked";
    const std::string windows = Output(c.windows);
    EXPECT_EQ(std::count(windows.begin(), windows.end(), '\n') + (c.prefix == "\x01" ? 1 : 0), 1)
        << c.program << ": windows opened behind the lock\n" << windows;
    if (c.prefix == "\x01") {
      EXPECT_EQ(windows.find("1 "), std::string::npos) << windows;
    }
    (void)!system((c.quit + " >/dev/null 2>&1").c_str());
  }
}

// Signals that mean nothing to a lock are ignored, so that it still takes
// the password; those that end it give the terminal back first, and clear
// the screen that claimed a lock.
TEST_F(SalpoTest, EverySignalLeavesTheTerminalAsItWas) {
  struct {
    int sig;
    int ends;  // 0: ignored; -1: ends of the signal; else the exit code
  } const kCases[] = {
      {SIGUSR1, 0},   {SIGUSR2, 0},   {SIGALRM, 0},    {SIGPIPE, 0},    {SIGIO, 0},
      {SIGPWR, 0},    {SIGPROF, 0},   {SIGVTALRM, 0},  {SIGSTKFLT, 0},  {SIGXFSZ, 0},
      {SIGINT, 0},    {SIGQUIT, 0},   {SIGTSTP, 0},    {SIGRTMIN, 0},   {SIGRTMIN + 7, 0},
      {SIGRTMAX, 0},  {SIGTERM, -1},  {SIGXCPU, -1},   {SIGHUP, 3},
  };
  for (const auto& c : kCases) {
    Terminal t;
    t.Start(Lock({"abc"}));
    ASSERT_TRUE(t.Drawn(1)) << strsignal(c.sig);
    kill(t.pid, c.sig);
    if (c.ends == 0) {
      t.Type("abc\r");
      ASSERT_TRUE(t.Ended()) << strsignal(c.sig);
      EXPECT_EQ(t.ExitCode(), 0) << strsignal(c.sig) << ": the lock did not live through it";
    } else {
      ASSERT_TRUE(t.Ended()) << strsignal(c.sig);
      if (c.ends < 0)
        EXPECT_TRUE(WIFSIGNALED(t.status) && WTERMSIG(t.status) == c.sig) << strsignal(c.sig);
      else
        EXPECT_EQ(t.ExitCode(), c.ends) << strsignal(c.sig);
      EXPECT_EQ(t.Row(1), std::string(80, ' ')) << strsignal(c.sig) << ": the lock screen stays";
    }
    EXPECT_TRUE(SameSettings(t.Settings(), t.initial)) << strsignal(c.sig) << ": the terminal given back";
  }
}

// A key changes nothing on the screen, and writes nothing: a paste of many
// keys costs no output beyond the drawing that its Enter brings.
TEST_F(SalpoTest, KeysWriteNothing) {
  Terminal t;
  t.Start(Lock({"abc"}));
  ASSERT_TRUE(t.Drawn(1));
  ASSERT_TRUE(t.WaitUntil([&] { return ProcessState(t.pid) == 'S'; }));
  t.Pump(0);
  const size_t drawing = t.output.size();
  t.Type(std::string(2000, 'x') + "\r");
  ASSERT_TRUE(t.Drawn(2));
  ASSERT_TRUE(t.WaitUntil([&] { return ProcessState(t.pid) == 'S'; }));
  t.Pump(0);
  EXPECT_EQ(t.output.size() - drawing, drawing) << "bytes beyond one drawing for 2,001 keys";
  t.Type("abc\r");
  ASSERT_TRUE(t.Ended());
}

// The keys typed cannot be read from the lock's memory: no other process,
// not even one of the same user, may open it, and a crash leaves no core.
// A crash gives the terminal back, as SIGTERM does, before it ends the lock.
// Whether the user can run SALPO: not from a build in a folder only its
// owner enters, such as root's home.
static bool Reachable(uid_t uid) {
  const pid_t pid = fork();
  if (pid == 0) _exit(setgid(uid) == 0 && setuid(uid) == 0 && access(SALPO, X_OK) == 0 ? 0 : 1);
  int status = 1;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(SalpoTest, MemoryStaysClosedAndACrashGivesTheTerminalBack) {
  if (getuid() == 0 && !Reachable(65534)) GTEST_SKIP() << "other users cannot reach " << SALPO;
  {
    Terminal t;
    Launch r = Lock({"abc"});
    r.user = getuid() == 0 ? 65534 : 0;  // a user other than root, whom nothing stops
    t.Start(r);
    ASSERT_TRUE(t.Drawn(1));
    t.Type("ab");
    struct stat st {};
    ASSERT_EQ(stat(("/proc/" + std::to_string(t.pid) + "/mem").c_str(), &st), 0);
    // The memory of a process that cannot be dumped belongs to root.
    EXPECT_EQ(st.st_uid, 0u) << "the lock can be dumped and traced";
    if (getuid() != 0) {
      EXPECT_LT(open(("/proc/" + std::to_string(t.pid) + "/mem").c_str(), O_RDONLY), 0);
      EXPECT_EQ(errno, EACCES);
    }
  }
  for (int sig : {SIGSEGV, SIGABRT, SIGBUS}) {
    const fs::path cores = dir / ("cores" + std::to_string(sig));
    fs::create_directories(cores);
    Terminal t;
    Launch r = Lock({"abc"});
    r.coreFolder = cores.string();
    t.Start(r);
    ASSERT_TRUE(t.Drawn(1)) << sig;
    t.Type("ab");
    kill(t.pid, sig);
    ASSERT_TRUE(t.Ended()) << sig;
    EXPECT_TRUE(WIFSIGNALED(t.status) && WTERMSIG(t.status) == sig) << sig << ": ends of it";
    EXPECT_FALSE(WCOREDUMP(t.status)) << sig;
    EXPECT_TRUE(fs::is_empty(cores)) << sig << ": a core was written";
    EXPECT_TRUE(SameSettings(t.Settings(), t.initial)) << sig << ": the terminal given back";
  }
}

TEST_F(SalpoTest, RedirectionChangesNothing) {
  // The keys wait in a named pipe that the test holds open too, so that it
  // sees whether the lock took any of them.
  const fs::path keys = dir / "keys";
  ASSERT_EQ(mkfifo(keys.c_str(), 0600), 0);
  const int held = open(keys.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(held, 0);
  ASSERT_EQ(write(held, "abc\r", 4), 4);
  Launch r = Lock({"abc"});
  r.input = keys.string();
  r.output = (dir / "out").string();
  Terminal t;
  t.Start(r);
  ASSERT_TRUE(t.Drawn(1));
  // Once the lock sleeps in its wait for keys, it has taken nothing from
  // its standard input and still runs.
  ASSERT_TRUE(t.WaitUntil([&] { return ProcessState(t.pid) == 'S'; })) << "the lock never waited";
  int left = -1;
  ASSERT_EQ(ioctl(held, FIONREAD, &left), 0);
  EXPECT_EQ(left, 4) << "the lock read its standard input";
  EXPECT_TRUE(t.Alive()) << "standard input supplies no keys";
  t.Type("abc\r");
  ASSERT_TRUE(t.Ended());
  EXPECT_EQ(t.ExitCode(), 0);
  EXPECT_EQ(fs::file_size(dir / "out"), 0u);
  close(held);
}

TEST_F(SalpoTest, PasswordLeavesTheCommandLine) {
  Terminal t;
  t.Start(Lock({"Salainen1"}));
  ASSERT_TRUE(t.Drawn(1));
  std::ifstream f("/proc/" + std::to_string(t.pid) + "/cmdline");
  const std::string cmdline((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(cmdline, std::string(SALPO) + '\0') << "neither the word nor its length";
}

static long CpuTicks(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::istringstream rest(stat.substr(stat.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 13; i++) rest >> field;  // state ... cmajflt
  rest >> utime >> stime;
  return utime + stime;
}

TEST_F(SalpoTest, IdleLockUsesNoProcessor) {
  Terminal t;
  t.Start(Lock({"abc"}));
  ASSERT_TRUE(t.Drawn(1));
  const long before = CpuTicks(t.pid);
  std::this_thread::sleep_for(std::chrono::seconds(3));
  const long used = CpuTicks(t.pid) - before;
  EXPECT_LT(used * 100, 3 * sysconf(_SC_CLK_TCK)) << used << " ticks in 3 s";
}

TEST_F(SalpoTest, HangUpEndsTheLock) {
  Terminal sighup;
  sighup.Start(Lock({"abc"}));
  ASSERT_TRUE(sighup.Drawn(1));
  kill(sighup.pid, SIGHUP);
  ASSERT_TRUE(sighup.Ended());
  EXPECT_EQ(sighup.ExitCode(), 3);
  EXPECT_TRUE(SameSettings(sighup.Settings(), sighup.initial));

  Terminal closed;  // the terminal itself goes away
  closed.Start(Lock({"abc"}));
  ASSERT_TRUE(closed.Drawn(1));
  close(closed.master);
  closed.master = -1;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (waitpid(closed.pid, &closed.status, WNOHANG) == 0 &&
         std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(closed.ExitCode(), 3);
}

TEST_F(SalpoTest, NoTerminalLocksNothing) {
  int err[2];
  ASSERT_EQ(pipe(err), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setsid();
    dup2(open("/dev/null", O_RDWR), 0);
    dup2(0, 1);
    dup2(err[1], 2);
    const std::string home = "HOME=" + (dir / "home").string();
    char* argv[] = {const_cast<char*>(SALPO), const_cast<char*>("abc"), nullptr};
    char* envp[] = {const_cast<char*>("LANG=C.UTF-8"), const_cast<char*>(home.c_str()), nullptr};
    execve(SALPO, argv, envp);
    _exit(127);
  }
  close(err[1]);
  std::string text;
  char buf[512];
  for (ssize_t n; (n = read(err[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(text, "SALPO: päätettä ei ole, joten mitään ei lukittu.\n")
      << "a line for a person: the locale's characters and a plain line feed";
}

// The companion program, answering its two questions.
static void SetPassword(Terminal& t, const std::string& first, const std::string& second) {
  ASSERT_TRUE(t.WaitUntil([&] { return t.Row(1).rfind("Uusi salasana SALPOlle: ", 0) == 0; }));
  t.Type(first + "\r");
  ASSERT_TRUE(t.WaitUntil([&] { return t.Row(2).rfind("Sama salasana uudelleen: ", 0) == 0; }));
  t.Type(second + "\r");
  ASSERT_TRUE(t.Ended());
}

TEST_F(SalpoTest, CompanionSetsTheUsersOwnPassword) {
  const fs::path setting = dir / "home" / ".config" / "salpo" / "salasana";
  {
    Terminal differ;
    differ.Start(Program({}, Env(false), SALPO_ASETUS));
    SetPassword(differ, "abc", "abd");
    EXPECT_EQ(differ.ExitCode(), 4);
    EXPECT_FALSE(fs::exists(setting)) << "two different answers change nothing";
  }
  Terminal set;
  set.Start(Program({}, Env(false), SALPO_ASETUS));
  // The erase key takes back the x; F5, Up (cursor-key mode) and Alt-X are
  // each one key, passed over whole.
  SetPassword(set, "Uusi\xc3\xa4x\x7f\x1b[15~\x1bOA\x1bx1", "uUSI\xc3\x84" "1");
  EXPECT_EQ(set.ExitCode(), 0) << set.output;
  EXPECT_TRUE(SameSettings(set.Settings(), set.initial));
  ASSERT_TRUE(fs::exists(setting));
  EXPECT_EQ(fs::status(setting).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(std::distance(fs::directory_iterator(setting.parent_path()), fs::directory_iterator()),
            1) << "no temporary file left";
  std::ifstream f(setting);
  const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("$y$"), std::string::npos);
  EXPECT_EQ(text.find("USI"), std::string::npos) << "never in the clear";

  Terminal lock;
  lock.Start(Program({}, Env(false)));
  ASSERT_TRUE(lock.Drawn(1));
  lock.Type("wodfen3\r");
  ASSERT_TRUE(lock.Drawn(2)) << "the shipped password no longer opens it";
  lock.Type("uusiä1\r");
  ASSERT_TRUE(lock.Ended());
  EXPECT_EQ(lock.ExitCode(), 0);
}

// As the lock does, the companion takes its terminal back after a stop or
// an outside "stty sane": the echo of what was typed meanwhile is cleared
// away with the screen, and both questions are asked again. The answer
// typed before, and what was typed meanwhile, would make the two answers
// differ (exit 4) if either were kept.
TEST_F(SalpoTest, CompanionTakesItsTerminalBackAndAsksAgain) {
  struct {
    int stop;  // the signal that stops it, 0 for none
    const char* why;
  } const kCases[] = {
      {SIGSTOP, "stopped by another process and continued"},
      {0, "the settings made sane from elsewhere"},
  };
  for (const auto& c : kCases) {
    fs::remove_all(dir / "home" / ".config");
    Terminal t;
    t.Start(Program({}, Env(false), SALPO_ASETUS));
    ASSERT_TRUE(t.WaitUntil([&] { return t.Row(1).rfind("Uusi salasana SALPOlle: ", 0) == 0; }));
    const termios raw = t.Settings();
    t.Type("ab");
    if (c.stop != 0) {
      kill(t.pid, c.stop);
      ASSERT_TRUE(t.WaitUntil([&] { return ProcessState(t.pid) == 'T'; })) << c.why;
    }
    tcsetattr(t.master, TCSANOW, &t.initial);  // the shell's own settings, echo on
    if (c.stop != 0) {
      t.Type("zz");  // shown by the echo while the companion is stopped
      ASSERT_TRUE(t.WaitUntil([&] { return t.Row(1).find("zz") != std::string::npos; })) << c.why;
      kill(t.pid, SIGCONT);
    }
    ASSERT_TRUE(t.WaitUntil([&] {
      return t.Clears() == 1 && t.Row(1) == Cut("Uusi salasana SALPOlle:", 80) &&
             t.Cursor() == std::pair{25, 1};
    })) << c.why << ": asked again on a cleared screen";
    EXPECT_TRUE(SameSettings(t.Settings(), raw)) << c.why;
    SetPassword(t, "kissa", "kissa");
    EXPECT_EQ(t.ExitCode(), 0) << c.why << t.output;
    EXPECT_TRUE(SameSettings(t.Settings(), t.initial)) << c.why;
  }
}

TEST_F(SalpoTest, UnreadableSettingLocksNothing) {
  const fs::path setting = dir / "config" / "salpo" / "salasana";
  fs::create_directories(setting.parent_path());
  // The first line says the setting is no good, whatever the cause; the
  // next names the cause.
  struct {
    std::function<void()> make;
    const char* why;
    std::string cause;
  } const kCases[] = {
      {[&] { std::ofstream(setting) << "WODFEN3\n"; chmod(setting.c_str(), 0600); }, "a setting that is no hash",
       "asetustiedoston tiiviste ei ole kokonainen"},
      {[&] { fs::create_directories(setting); }, "a folder in the setting's place",
       "asetus ei ole tavallinen tiedosto"},
      {[&] { std::ofstream(setting) << "$y$j9T$B1dG9TxmCLMaUfBPPkYx51$x\n"; chmod(setting.c_str(), 0644); },
       "a setting that others may read", "muutkin kuin omistaja voivat lukea asetustiedoston"},
  };
  for (const auto& c : kCases) {
    fs::remove_all(setting);
    c.make();
    Terminal t;
    t.Start(Lock({}));
    ASSERT_TRUE(t.Ended()) << c.why;
    EXPECT_EQ(t.ExitCode(), 2) << c.why;
    EXPECT_EQ(t.Clears(), 0) << c.why << ": nothing drawn";
    EXPECT_EQ(t.Row(1).rfind("SALPO: salasanan asetus ei kelpaa eik\xc3\xa4 salasanaa annettu", 0), 0u)
        << c.why << "\n" << t.output;
    const std::string said = Unwrapped(t.output);
    EXPECT_NE(said.find("lukittu. SALPO: " + c.cause), std::string::npos) << c.why << "\n" << said;
    EXPECT_TRUE(SameSettings(t.Settings(), t.initial)) << c.why;
  }
}

// An answer with a character that code page 437 lacks is refused whole and
// asked again: before, the character was dropped and the rest stored.
TEST_F(SalpoTest, CompanionRefusesCharactersWithoutCodePage437Form) {
  const fs::path setting = dir / "home" / ".config" / "salpo" / "salasana";
  struct {
    std::string first, second;  // the answers that are refused
    std::string then;           // answered twice after the refusal; "" breaks off
    int code;
    const char* why;
  } const kCases[] = {
      {"kissa€", "", "", 4, "the euro sign in the first answer"},
      {"kissa", "kissa€", "", 4, "the euro sign in the second answer"},
      {"пароль", "", "", 4, "Cyrillic letters"},
      {"a\xe4" "b", "", "", 4, "a Latin-1 byte, no UTF-8 character"},
      {"kissa€", "", "Kissa", 0, "a password without it is then stored"},
  };
  for (const auto& c : kCases) {
    fs::remove_all(setting);
    Terminal t;
    t.Start(Program({}, Env(false), SALPO_ASETUS));
    ASSERT_TRUE(t.WaitUntil([&] { return t.Row(1).rfind("Uusi salasana SALPOlle: ", 0) == 0; }));
    t.Type(c.first + "\r");
    int row = 2;
    if (!c.second.empty()) {
      ASSERT_TRUE(t.WaitUntil([&] { return t.Row(2).rfind("Sama salasana uudelleen: ", 0) == 0; }));
      t.Type(c.second + "\r");
      row = 3;
    }
    ASSERT_TRUE(t.WaitUntil([&] {
      return t.Row(row) == Cut("Salasanassa oli merkki, jota koodisivulla 437 ei ole: anna "
                               "toinen salasana.", 80) &&
             t.Row(row + 1).rfind("Uusi salasana SALPOlle: ", 0) == 0;
    })) << c.why << t.output;
    if (c.then.empty()) {
      t.Type("\x03");
    } else {
      t.Type(c.then + "\r");
      ASSERT_TRUE(t.WaitUntil([&] { return t.Row(row + 2).rfind("Sama salasana", 0) == 0; }));
      t.Type(c.then + "\r");
    }
    ASSERT_TRUE(t.Ended()) << c.why;
    EXPECT_EQ(t.ExitCode(), c.code) << c.why;
    EXPECT_EQ(fs::exists(setting), c.code == 0) << c.why;
  }

  Terminal lock;  // the stored password is the one typed
  lock.Start(Program({}, Env(false)));
  ASSERT_TRUE(lock.Drawn(1));
  lock.Type("kissa\r");
  ASSERT_TRUE(lock.Ended());
  EXPECT_EQ(lock.ExitCode(), 0);
}

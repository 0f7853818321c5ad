// The console operations on POSIX: the controlling terminal, opened as
// /dev/tty for the screen and the keys, in raw mode from BreakKeyOff to
// ConsoleEnd. Keys arrive as bytes in the terminal's character set and as
// escape sequences; they are decoded here into the PC's key values. Every
// way out of a taken terminal (ConsoleEnd, a hang-up, an ending signal, a
// crash) passes through GiveBack, which puts the terminal as it was.
#include "platform/console.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include "platform/backend.h"
#include "platform/posix/display.h"
#include "platform/posix/posix.h"
#include "platform/posix/consoles.h"
#include "platform/query.h"
#include "platform/secret.h"
#include "platform/system.h"

static int Tty = -1;             // the terminal, open from BreakKeyOff to ConsoleEnd
static struct termios Saved;     // its settings before BreakKeyOff
static struct termios Locked;    // the raw settings, as the terminal reports them back
static volatile sig_atomic_t Continued = 0;  // SIGCONT came: the program was stopped
static volatile sig_atomic_t Resized = 0;    // SIGWINCH came: the screen has a new size
static bool Lost = false;        // the settings were put back: the screen must be redrawn
static volatile sig_atomic_t Taken = 0;    // Saved must be given back
static volatile sig_atomic_t WrapOff = 0;  // the drawing has turned line wrapping off
static uint8_t Erase = 127;      // the terminal's erase key, the PC's Backspace

// What becomes of each signal while the terminal is taken. Those that would
// end the program by default but mean nothing to a lock are ignored, so that
// a stray one neither ends it nor leaves the terminal raw: the break keys'
// (from another process), the job control stops, timers, profiling, a
// closed pipe, a file grown too large, SIGUSR1 and SIGUSR2 (those two the
// console hold may answer instead), the real-time signals and the system's
// own such signals (SystemStraySignals: the power and I/O notices).
static const int kIgnoredSignals[] = {SIGINT,  SIGQUIT, SIGTSTP, SIGTTIN,   SIGTTOU, SIGPIPE,
                                      SIGALRM, SIGUSR1, SIGUSR2, SIGPROF, SIGVTALRM, SIGXFSZ};
// Those that mean the end, from outside or from the system: the terminal and
// the console are given back, the secrets wiped, and the program ends of the
// signal (SIGHUP: the terminal went away). SIGXCPU comes again each second
// until the hard limit's SIGKILL, which would leave everything as it is.
static const int kEndingSignals[] = {SIGTERM, SIGHUP, SIGXCPU};
// The signals of a fault in the program itself, which end it with a core:
// the terminal is given back and the secrets wiped before it dies of them.
static const int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGTRAP, SIGSYS};
// Each signal's action before BreakKeyOff, where it changed it: room for
// the signals of the systems known (Linux numbers them up to 64).
constexpr int kSignalRoom = 129;
static struct sigaction SavedAction[kSignalRoom];
static bool Changed[kSignalRoom];
// Their handler's own stack, since a stack overflow leaves none.
static uint8_t CrashStack[64 * 1024];
static stack_t SavedStack;

static uint8_t Raw[64];          // bytes read from the terminal, not yet decoded
static int RawCount = 0;
static uint8_t Keys[64];         // key values decoded, not yet taken
static int KeyHead = 0, KeyCount = 0;

// The bytes read and the keys decoded, not yet taken, wiped and dropped.
static void ForgetKeys() {
  Wipe(Raw, sizeof Raw);
  Wipe(Keys, sizeof Keys);
  RawCount = 0;
  KeyHead = KeyCount = 0;
}

constexpr int kKeyWaitMs = 100;     // KeyWaiting's pause: an idle lock stays idle
constexpr int kSequenceWaitMs = 60; // for the rest of an escape sequence

static const char kWrapOn[] = "\x1b[?7h";
static const char kWrapOff[] = "\x1b[?7l";
// Default colours, home, clear the screen, clear the scrollback.
static const char kClear[] = "\x1b[0m\x1b[H\x1b[2J\x1b[3J";

// Escape sequences after the ESC, and the PC's scan code for each. Both the
// ESC [ and the ESC O form of a key are here, and the forms that different
// terminals send for Home, End and F1-F5.
struct Sequence {
  const char* text;
  uint8_t scan;
};
static const Sequence kSequences[] = {
    {"[A", 72},   {"OA", 72},                                // Up
    {"[B", 80},   {"OB", 80},                                // Down
    {"[D", 75},   {"OD", 75},                                // Left
    {"[C", 77},   {"OC", 77},                                // Right
    {"[H", 71},   {"OH", 71},   {"[1~", 71}, {"[7~", 71},   // Home
    {"[F", 79},   {"OF", 79},   {"[4~", 79}, {"[8~", 79},   // End
    {"[5~", 73},                                             // PgUp
    {"[6~", 81},                                             // PgDn
    {"[2~", 82},                                             // Insert
    {"[3~", 83},                                             // Delete
    {"OP", 59},   {"[11~", 59}, {"[[A", 59},                 // F1
    {"OQ", 60},   {"[12~", 60}, {"[[B", 60},                 // F2
    {"OR", 61},   {"[13~", 61}, {"[[C", 61},                 // F3
    {"OS", 62},   {"[14~", 62}, {"[[D", 62},                 // F4
    {"[15~", 63}, {"[[E", 63},                               // F5
    {"[17~", 64},                                            // F6
    {"[18~", 65},                                            // F7
    {"[19~", 66},                                            // F8
    {"[20~", 67},                                            // F9
    {"[21~", 68},                                            // F10
    {"[23~", 133},                                           // F11
    {"[24~", 134},                                           // F12
};

// The PC's scan code of each letter key, for Alt with a letter.
static const uint8_t kLetterScan[26] = {
    30, 48, 46, 32, 18, 33, 34, 35,  // A B C D E F G H
    23, 36, 37, 38, 50, 49, 24, 25,  // I J K L M N O P
    16, 19, 31, 20, 22, 47, 17, 45,  // Q R S T U V W X
    21, 44,                          // Y Z
};

static void Put(const void* bytes, size_t n) {
  const char* p = static_cast<const char*>(bytes);
  while (n > 0) {
    const ssize_t r = write(Tty, p, n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return;  // a terminal that has gone away; reading the keys ends the program
    p += r;
    n -= static_cast<size_t>(r);
  }
}

// The terminal's own settings, line wrapping and console switching back;
// safe in a signal handler. The one place that puts the terminal as it was.
// An end other than the program's own (clear) also clears what it drew: no
// screen that claims a lock may stand once another program reads the keys.
static void GiveBack(int when, bool clear = false) {
  GiveBackConsoleSwitching();
  if (Taken == 0) return;
  if (WrapOff != 0) {
    ssize_t r = clear ? write(Tty, kClear, sizeof kClear - 1) : 0;
    r = write(Tty, kWrapOn, sizeof kWrapOn - 1);
    (void)r;
  }
  tcsetattr(Tty, when, &Saved);
  Taken = 0;
  WrapOff = 0;
}

// SIGHUP: the terminal went away, or the parent that waits for the program
// has gone, after which its shell takes the terminal. SIGTERM, SIGXCPU, or
// a crash signal: ended from outside or by a fault, which ends the program
// as the signal does once the terminal is given back and the secrets are
// wiped. A fault's signal,
// raised again while blocked here, comes when the handler returns.
static void OnEnd(int sig) {
  GiveBackDisplayInHandler();
  GiveBack(TCSANOW, true);
  WipeSecrets();
  if (sig == SIGHUP) _exit(kExitConsoleGone);
  signal(sig, SIG_DFL);
  raise(sig);
}

// Whoever stopped the program had the terminal meanwhile, and the shell
// that continues it has put its own settings back: only noted here, since
// the terminal is taken back where keys are read.
static void OnContinue(int) { Continued = 1; }
static void OnResize(int) { Resized = 1; }

[[noreturn]] static void HangUp() {
  GiveBack(TCSANOW);
  EndProgram(kExitConsoleGone);
}

// The signal's action becomes a, the former one kept for PutSignalsBack.
static void Take(int sig, const struct sigaction& a) {
  struct sigaction former;
  if (sigaction(sig, &a, &former) != 0 || sig >= kSignalRoom || Changed[sig]) return;
  SavedAction[sig] = former;
  Changed[sig] = true;
}

// Every action BreakKeyOff changed as it was, but SIGUSR1's and SIGUSR2's:
// the console hold's answers stay to the end of the program (platform/posix/
// vt.cpp), and ignoring them until then changes nothing.
static void PutSignalsBack() {
  for (int sig = 1; sig < kSignalRoom; sig++) {
    if (!Changed[sig] || sig == SIGUSR1 || sig == SIGUSR2) continue;
    sigaction(sig, &SavedAction[sig], nullptr);
    Changed[sig] = false;
  }
  sigaltstack(&SavedStack, nullptr);
  SignalAtParentEnd(0);
}

// The signals that should not end a lock are ignored from now on.
static void IgnoreStraySignals() {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  for (int sig : kIgnoredSignals) Take(sig, ignore);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; sig++) Take(sig, ignore);
  const int* own = nullptr;
  for (int i = 0, n = SystemStraySignals(&own); i < n; i++) Take(own[i], ignore);
}

static bool Ignored(int sig) {
  struct sigaction now;
  return sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
}

// True while the first process of the program's job (its process group's
// leader), which the job's shell waits for, has not ended.
static bool LeaderLives() {
  const pid_t leader = getpgrp();
  if (leader == getpid()) return true;
  if (kill(leader, 0) != 0 && errno == ESRCH) return false;
  return !ProcessEnded(leader);
}

// True while the shell that gave the program's job the terminal waits for
// the program: the job's first process lives, or the program's parent is
// that shell itself, a process group leader of the session outside the job,
// as when the program is a later command of a pipeline ("true | salpo abc")
// whose first command has ended. Such a shell waits for each command of
// the job, and its own end comes as SIGHUP (SignalAtParentEnd). A parent
// taken over at a first parent's end (init, a subreaper) is of another
// session, or of none.
static bool JobWaited() {
  if (LeaderLives()) return true;
  const pid_t parent = getppid();
  return parent > 1 && parent != getpgrp() && getpgid(parent) == parent && getsid(parent) == getsid(0);
}

static ConsoleTake Decline(ConsoleTake why) {
  close(Tty);
  Tty = -1;
  return why;
}

// What is held, in this order of preference: first a local display (X11,
// Wayland), which is held whole, its keys read from it, since a lock in one
// of its terminal windows would leave every other window open; then a
// virtual console, whose switching is held so that no other console can be
// reached; and last the terminal alone, in raw mode. Each one refused says
// why, and nothing is locked then.
ConsoleTake BreakKeyOff() {
  // How a shell without job control starts an asynchronous command, seen
  // before the lock ignores those signals itself.
  const bool asynchronous = Ignored(SIGINT) && Ignored(SIGQUIT) && isatty(0) == 0;
  Tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  // A local display is locked whole, and the terminal with it where the
  // terminal is the program's; the keys then come from the display.
  const DisplayHold display = HoldDisplay(Tty);
  if (display == kHoldBusy) return Decline(kConsoleDisplayBusy);
  if (display == kHoldWayland) return Decline(kConsoleWayland);
  if (display == kHoldOneWindow) return Decline(kConsoleOneWindow);
  if (display == kHoldNoKeymap) return Decline(kConsoleNoKeymap);
  const ConsoleTake alone = display == kHoldTaken ? kConsoleTaken : kNoConsole;
  // A display held without the terminal is locked all the same: no stray
  // signal may end that lock either.
  if (display == kHoldTaken) IgnoreStraySignals();
  if (Tty < 0) return alone;
  if (tcgetattr(Tty, &Saved) != 0) return Decline(alone);
  // Started in the background, the program would draw and set raw mode
  // (SIGTTOU being ignored) while the shell reads the keys. So it would as
  // an asynchronous command of a shell without job control ("salpo abc &"
  // in a script, "(salpo abc &)"), known at its start by Ctrl-\ and Ctrl-C
  // ignored with standard input from /dev/null, and in a job whose first
  // process has ended, unless the shell that waits for the job is the
  // program's parent (JobWaited): the shell takes the terminal back as the
  // job ends, and the raw settings with it as its own. Once drawn, the parent's end
  // and a lost foreground (TakeBack) end the lock. A display held all the
  // same stays locked, the terminal left alone.
  const pid_t parent = getppid();
  const ConsoleTake background = display == kHoldTaken ? alone : kConsoleInBackground;
  if (asynchronous) return Decline(background);
  if (tcgetpgrp(Tty) != getpgrp() || !JobWaited()) return Decline(background);
  KeepSecret(Raw, sizeof Raw);
  KeepSecret(Keys, sizeof Keys);
  if (Saved.c_cc[VERASE] != _POSIX_VDISABLE) Erase = Saved.c_cc[VERASE];

  struct sigaction end = {}, cont = {}, winch = {}, crash = {};
  end.sa_handler = OnEnd;
  sigfillset(&end.sa_mask);
  crash = end;
  crash.sa_flags = SA_ONSTACK;
  cont.sa_handler = OnContinue;
  winch.sa_handler = OnResize;
  IgnoreStraySignals();
  Take(SIGCONT, cont);
  Take(SIGWINCH, winch);
  Taken = 1;
  for (int sig : kEndingSignals) Take(sig, end);
  stack_t own = {};
  own.ss_sp = CrashStack;
  own.ss_size = sizeof CrashStack;
  sigaltstack(&own, &SavedStack);
  for (int sig : kCrashSignals) Take(sig, crash);
  // The parent's end comes as SIGHUP, before its shell is told of it.
  SignalAtParentEnd(SIGHUP);
  if (getppid() != parent || !JobWaited()) {
    Taken = 0;
    PutSignalsBack();
    return Decline(background);
  }
  // Only once the ending and the crash signals give it back. A console
  // whose switching a live program controls would let the screen be left
  // at once: nothing is locked there.
  if (HoldConsoleSwitching(Tty) == kSwitchingOthers) {
    Taken = 0;
    PutSignalsBack();
    return Decline(kConsoleSwitchedElsewhere);
  }

  // Raw: no echo, no line editing, no signals from keys, no flow control,
  // no CR or NL translation either way, eight bits a byte.
  struct termios raw = Saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                        ICRNL | IXON | IXOFF);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(Tty, TCSAFLUSH, &raw);
  // What the terminal took of them, to be compared with what it has later.
  if (tcgetattr(Tty, &Locked) != 0) Locked = raw;
  return kConsoleTaken;
}

void ConsoleEnd() {
  GiveBackDisplay();
  if (Tty < 0) return;
  // What was typed after the last Enter is dropped, not handed to the shell.
  GiveBack(TCSAFLUSH);
  PutSignalsBack();
  ForgetKeys();  // the terminal's own input went with TCSAFLUSH
  close(Tty);
  Tty = -1;
}

void ClearScreen() {
  DisplayClear();
  // Rows are cut at the screen's edge rather than broken into the next row.
  WrapOff = 1;
  Put(kWrapOff, sizeof kWrapOff - 1);
  Put(kClear, sizeof kClear - 1);
}

void WriteText(const char* text) {
  DisplayText(text);
  // The terminal's own rendering of the glyphs, as for any output to it.
  SysWrite(Tty, kHandleDevice | kHandleTerminal, reinterpret_cast<const uint8_t*>(text),
           static_cast<int>(strlen(text)));
}

void WriteLine(const char* text) {
  WriteText(text);
  DisplayNewLine();
  Put("\r\n", 2);
}

void PlaceCursor(int column, int row) {
  DisplayPlace(column, row);
  if (column < 1 || column > ScreenColumns() || row < 1 || row > ScreenRows()) return;
  char move[24];
  const int n = snprintf(move, sizeof move, "\x1b[%d;%dH", row, column);
  Put(move, static_cast<size_t>(n));
}

static void PushKey(uint8_t value) {
  if (KeyHead + KeyCount < static_cast<int>(sizeof Keys)) Keys[KeyHead + KeyCount++] = value;
}

static void PushPair(uint8_t scan) {
  PushKey(0);
  PushKey(scan);
}

static uint8_t SequenceScan(const uint8_t* text, int n) {
  for (const Sequence& s : kSequences)
    if (static_cast<int>(strlen(s.text)) == n && memcmp(s.text, text, static_cast<size_t>(n)) == 0)
      return s.scan;
  return 0;  // unknown: 0 and 0
}

static bool IsLetter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Decodes the escape sequence at the start of b; 0 when more is needed and
// may still come (unless final).
static int DecodeEscape(const uint8_t* b, int n, bool final) {
  if (n == 1) {
    if (!final) return 0;
    PushKey(27);  // a lone Escape
    return 1;
  }
  if (b[1] == '[' || b[1] == 'O') {
    int i = 2;
    if (b[1] == '[') {
      if (i < n && b[i] == '[') i++;  // the Linux console's F1-F5
      while (i < n && b[i] >= 0x20 && b[i] <= 0x3F) i++;
    }
    if (i < n && (b[i] < 0x40 || b[i] > 0x7E)) {
      // Cut short by a byte that cannot end it (Enter, another Escape, a
      // letter of another set): what came so far is an unknown key, and the
      // byte is a key of its own, so an Enter always ends the attempt.
      PushPair(0);
      return i;
    }
    if (i < n) {
      if (b[1] == 'O' && b[i] == 'M') {
        PushKey(13);  // the keypad's Enter in application mode
        return i + 1;
      }
      PushPair(SequenceScan(b + 1, i));
      return i + 1;
    }
    if (!final) return 0;
    if (n > 2 || b[1] == '[') {
      PushPair(0);  // cut short: unknown
      return n;
    }
  }
  if (IsLetter(b[1])) {
    PushPair(kLetterScan[(b[1] | 0x20) - 'a']);  // Alt with the letter
    return 2;
  }
  PushKey(27);  // Escape, and then a key of its own
  return 1;
}

// Decodes the key at the start of b into key values; returns the bytes it
// took, 0 when the key is not complete yet (and may still come unless final).
static int DecodeKey(const uint8_t* b, int n, bool final) {
  if (b[0] == 27) return DecodeEscape(b, n, final);
  if (b[0] == 0) {
    PushPair(3);  // Ctrl-@, as the PC gives it
    return 1;
  }
  if (b[0] == Erase) {
    PushKey(8);
    return 1;
  }
  // The shortest start of the bytes that makes one character.
  for (int k = 1; k <= n && k <= 8; k++) {
    uint8_t c = 0;
    int used = 0;
    if (FromTerminal(b, k, &c, 1, &used) == 1) {
      // "?" stands for a character that code page 437 lacks.
      if (c == '?' && !(used == 1 && b[0] == '?'))
        PushPair(0);
      else
        PushKey(c);
      return used;
    }
  }
  if (!final && n < 8) return 0;
  PushPair(0);
  return 1;
}

static bool SameSettings(const struct termios& a, const struct termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && a.c_cc[VMIN] == b.c_cc[VMIN] &&
         a.c_cc[VTIME] == b.c_cc[VTIME];
}

enum Hold { kOurs, kTakenBack };

// Another process group in the terminal's foreground reads what is typed:
// the shell, once a script that started the program in the background has
// ended, or once the program was stopped and sent on in the background. A
// screen that claims a lock must not stand then, nor its raw settings: they
// are given back, the screen cleared, and the program ends as when the
// terminal went away.
[[noreturn]] static void LostToAnother() {
  GiveBack(TCSANOW, true);
  EndProgram(kExitConsoleGone);
}

// The raw settings are put back when the program was stopped and continued
// or the settings were changed from outside (an echo turned on would show
// the keys): what was typed meanwhile is dropped, and the screen is noted as
// lost.
static Hold TakeBack() {
  const pid_t owner = tcgetpgrp(Tty);
  if (owner >= 0 && owner != getpgrp()) LostToAnother();
  if (Resized != 0) {
    Resized = 0;
    Lost = true;
  }
  struct termios now;
  if (tcgetattr(Tty, &now) != 0) return kOurs;  // gone: reading it ends the program
  if (Continued == 0 && SameSettings(now, Locked)) return kOurs;
  Continued = 0;
  tcsetattr(Tty, TCSAFLUSH, &Locked);
  Lost = true;
  return kTakenBack;
}

int DecodeTerminalKeys(const uint8_t* bytes, int n, uint8_t* values, int cap) {
  int count = 0;
  while (n > 0 && count < cap) {
    KeyHead = KeyCount = 0;
    const int used = DecodeKey(bytes, n, true);
    for (int i = 0; i < KeyCount && count < cap; i++) values[count++] = Keys[i];
    bytes += used;
    n -= used;
  }
  KeyHead = KeyCount = 0;
  return count;
}

// Reads what the terminal has, waiting at most ms and never more than
// kKeyWaitMs (-1: that long), so that the callers, which read again, judge
// the terminal's settings again at least that often. Ends the program when
// the terminal has gone away.
static bool ReadMore(int ms) {
  TakeBack();
  struct pollfd p = {Tty, POLLIN, 0};
  const int r = poll(&p, 1, ms < 0 || ms > kKeyWaitMs ? kKeyWaitMs : ms);
  if (r <= 0) return false;
  if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) HangUp();
  // The settings are judged again before the keys are taken: a key that an
  // echo turned on from outside has shown is dropped, and the screen redrawn.
  if (TakeBack() != kOurs) return false;
  const ssize_t got = read(Tty, Raw + RawCount, sizeof Raw - static_cast<size_t>(RawCount));
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return false;
  if (got <= 0) HangUp();  // EIO here, 0 elsewhere: the terminal hung up
  RawCount += static_cast<int>(got);
  return true;
}

// Turns the bytes read into key values while there is room for them.
static void DecodeKeys() {
  if (KeyCount == 0) KeyHead = 0;
  while (RawCount > 0 && KeyHead + KeyCount + 2 <= static_cast<int>(sizeof Keys)) {
    int used = DecodeKey(Raw, RawCount, RawCount == static_cast<int>(sizeof Raw));
    if (used == 0) {
      const bool lone = RawCount == 1 && Raw[0] == 27;
      if (!ReadMore(kSequenceWaitMs)) {
        used = DecodeKey(Raw, RawCount, true);
      } else if (lone && Raw[1] != '[' && Raw[1] != 'O') {
        PushKey(27);  // Alt sends its letter in the same read; this came later
        used = 1;
      } else {
        continue;
      }
    }
    RawCount -= used;
    memmove(Raw, Raw + used, static_cast<size_t>(RawCount));
  }
}

// On a held display the keys are its own. The terminal's are dropped, and
// the terminal is still taken back when changed from outside; a display that
// has gone away ends the program as a hang-up does.
static bool DisplayKeyWaiting(int ms) {
  if (Tty >= 0 && TakeBack() == kOurs) tcflush(Tty, TCIFLUSH);
  const int waiting = DisplayKeysWaiting(Lost ? 0 : ms);
  if (waiting < 0) HangUp();
  return waiting > 0;
}

bool KeyWaiting() {
  if (DisplayHeld()) return DisplayKeyWaiting(kKeyWaitMs) || Lost;
  if (KeyCount > 0 || Lost || Resized != 0) return true;
  if (RawCount == 0) ReadMore(kKeyWaitMs);
  DecodeKeys();
  return KeyCount > 0 || Lost;
}

bool ScreenLost() {
  if (Tty >= 0) TakeBack();
  if (!Lost) return false;
  Lost = false;
  // Keys read before the loss belong to the forgotten attempt.
  ForgetKeys();
  return true;
}

void DropTypedKeys() {
  DisplayDropKeys();
  if (Tty >= 0) tcflush(Tty, TCIFLUSH);
  ForgetKeys();
}

uint8_t NextKeyCode() {
  if (DisplayHeld()) {
    while (!DisplayKeyWaiting(kKeyWaitMs)) {
    }
    return DisplayTakeKey();
  }
  while (KeyCount == 0) {
    if (RawCount == 0) ReadMore(-1);
    DecodeKeys();
  }
  KeyCount--;
  return Keys[KeyHead++];
}

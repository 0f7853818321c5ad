// Console switching on a Linux virtual console. Left to the kernel, Alt+Fn,
// Alt+arrows and chvt leave the lock for another console at once. Under
// process-controlled switching the kernel asks the lock first, with a
// signal, and the lock refuses every release. The owner of the console may
// do this without privilege.
// If the lock is killed outright, its process-controlled mode stays until
// the kernel, at the next switch, finds no one to ask and puts automatic
// switching back itself. A lock started on the console before that finds
// the mode of a process that is gone: the kernel tells no one whose the
// mode is, so the lock knows its own by the signals it asks for (no display
// server asks for this pair), and the owner as gone when no other process
// of the console's session is this program. Such a mode is taken over, and
// automatic switching put back at the end. Any other process-controlled
// mode is a live program's, or cannot be told from one: the lock refuses.
#include "platform/posix/consoles.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/kd.h>
#include <linux/vt.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

// SIGUSR1 and SIGUSR2 are nowhere else in the lock's use; the console
// ignores them otherwise.
constexpr int kReleaseSignal = SIGUSR1;
constexpr int kAcquireSignal = SIGUSR2;

static int Console = -1;                   // the console held, -1 when none
static struct vt_mode Former;              // its switching before the hold
static volatile sig_atomic_t Held = 0;     // Former must be put back

// A request to leave the console is refused; a return to it is granted. Once
// the hold is given back a late signal finds nothing to answer.
static void OnSwitch(int sig) {
  if (Held == 0) return;
  const int saved = errno;
  ioctl(Console, VT_RELDISP, sig == kReleaseSignal ? 0 : VT_ACKACQ);
  errno = saved;
}

// The process's name (comm) and session from /proc/PID/stat; false when it
// cannot be read.
static bool ProcessOf(const char* pid, char* comm, size_t cap, long* session) {
  char path[64], text[512];
  if (strlen(pid) > 20) return false;
  strcpy(path, "/proc/");
  strcat(path, pid);
  strcat(path, "/stat");
  const int f = open(path, O_RDONLY | O_CLOEXEC);
  if (f < 0) return false;
  const ssize_t n = read(f, text, sizeof text - 1);
  close(f);
  if (n <= 0) return false;
  text[n] = 0;
  // "pid (comm) state ppid pgrp session ...": comm may hold any byte.
  const char* from = strchr(text, '(');
  const char* to = strrchr(text, ')');
  if (from == nullptr || to == nullptr || to < from || static_cast<size_t>(to - from - 1) >= cap)
    return false;
  memcpy(comm, from + 1, static_cast<size_t>(to - from - 1));
  comm[to - from - 1] = 0;
  char* end = nullptr;
  char* p = const_cast<char*>(to) + 2;
  if (*p == 0) return false;
  p++;  // the state
  for (int field = 0; field < 3; field++) {  // ppid, pgrp, session
    const long v = strtol(p, &end, 10);
    if (end == p) return false;
    p = end;
    *session = v;
  }
  return true;
}

// True when a process of this session other than this one runs this
// program (a lock or its companion), or when the session cannot be read.
static bool OtherOfOursInSession() {
  char self[64];
  long session = 0, theirs = 0;
  char own[32];
  snprintf(own, sizeof own, "%d", static_cast<int>(getpid()));
  if (!ProcessOf(own, self, sizeof self, &session)) return true;
  DIR* d = opendir("/proc");
  if (d == nullptr) return true;
  bool found = false;
  for (struct dirent* e; !found && (e = readdir(d)) != nullptr;) {
    if (e->d_name[0] < '0' || e->d_name[0] > '9' || strcmp(e->d_name, own) == 0) continue;
    char comm[64];
    if (!ProcessOf(e->d_name, comm, sizeof comm, &theirs) || theirs != session) continue;
    found = strcmp(comm, self) == 0 || strcmp(comm, "salpo") == 0 ||
            strcmp(comm, "salpo-asetus") == 0;
  }
  closedir(d);
  return found;
}

SwitchHold HoldConsoleSwitching(int tty) {
  struct vt_mode mode;
  if (ioctl(tty, VT_GETMODE, &mode) != 0) return kNoVirtualConsole;
  Former = mode;
  if (mode.mode != VT_AUTO) {
    int kd = KD_TEXT;
    const bool stale = mode.mode == VT_PROCESS && mode.relsig == kReleaseSignal &&
                       mode.acqsig == kAcquireSignal && ioctl(tty, KDGETMODE, &kd) == 0 &&
                       kd == KD_TEXT && !OtherOfOursInSession();
    if (!stale) return kSwitchingOthers;
    Former = {};
    Former.mode = VT_AUTO;
  }
  Console = tty;
  // The handlers stay to the end of the program: a release signal sent just
  // before the hold was given back may still come, and must not end it.
  struct sigaction answer = {};
  answer.sa_handler = OnSwitch;
  answer.sa_flags = SA_RESTART;
  sigfillset(&answer.sa_mask);
  sigaction(kReleaseSignal, &answer, nullptr);
  sigaction(kAcquireSignal, &answer, nullptr);
  Held = 1;
  mode.mode = VT_PROCESS;
  mode.waitv = 0;
  mode.relsig = static_cast<short>(kReleaseSignal);
  mode.acqsig = static_cast<short>(kAcquireSignal);
  mode.frsig = 0;
  if (ioctl(tty, VT_SETMODE, &mode) != 0) {
    Held = 0;  // not ours to set: nothing held, nor can the lock hold it
    return kSwitchingOthers;
  }
  return kSwitchingHeld;
}

void GiveBackConsoleSwitching() {
  if (Held == 0) return;
  const int saved = errno;
  ioctl(Console, VT_SETMODE, &Former);
  Held = 0;
  errno = saved;
}

bool IsTextConsole(int tty) {
  int mode = 0;
  return ioctl(tty, KDGETMODE, &mode) == 0 && mode == KD_TEXT;
}

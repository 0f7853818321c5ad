// Console switching on a Linux virtual console. Left to the kernel, Alt+Fn,
// Alt+arrows and chvt leave the lock for another console at once. Under
// process-controlled switching the kernel asks the lock first, with a
// signal, and the lock refuses every release. The owner of the console may
// do this without privilege. If the lock is killed outright, the kernel
// finds no one to ask at the next switch and puts automatic switching back
// itself.
#include "platform/posix/vt.h"

#include <errno.h>
#include <linux/kd.h>
#include <linux/vt.h>
#include <signal.h>
#include <sys/ioctl.h>

// SIGUSR1 and SIGUSR2 are nowhere else in the lock's use.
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

void HoldConsoleSwitching(int tty) {
  struct vt_mode mode;
  if (ioctl(tty, VT_GETMODE, &mode) != 0) return;  // no virtual console
  // Another program (a display server) decides its switching: left to it.
  if (mode.mode != VT_AUTO) return;
  Former = mode;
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
  if (ioctl(tty, VT_SETMODE, &mode) != 0) Held = 0;  // not ours to set: nothing held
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

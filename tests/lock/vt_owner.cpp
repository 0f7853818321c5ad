// A live program that controls its virtual console's switching, as a
// display server does: it asks for SIGUSR1 on both a release and a
// return, grants each, and puts automatic switching back on SIGTERM.
// Started on the console (its controlling terminal); once its mode is set
// it makes the file named by its one argument, then waits.
#include <fcntl.h>
#include <linux/vt.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

static int Console = -1;

static void OnSwitch(int) { ioctl(Console, VT_RELDISP, 1); }

static void OnTerm(int) {
  struct vt_mode automatic = {};
  automatic.mode = VT_AUTO;
  ioctl(Console, VT_SETMODE, &automatic);
  _exit(0);
}

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  Console = open("/dev/tty", O_RDWR);
  if (Console < 0) return 1;
  signal(SIGUSR1, OnSwitch);
  signal(SIGTERM, OnTerm);
  struct vt_mode mode = {};
  mode.mode = VT_PROCESS;
  mode.relsig = SIGUSR1;
  mode.acqsig = SIGUSR1;
  if (ioctl(Console, VT_SETMODE, &mode) != 0) return 1;
  const int made = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (made < 0) return 1;
  close(made);
  for (;;) pause();
}

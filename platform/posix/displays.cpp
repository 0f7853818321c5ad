// Which display the lock holds, where the program runs under one: the
// environment names it, and the protocol's own hold (holds.h) locks it.
// A Wayland session is locked through its compositor, also where the
// program was started as an X program of Xwayland (an old launcher, su),
// whose X display alone would leave the Wayland windows taking keys.
#include <dirent.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/cells.h"
#include "platform/posix/consoles.h"
#include "platform/posix/display.h"
#include "platform/posix/holds.h"

enum Protocol : uint8_t { kNoProtocol, kX11, kWayland };
static Protocol Held = kNoProtocol;

// The signals that end the program, by request or by a fault: a Wayland
// session is given back first, as the console's handler does when it has
// taken the terminal (and calls GiveBackDisplayInHandler itself).
static const int kEndingSignals[] = {SIGTERM, SIGHUP, SIGXCPU, SIGSEGV, SIGBUS,
                                     SIGABRT, SIGFPE, SIGILL,  SIGTRAP, SIGSYS};

static bool Set(const char* name) {
  const char* value = getenv(name);
  return value != nullptr && value[0] != 0;
}

static char Socket[512];

// The Wayland compositor's socket in the user's runtime folder, where
// exactly one of the user's own is there (wayland-N); null otherwise.
static const char* FindWaylandSocket() {
  char folder[256];
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/' && strlen(runtime) < sizeof folder)
    strcpy(folder, runtime);
  else
    snprintf(folder, sizeof folder, "/run/user/%u", static_cast<unsigned>(getuid()));
  DIR* d = opendir(folder);
  if (d == nullptr) return nullptr;
  int found = 0;
  while (struct dirent* e = readdir(d)) {
    if (strncmp(e->d_name, "wayland-", 8) != 0 || e->d_name[8] == 0) continue;
    const char* digit = e->d_name + 8;
    while (*digit >= '0' && *digit <= '9') digit++;
    if (*digit != 0) continue;
    char path[sizeof Socket];
    if (snprintf(path, sizeof path, "%s/%s", folder, e->d_name) >= static_cast<int>(sizeof path)) continue;
    struct stat st;
    if (lstat(path, &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != getuid()) continue;
    strcpy(Socket, path);
    found++;
  }
  closedir(d);
  return found == 1 ? Socket : nullptr;
}

static void OnEnd(int sig) {
  GiveBackWaylandInHandler();
  signal(sig, SIG_DFL);
  raise(sig);
}

static DisplayHold TakeWayland(const char* socket) {
  const DisplayHold wayland = HoldWayland(socket);
  if (wayland != kHoldTaken) return wayland;
  Held = kWayland;
  struct sigaction end = {};
  end.sa_handler = OnEnd;
  sigfillset(&end.sa_mask);
  for (int sig : kEndingSignals) sigaction(sig, &end, nullptr);
  return wayland;
}

DisplayHold HoldDisplay(int tty) {
  // A text console is locked as a console, whatever the environment says.
  if (tty >= 0 && IsTextConsole(tty)) return kHoldNone;
  if (Set("WAYLAND_DISPLAY")) return TakeWayland(nullptr);
  bool xwayland = false;
  const DisplayHold x11 = HoldX11(&xwayland);
  if (xwayland) {
    const char* socket = FindWaylandSocket();
    return socket != nullptr ? TakeWayland(socket) : kHoldWayland;
  }
  if (x11 == kHoldTaken) Held = kX11;
  // Without a display to hold, the terminal alone is locked, unless it is
  // one window of a terminal multiplexer: tmux ($TMUX) or screen ($STY),
  // whose prefix key opens another window with a shell past any lock in
  // one. Their own lock holds the whole client, and runs this program in
  // the client's terminal, outside the session, where neither variable is
  // set.
  if (x11 == kHoldNone && (Set("TMUX") || Set("STY"))) return kHoldOneWindow;
  return x11;
}

bool DisplayHeld() { return Held != kNoProtocol; }

void GiveBackDisplay() {
  if (Held == kX11) GiveBackX11();
  if (Held == kWayland) GiveBackWayland();
  Held = kNoProtocol;
  DropKeys();
}

void GiveBackDisplayInHandler() {
  if (Held == kWayland) GiveBackWaylandInHandler();
}

int DisplayKeysWaiting(int ms) {
  if (Held == kX11) return X11KeysWaiting(ms);
  if (Held == kWayland) return WaylandKeysWaiting(ms);
  return 0;
}

void DisplayDropKeys() {
  if (Held == kNoProtocol) return;
  if (Held == kX11) X11DropEvents();
  if (Held == kWayland) WaylandDropEvents();
  DropKeys();
}

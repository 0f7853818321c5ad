#!/usr/bin/env bash
# Times SALPO's lock of an X display under Xvfb: from the program's start
# to the keyboard and the pointer grabbed, and from the Enter of the right
# password to both grabs free again, with the shipped setting (its yescrypt
# hash at its cost: no word on the command line). A second client
# (python3-xlib) starts SALPO, types the password through XTEST and tries
# the keyboard's grab in a loop; each try is one round trip to the server.
# Exits 1 when the median from Enter exceeds 50 ms.
#
# Usage: bench/x11.sh [SALPO]
#   SALPO         the program to time; default build/salpo of this tree
# Environment:
#   RUNS=15       timed locks; the median and the extremes are shown
# Needs the Debian packages xvfb and python3-xlib.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build/salpo}
runs=${RUNS:-15}
case $bin in /*) ;; *) bin=$PWD/$bin ;; esac
if [ ! -x "$bin" ]; then
  echo "No program at $bin: build it first with ./build.sh" >&2
  exit 1
fi
for tool in Xvfb /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "No $tool: apt-get install xvfb python3-xlib" >&2; exit 1; }
done
tmp=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$tmp/display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$tmp"' EXIT
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
mkdir "$tmp/home"

DISPLAY=:$(head -n1 "$tmp/display") HOME=$tmp/home RUNS=$runs SALPO=$bin /usr/bin/python3 - <<'PY'
import os, statistics, subprocess, sys, time
from Xlib import X, XK, display
from Xlib.ext import xtest

d = display.Display()
root = d.screen().root
runs, salpo = int(os.environ["RUNS"]), os.environ["SALPO"]
# A home without a setting of its own: the shipped one beside the program.
env = {"DISPLAY": os.environ["DISPLAY"], "HOME": os.environ["HOME"], "LANG": "C.UTF-8"}

def keyboard_free():
    if root.grab_keyboard(False, X.GrabModeAsync, X.GrabModeAsync, X.CurrentTime) == 0:
        d.ungrab_keyboard(X.CurrentTime)
        d.sync()
        return True
    return False

def key(name):
    code = d.keysym_to_keycode(XK.string_to_keysym(name))
    xtest.fake_input(d, X.KeyPress, code)
    xtest.fake_input(d, X.KeyRelease, code)

started, freed = [], []
for _ in range(runs):
    t0 = time.perf_counter()
    p = subprocess.Popen([salpo], env=env, stdin=subprocess.DEVNULL, start_new_session=True)
    while keyboard_free():
        pass
    started.append(time.perf_counter() - t0)
    for c in "wodfen3":
        key(c)
    d.sync()
    code = d.keysym_to_keycode(XK.string_to_keysym("Return"))
    xtest.fake_input(d, X.KeyPress, code)
    d.sync()
    t1 = time.perf_counter()
    xtest.fake_input(d, X.KeyRelease, code)
    while not keyboard_free():
        pass
    freed.append(time.perf_counter() - t1)
    if p.wait() != 0:
        sys.exit("SALPO ended with %d" % p.returncode)

ms = lambda v: "%.1f" % (v * 1000)
for name, values in (("start to grabbed", started), ("Enter to grabs free", freed)):
    print("%-20s median %s ms, fastest %s, slowest %s (%d runs)" %
          (name, ms(statistics.median(values)), ms(min(values)), ms(max(values)), runs))
if statistics.median(freed) > 0.050:
    sys.exit("over the target of 50 ms from Enter")
PY

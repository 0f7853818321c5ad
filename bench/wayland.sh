#!/usr/bin/env bash
# Times SALPO's lock of a Wayland session on headless sway, beside
# swaylock's: from the program's start to the compositor's `locked` event,
# and from the Enter of the right password (typed through wtype, whose own
# start is part of the time) to the program's exit, with SALPO's shipped
# setting (its yescrypt hash at its cost: no word on the command line). The
# `locked` event is seen in the program's protocol log (WAYLAND_DEBUG),
# read as it comes. swaylock checks the user's own password through PAM:
# its Enter is timed only when PEER_PASSWORD holds that password.
# Exits 1 when SALPO's median from Enter exceeds 50 ms.
#
# Usage: bench/wayland.sh [SALPO]
#   SALPO           the program to time; default build/salpo of this tree
# Environment:
#   RUNS=15         timed locks of each program; the median and the extremes are shown
#   PEER_PASSWORD   the user's password, for swaylock's unlock
# Runs as a normal user. Needs the Debian packages sway, wtype and python3
# (Debian 13: Debian 12's sway has no session lock), and swaylock for the peer.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build/salpo}
runs=${RUNS:-15}
case $bin in /*) ;; *) bin=$PWD/$bin ;; esac
if [ ! -x "$bin" ]; then
  echo "No program at $bin: build it first with ./build.sh" >&2
  exit 1
fi
if [ "$(id -u)" -eq 0 ]; then
  echo "Run this as a normal user: the compositor does not run as root." >&2
  exit 1
fi
for tool in sway wtype python3; do
  command -v "$tool" >/dev/null || { echo "No $tool: apt-get install sway wtype python3" >&2; exit 1; }
done
tmp=$(mktemp -d)
mkdir -m 700 "$tmp/run" "$tmp/home"
printf 'output HEADLESS-1 resolution 1280x800 bg #335577 solid_color\ndefault_border none\n' >"$tmp/sway.conf"
XDG_RUNTIME_DIR=$tmp/run WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  sway -c "$tmp/sway.conf" >/dev/null 2>&1 &
sway=$!
trap 'kill $sway 2>/dev/null; wait $sway 2>/dev/null; rm -rf "$tmp"' EXIT
for _ in $(seq 100); do ls "$tmp"/run/wayland-[0-9] >/dev/null 2>&1 && break; sleep 0.1; done
socket=$(basename "$(ls "$tmp"/run/wayland-[0-9] | head -n1)")

XDG_RUNTIME_DIR=$tmp/run WAYLAND_DISPLAY=$socket HOME=$tmp/home RUNS=$runs SALPO=$bin \
  PEER_PASSWORD=${PEER_PASSWORD:-} python3 - <<'PY'
import os, shutil, statistics, subprocess, sys, threading, time

runs, salpo = int(os.environ["RUNS"]), os.environ["SALPO"]
# A home without a setting of its own: the shipped one beside the program.
env = {k: os.environ[k] for k in ("XDG_RUNTIME_DIR", "WAYLAND_DISPLAY", "HOME", "PATH")}
env["LANG"] = "C.UTF-8"

def wtype(*args):
    # wtype drops the first key of every call after its first: a Shift first.
    subprocess.run(["wtype", "-k", "Shift_L", *args], env=env, check=True)

def time_lock(command, password):
    """Start to `locked`, and Enter to exit (None without a password)."""
    t0 = time.perf_counter()
    p = subprocess.Popen(command, env=dict(env, WAYLAND_DEBUG="1"), stdin=subprocess.DEVNULL,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, start_new_session=True)
    locked = threading.Event()
    def read():
        for line in p.stderr:
            if b"ext_session_lock_v1" in line and b".locked()" in line:
                locked.set()
    threading.Thread(target=read, daemon=True).start()
    if not locked.wait(10):
        p.kill()
        sys.exit("%s never locked" % command[0])
    started = time.perf_counter() - t0
    if not password:
        p.terminate()
        p.wait()
        return started, None
    wtype(password)
    t1 = time.perf_counter()
    wtype("-k", "Return")
    if p.wait(10) != 0:
        sys.exit("%s ended with %d" % (command[0], p.returncode))
    return started, time.perf_counter() - t1

ms = lambda v: "%.1f" % (v * 1000)
def show(name, values):
    print("%-30s median %s ms, fastest %s, slowest %s (%d runs)" %
          (name, ms(statistics.median(values)), ms(min(values)), ms(max(values)), len(values)))

results = {}
peers = [("SALPO", [salpo], "wodfen3")]
if shutil.which("swaylock"):
    peers.append(("swaylock", ["swaylock"], os.environ.get("PEER_PASSWORD")))
for name, command, password in peers:
    times = [time_lock(command, password) for _ in range(runs)]
    show(name + ": start to locked", [t[0] for t in times])
    if password:
        results[name] = [t[1] for t in times]
        show(name + ": Enter to exit", results[name])
    else:
        print("%s: Enter to exit not timed (PEER_PASSWORD unset)" % name)
if statistics.median(results["SALPO"]) > 0.050:
    sys.exit("over the target of 50 ms from Enter")
PY

#!/usr/bin/env bash
# salpo.exe's memory as another process of the same user reads it while
# the lock holds: the password given as a word is nowhere in the form it was
# typed (only its normalised form, in upper case, is kept to be compared),
# and the command line that other processes read ends at the program's
# name, its capacity too. The lock runs in a terminal (tmux) under Wine.
set -eu
bin=$(cd "$1" && pwd)
scan=$2
run=$(cd "$(dirname "$0")" && pwd)/wine-run.sh
sock="salpo-memory-$$"
trap 'tmux -L "$sock" kill-server 2>/dev/null || true' EXIT
fail() { echo "FAIL: $*"; exit 1; }

word=qzsalainen9
tmux -L "$sock" -u -f /dev/null new-session -d -x 80 -y 25 \
  "cd '$bin' && LANG=C.UTF-8 WINEPREFIX='$WINEPREFIX' WINEDEBUG=-all SALPO_WINE_KOE=1 /usr/lib/wine/wine64 salpo.exe $word; echo LOPPU=\$?; sleep 60"
for _ in $(seq 300); do
  tmux -L "$sock" capture-pane -p | grep -qF "ja anna salasana :" && break
  sleep 0.1
done
tmux -L "$sock" capture-pane -p | grep -qF "ja anna salasana :" || fail "no lock screen"
rc=0
"$run" "$scan" "$word" > "$bin/memory_scan.out" || rc=$?
cat "$bin/memory_scan.out"
[ "$rc" -eq 0 ] || fail "salpo.exe's memory (scan exit $rc)"
tmux -L "$sock" send-keys -l "${word^^}"
tmux -L "$sock" send-keys Enter
for _ in $(seq 300); do
  tmux -L "$sock" capture-pane -p | grep -qF "LOPPU=0" && { echo ok; exit 0; }
  sleep 0.1
done
fail "the lock did not open"

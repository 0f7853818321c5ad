#!/usr/bin/env bash
# The report in a UTF-8 terminal (tmux): the Finnish letters and the CR LF
# line ends show as they should.
set -eu
katsaus=$1
sock="katsaus-test-$$"
out=$(mktemp)
trap 'tmux -L "$sock" kill-server 2>/dev/null || true; rm -f "$out"' EXIT
export LANG=C.UTF-8
tmux -L "$sock" -u -f /dev/null new-session -d -x 120 -y 50 "$katsaus; echo LOPPU; sleep 30"
for _ in $(seq 100); do
  tmux -L "$sock" capture-pane -p -S -200 -t 0 > "$out"
  grep -q LOPPU "$out" && break
  sleep 0.1
done
grep -q '^                Päivämäärä on ' "$out" || { echo "no Päivämäärä line:"; cat "$out"; exit 1; }
grep -q '^  Merkkejä kuvaruudun rivillä      120$' "$out" || { echo "no 120 columns:"; cat "$out"; exit 1; }
grep -q '^ *Levyllä käytössä ' "$out"
echo ok

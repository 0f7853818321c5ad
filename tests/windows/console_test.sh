#!/usr/bin/env bash
# The programs on a console (tmux) under Wine: salpo.exe and salpo-asetus.exe
# with wrong and right passwords, the break keys, the shipped setting and
# the user's own; lasu.exe translating typed lines, ended by Ctrl-C.
set -eu
bin=$(cd "$1" && pwd)
runs=0
sock=""
trap 'for n in $(seq "$runs"); do tmux -L "salpo-wine-$$-$n" kill-server 2>/dev/null || true; done' EXIT
fail() { echo "FAIL: $*"; tmux -L "$sock" capture-pane -p 2>/dev/null | tail -12; exit 1; }

# Waits (at most 30 s) until the screen shows the text.
wait_for() {
  for _ in $(seq 300); do
    tmux -L "$sock" capture-pane -p | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "no \"$1\" on the screen"
}

# Starts one program in a new terminal of 80 x 25, a tmux server of its own.
start() {
  [ -z "$sock" ] || tmux -L "$sock" kill-server 2>/dev/null || true
  runs=$((runs + 1))
  sock="salpo-wine-$$-$runs"
  tmux -L "$sock" -u -f /dev/null new-session -d -x 80 -y 25 \
    "LANG=C.UTF-8 WINEPREFIX='$WINEPREFIX' WINEDEBUG=-all /usr/lib/wine/wine64 $*; echo LOPPU=\$?; sleep 60"
}

type_line() {  # text typed, then Enter
  tmux -L "$sock" send-keys -l "$1"
  tmux -L "$sock" send-keys Enter
}

prompt="Ole hyvä ja anna salasana :"
# No user's own setting left from an earlier run.
rm -rf "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/salpo

# A password given as a word: a wrong attempt and the break keys change
# nothing; typed in the other case, with ä, it unlocks.
start "'$bin/salpo.exe' pääsy"
wait_for "$prompt"
type_line "paasy"
tmux -L "$sock" send-keys C-c
tmux -L "$sock" send-keys Enter
sleep 1
tmux -L "$sock" capture-pane -p | grep -q LOPPU && fail "a wrong attempt or Ctrl-C ended the lock"
type_line "PÄÄSY"
wait_for "LOPPU=0"
tmux -L "$sock" capture-pane -p | grep -qF "$prompt   oikein." || fail "no confirmation behind the prompt"

# A word with a character that code page 437 lacks locks nothing.
start "'$bin/salpo.exe' a€b"
wait_for "LOPPU=4"
wait_for "SALPO: salasanassa on merkki, jota kooditaulussa 437 ei ole"
tmux -L "$sock" capture-pane -p | grep -qF "$prompt" && fail "the lock screen was drawn"

# Nor does the companion store such a password without it: it says so and
# asks again; Ctrl-C then leaves everything as it was.
start "'$bin/salpo-asetus.exe'"
wait_for "Uusi salasana"
type_line "a€b"
wait_for "Salasanassa oli merkki, jota kooditaulussa 437 ei ole"
[ "$(tmux -L "$sock" capture-pane -p | grep -c "Uusi salasana")" -eq 2 ] || fail "not asked again"
tmux -L "$sock" send-keys C-c
wait_for "LOPPU=4"
ls -d "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/salpo 2>/dev/null && fail "a setting was stored"

# Without a word: the shipped setting's WODFEN3, in small letters.
start "'$bin/salpo.exe'"
wait_for "$prompt"
type_line "wodfen3"
wait_for "LOPPU=0"

# The user's own setting, written by the companion program, takes over.
start "'$bin/salpo-asetus.exe'"
wait_for "Uusi salasana"
type_line "oma1"
wait_for "Sama salasana"
type_line "OMA1"
wait_for "LOPPU=0"
start "'$bin/salpo.exe'"
wait_for "$prompt"
type_line "wodfen3"
sleep 1
tmux -L "$sock" capture-pane -p | grep -q LOPPU && fail "the shipped password still opened the lock"
type_line "oma1"
wait_for "LOPPU=0"

# LASU reads what is typed and shows each translated byte at once (ä is 204,
# shown as its glyph); Ctrl-C then ends it with 255.
start "'$bin/lasu.exe'"
sleep 0.5
type_line "aä"
wait_for "a╠"
tmux -L "$sock" send-keys C-c
wait_for "LOPPU=255"
echo ok

#!/usr/bin/env bash
# The programs on a console (tmux) under Wine: salpo.exe and salpo-asetus.exe
# with wrong and right passwords, the break keys, the shipped setting and
# the user's own; lasu.exe translating typed lines, ended by Ctrl-C.
set -eu
bin=$(cd "$1" && pwd)
resize=${2:+$(cd "$(dirname "$2")" && pwd)/$(basename "$2")}
close=${3:+$(cd "$(dirname "$3")" && pwd)/$(basename "$3")}
keys=${4:+$(cd "$(dirname "$4")" && pwd)/$(basename "$4")}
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
# A Unix terminal under Wine is no lock, and SALPO refuses it; the tests
# run the programs there all the same (SALPO_WINE_KOE), but for the one
# that sees the refusal (as_lock set empty).
start() {
  [ -z "$sock" ] || tmux -L "$sock" kill-server 2>/dev/null || true
  runs=$((runs + 1))
  sock="salpo-wine-$$-$runs"
  tmux -L "$sock" -u -f /dev/null new-session -d -x 80 -y 25 \
    "cd '$bin' && LANG=C.UTF-8 WINEPREFIX='$WINEPREFIX' WINEDEBUG=-all ${as_lock-SALPO_WINE_KOE=1} /usr/lib/wine/wine64 $*; echo LOPPU=\$?; sleep 60"
}

# Waits (at most 30 s) until the program has taken its terminal from line
# input (Wine's console reads it key by key).
wait_for_keys() {
  local tty
  tty=$(tmux -L "$sock" display-message -p '#{pane_tty}')
  for _ in $(seq 300); do
    stty -F "$tty" -a 2>/dev/null | grep -qw -- -icanon && return 0
    sleep 0.1
  done
  fail "the program never took its terminal"
}

# The lock ended once, with 0, after the right password: an earlier end
# (a wrong attempt or Ctrl-C that opened or ended it) would show another
# LOPPU line, or what was typed after it, echoed by the terminal.
ended_once_after() {  # the text typed last
  local screen
  screen=$(tmux -L "$sock" capture-pane -p)
  [ "$(grep -c LOPPU <<<"$screen")" -eq 1 ] || fail "the lock ended more than once"
  grep -qF -- "$1" <<<"$screen" && fail "the lock had ended before \"$1\" was typed"
  return 0
}

type_line() {  # text typed, then Enter
  tmux -L "$sock" send-keys -l "$1"
  tmux -L "$sock" send-keys Enter
}

# Types the line again until the screen shows the text: a line that comes
# while the lock still hashes a wrong attempt is dropped with the rest that
# came meanwhile, as a paste is.
type_until() {  # line, text
  for _ in 1 2 3 4 5; do
    type_line "$1"
    for _ in $(seq 100); do
      tmux -L "$sock" capture-pane -p | grep -qF -- "$2" && return 0
      sleep 0.1
    done
  done
  fail "no \"$2\" on the screen"
}

prompt="Ole hyvä ja anna salasana :"
# No user's own setting left from an earlier run.
rm -rf "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/salpo

# A password given as a word: a wrong attempt and the break keys change
# nothing; typed in the other case, with ä, it unlocks.
start "'$bin/salpo.exe' pääsy"
wait_for "$prompt"
# (Under Wine ps shows the word all the while: see the refusal below.)
# (ps and pgrep show a byte that is no character in the locale as '?'.)
LC_ALL=C.UTF-8 pgrep -f 'salpo\.exe pääsy' >/dev/null || fail "ps does not show the word under Wine"
type_line "paasy"
tmux -L "$sock" send-keys C-c
tmux -L "$sock" send-keys Enter
type_until "PÄÄSY" "LOPPU=0"
ended_once_after "PÄÄSY"
tmux -L "$sock" capture-pane -p | grep -qF "$prompt   oikein." || fail "no confirmation behind the prompt"

# A Unix terminal under Wine is no lock: its keys Ctrl-C, Ctrl-\ and Ctrl-Z
# reach Wine as signals. Both programs refuse there, with exit code 1,
# touching nothing.
as_lock= start "'$bin/salpo.exe'"
wait_for "LOPPU=1"
wait_for "SALPO: Winen alla Unix-pääte ei ole lukko, joten mitään ei lukittu."
wait_for "Käytä Linuxin omaa salpo-ohjelmaa."
tmux -L "$sock" capture-pane -p | grep -qF "$prompt" && fail "locked in a Unix terminal"
as_lock= start "'$bin/salpo-asetus.exe'"
wait_for "LOPPU=1"
wait_for "SALPO-ASETUS: Unix-pääte Winen alla ei pidä salasanaa salassa: sitä ei kysytty."
tmux -L "$sock" capture-pane -p | grep -qF "Uusi salasana" && fail "asked in a Unix terminal"

# Under Wine a word on the command line stays readable in ps for the whole
# lock (Wine's Unix-side copy of the line, out of the program's reach, as
# the first lock above showed): SALPO refuses it with exit 4 and points to
# the setting.
as_lock= start "'$bin/salpo.exe' qzsana7"
wait_for "LOPPU=4"
said=$(tmux -L "$sock" capture-pane -p | tr '\n' ' ' | tr -s ' ')
grep -qF "SALPO: täällä komentorivin sana näkyy muille ohjelmille koko lukituksen ajan, joten mitään ei lukittu." <<<"$said" ||
  fail "no refusal of the word: $said"
grep -qF "Aseta salasana ohjelmalla salpo-asetus.exe ja käynnistä SALPO ilman sanaa." <<<"$said" ||
  fail "no pointer to salpo-asetus: $said"
tmux -L "$sock" capture-pane -p | grep -qF "$prompt" && fail "locked with a word that ps shows"

# SALPO knows no options: /? is a password like any other word.
start "'$bin/salpo.exe' /?"
wait_for "$prompt"
type_line "/?"
wait_for "LOPPU=0"

# The console shrunk to 12 rows and grown to 25 again, as a window is
# dragged: the lock is drawn anew each time (console_resize waits for it),
# and the confirmation then stands behind the prompt of the whole screen.
if [ -n "$resize" ]; then
  start "'$resize' salpo.exe uusi"
  wait_for "$prompt"
  for _ in $(seq 300); do
    tmux -L "$sock" capture-pane -p | grep -q LOPPU= && break
    [ "$(tmux -L "$sock" capture-pane -p | grep -c "$prompt")" -eq 1 ] &&
      ! tmux -L "$sock" capture-pane -p | grep -q X && tmux -L "$sock" capture-pane -p | sed -n 22p | grep -q '^╚' &&
      [ "$(tmux -L "$sock" capture-pane -p | sed -n 1p | cut -c1)" = ╔ ] && break
    sleep 0.1
  done
  type_until "uusi" "LOPPU="
  wait_for "LOPPU=0"
  [ "$(tmux -L "$sock" capture-pane -p | sed -n 21p)" = "║    Ole hyvä ja anna salasana :   oikein.                           ║" ] ||
    fail "the confirmation is not behind the prompt: $(tmux -L "$sock" capture-pane -p | grep -n oikein)"
fi

# The console window closed under the lock (its close button, Alt+F4) is
# no unlock: SALPO ends with 3 and gives the console its line input back
# first (console_close ends with 202 when it did not); so does the
# companion, which saved nothing.
if [ -n "$close" ]; then
  for program in "salpo.exe abc" "salpo-asetus.exe"; do
    start "'$close' $program"
    wait_for "LOPPU="
    ended=$(tmux -L "$sock" capture-pane -p | grep -o 'LOPPU=[0-9]*')
    [ "$ended" = LOPPU=3 ] || fail "$program, its window closed: $ended"
  done
  ls -d "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/salpo 2>/dev/null && fail "a setting was stored"
fi

# A word with a character that code page 437 lacks locks nothing.
start "'$bin/salpo.exe' a€b"
wait_for "LOPPU=4"
wait_for "SALPO: salasanassa on merkki, jota koodisivulla 437 ei ole"
tmux -L "$sock" capture-pane -p | grep -qF "$prompt" && fail "the lock screen was drawn"

# Nor do two words, a quoted blank included: the shipped setting does not
# take their place.
for words in "oma sana" "'oma sana'"; do
  start "'$bin/salpo.exe' $words"
  wait_for "LOPPU=4"
  wait_for "SALPO: salasanan on oltava yksi sana, joten mitään ei lukittu."
  tmux -L "$sock" capture-pane -p | grep -qF "$prompt" && fail "two words drew the lock screen"
done

# Past the 40 characters that count, nothing is judged: 50 letters and the
# euro sign lock, and the first 40 letters open.
start "'$bin/salpo.exe' $(printf 'a%.0s' $(seq 50))€"
wait_for "$prompt"
type_line "$(printf 'A%.0s' $(seq 40))"
wait_for "LOPPU=0"

# Whether Wine hands a program that reads the console as the lock does its
# Ctrl-C at all, as a key or as an event (console_keys shows either): at
# Windows' own console it is a key. Wine 10 in a Unix terminal drops it and
# stops reading the terminal; a program cannot get it back.
ctrl_c=yes
if [ -n "$keys" ]; then
  start "'$keys'"
  wait_for VALMIS
  tmux -L "$sock" send-keys C-c
  ctrl_c=no
  for _ in $(seq 50); do
    tmux -L "$sock" capture-pane -p | grep -qE '^(KEY 3|BREAK)$' && { ctrl_c=yes; break; }
    sleep 0.1
  done
  if [ "$ctrl_c" = no ]; then
    echo "NOTE: $(/usr/lib/wine/wine64 --version) drops Ctrl-C in a Unix terminal when" \
      "processed input is off (Wine's own doing: console_keys saw neither a key nor" \
      "an event): salpo-asetus's Ctrl-C is not checked here, two different answers" \
      "cancel instead."
  fi
fi

# Nor does the companion store such a password without it: it says so and
# asks again; Ctrl-C then leaves everything as it was.
start "'$bin/salpo-asetus.exe'"
wait_for "Uusi salasana"
type_line "a€b"
wait_for "Salasanassa oli merkki, jota koodisivulla 437 ei ole"
[ "$(tmux -L "$sock" capture-pane -p | grep -c "Uusi salasana")" -eq 2 ] || fail "not asked again"
if [ "$ctrl_c" = yes ]; then
  tmux -L "$sock" send-keys C-c
else
  type_line "eka"
  wait_for "Sama salasana"
  type_line "toka"
fi
wait_for "LOPPU=4"
ls -d "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/salpo 2>/dev/null && fail "a setting was stored"

# Without a word: the shipped setting's WODFEN3, in small letters.
start "'$bin/salpo.exe'"
wait_for "$prompt"
type_line "wodfen3"
wait_for "LOPPU=0"

# The user's own setting, written by the companion program, takes over.
# A password longer than the 40 characters that count is stored, and the
# companion says that only they count; the first 40 open.
long=$(printf 'b%.0s' $(seq 50))
start "'$bin/salpo-asetus.exe'"
wait_for "Uusi salasana"
type_line "$long"
wait_for "Sama salasana"
type_line "$long"
wait_for "LOPPU=0"
wait_for "Salasanasta otetaan huomioon vain 40 ensimmäistä merkkiä; SALPO aukeaa niillä."
start "'$bin/salpo.exe'"
wait_for "$prompt"
type_line "${long:0:40}"
wait_for "LOPPU=0"

start "'$bin/salpo-asetus.exe'"
wait_for "Uusi salasana"
type_line "oma1"
wait_for "Sama salasana"
type_line "OMA1"
wait_for "LOPPU=0"
tmux -L "$sock" capture-pane -p | grep -qF "otetaan huomioon vain 40" && fail "a short password said to be cut"
start "'$bin/salpo.exe'"
wait_for "$prompt"
type_line "wodfen3"
type_until "oma1" "LOPPU=0"
ended_once_after "oma1"

# The user's own setting as editors leave it opens the lock with its
# password: a byte-order mark (as Notepad writes), upper-case hex, trailing
# blanks, over 1,023 bytes of comments first, a Ctrl-Z at the end (as copy
# con leaves). A salt alone, a cut hash and
# an empty file refuse it (exit 2) and never fall back to the shipped one.
own=$(dirname "$(find "$WINEPREFIX/drive_c/users" -path '*/AppData/Roaming/salpo/salasana' | head -1)")
[ -d "$own" ] || fail "no user's own setting folder"
shipped=$(grep '^\$' "$bin/salasana" | tr -d '\r')
upper=$(printf '%s' "$shipped" | awk -F'$' '{ print "$" $2 "$" $3 "$" toupper($4) "$" toupper($5) }')
comments=$(for i in $(seq 30); do printf '# kommenttirivi %s, jossa ei ole tiivistett\303\244\r\n' "$i"; done)
opens() {  # what the file holds
  printf '%s' "$1" > "$own/salasana"
  start "'$bin/salpo.exe'"
  wait_for "$prompt"
  type_line "wodfen3"
  wait_for "LOPPU=0"
}
refuses() {
  printf '%s' "$1" > "$own/salasana"
  start "'$bin/salpo.exe'"
  wait_for "LOPPU=2"
  tmux -L "$sock" capture-pane -p | grep -qF "$prompt" && fail "locked with an unusable setting"
  tmux -L "$sock" capture-pane -p | grep -qF "$2" || fail "no \"$2\""
}
opens $'\xef\xbb\xbf# Notepad\r\n'"$shipped"$'\r\n'
opens "$upper"$'\r\n'
opens "$shipped"$' \t \r\n'
opens "$comments"$'\r\n'"$shipped"$'\r\n'
opens "$shipped"$'\r\n\x1a'
refuses '$pbkdf2-sha256$200000$f7a142d06513eed0b20e8e7947f579b6'$'\r\n' "tiiviste ei ole kokonainen"
refuses "${shipped%?}"$'\r\n' "tiiviste ei ole kokonainen"
refuses "" "ei ole salasanan tiivistett"
# A salpo folder without its setting is no "no folder": the setting that
# salpo-asetus made is gone, and the shipped WODFEN3 must not take its
# place. salpo-asetus writes a new one there.
rm -f "$own/salasana"
start "'$bin/salpo.exe'"
wait_for "LOPPU=2"
tmux -L "$sock" capture-pane -p | grep -qF "$prompt" && fail "locked with an empty setting folder"
# The line is broken between words at 79 columns: the rows are read joined.
said=$(tmux -L "$sock" capture-pane -p | tr '\n' ' ' | tr -s ' ')
grep -qF 'SALPO: asetuskansiossa ei ole asetustiedostoa:' <<<"$said" || fail "the empty folder not named: $said"
grep -qF 'AppData\Roaming\salpo' <<<"$said" || fail "the empty folder not named: $said"
start "'$bin/salpo-asetus.exe'"
wait_for "Uusi salasana"
type_line "oma2"
wait_for "Sama salasana"
type_line "oma2"
wait_for "LOPPU=0"
start "'$bin/salpo.exe'"
wait_for "$prompt"
type_line "oma2"
wait_for "LOPPU=0"
rm -rf "$own"

# An APPDATA that names no folder, or a salpo in it that is no folder,
# refuses (exit 2) and names it: it never leads on to the shipped WODFEN3.
start "cmd /c 'set APPDATA=X:\\ei\\ole&& salpo.exe'"
wait_for "LOPPU=2"
wait_for "SALPO: APPDATA nimeää kansion, jota ei ole: X:\\ei\\ole"
printf 'x' > "$own"
start "'$bin/salpo.exe'"
wait_for "LOPPU=2"
wait_for "SALPO: asetuksen polulla oleva nimi ei ole kansio:"
tmux -L "$sock" capture-pane -p | tr -d '\n' | grep -qF 'AppData\Roaming\salpo' || fail "the file salpo not named"
# An APPDATA ending in a backslash names the same salpo, with one
# backslash before it.
start "cmd /c 'set APPDATA=%APPDATA%\\&& salpo.exe'"
wait_for "LOPPU=2"
tmux -L "$sock" capture-pane -p | tr -d '\n' | grep -qF 'AppData\Roaming\salpo' ||
  fail "APPDATA ending in \\: $(tmux -L "$sock" capture-pane -p | tr -d '\n')"
# salpo-asetus judges the same place before it asks anything, names the
# fault and ends with 5; the fault is its own line's cause, not a line of
# SALPO's.
asks_nothing() {  # the fault's line
  wait_for "LOPPU=5"
  wait_for "SALPO-ASETUS: omaa asetusta ei voi tallentaa, joten salasanaa ei kysytty:"
  wait_for "$1"
  tmux -L "$sock" capture-pane -p | grep -qF "Uusi salasana" && fail "asked for a place that cannot take it"
  tmux -L "$sock" capture-pane -p | grep -q "^SALPO:" && fail "a line of SALPO's: $(tmux -L "$sock" capture-pane -p)"
  return 0
}
start "'$bin/salpo-asetus.exe'"
asks_nothing "asetuksen polulla oleva nimi ei ole kansio:"
rm -f "$own"
start "cmd /c 'set APPDATA=X:\\ei\\ole&& salpo-asetus.exe'"
asks_nothing "APPDATA nimeää kansion, jota ei ole: X:\ei\ole"
# Without APPDATA both name it, not a home folder.
start "cmd /c 'set APPDATA=&& salpo-asetus.exe'"
asks_nothing "ympäristömuuttujaa APPDATA ei löydy, joten omaa asetusta ei voi etsiä."
# A setting folder, or an APPDATA without one, that cannot be written (a
# read-only drive here, which root cannot write either): found before both
# questions, and named.
ro=$(mktemp -d)
trap 'umount "$ro" 2>/dev/null || true; chmod -R u+w "$ro"; rm -rf "$ro"; for n in $(seq "$runs"); do tmux -L "salpo-wine-$$-$n" kill-server 2>/dev/null || true; done' EXIT
read_only() {  # "with" a salpo folder in it, or not
  if [ "$(id -u)" -eq 0 ]; then umount "$ro" 2>/dev/null || true; else chmod -R u+w "$ro"; fi
  rm -rf "$ro/kanta"
  mkdir "$ro/kanta"
  [ "$1" != with ] || mkdir "$ro/kanta/salpo"
  if [ "$(id -u)" -eq 0 ]; then
    mount --bind "$ro" "$ro" && mount -o remount,bind,ro "$ro"
  else
    chmod -R a-w "$ro/kanta"
  fi
}
ro_win=$(printf 'Z:%s' "$ro" | tr '/' '\\')
for folder in with without; do
  read_only "$folder"
  start "cmd /c 'set APPDATA=$ro_win\\kanta&& salpo-asetus.exe'"
  asks_nothing "asetuksen kansioon ei voi kirjoittaa:"
  tmux -L "$sock" capture-pane -p | tr -d '\n' | grep -qF "$([ $folder = with ] && echo 'kanta\salpo' || echo 'kanta')" ||
    fail "the folder not named"
done
start "cmd /c 'set APPDATA=&& salpo.exe'"
wait_for "LOPPU=2"
wait_for "SALPO: ympäristömuuttujaa APPDATA ei löydy, joten omaa asetusta ei voi etsiä."

# A message on a redirected standard error, and salpo-asetus's help on a
# redirected standard output, are in the console's code page, as chcp sets
# it: ä is 132 in 850 (a Finnish Windows's own), 228 in 1252, C3 A4 in
# UTF-8 (65001). Only the report and LASU's output are code page 437 bytes.
for page in 850:84 1252:e4 65001:c3a4; do
  rm -f "$bin/viesti.txt" "$bin/ohje.txt"
  start "cmd /c 'chcp ${page%%:*} >nul & salpo.exe a b 2> viesti.txt & salpo-asetus.exe /? > ohje.txt'"
  wait_for "LOPPU=0"
  [ "$(LC_ALL=C grep -ao 'mit.*n ei lukittu' "$bin/viesti.txt" | od -An -tx1 | tr -d ' \n')" = \
    "6d6974${page#*:}${page#*:}6e206569206c756b697474750a" ] || fail "code page ${page%%:*}: $(od -c "$bin/viesti.txt")"
  a=$(printf "$(printf '%s' "${page#*:}" | sed 's/../\\x&/g')")
  LC_ALL=C grep -aqF "K${a}ytt" "$bin/ohje.txt" \
    || fail "help in code page ${page%%:*}: $(head -c 40 "$bin/ohje.txt" | od -c)"
  # Both ways to ask for help, and the keyboard it asks from.
  grep -aqF "salpo-asetus.exe [/? | --help | --version]" "$bin/ohje.txt" || fail "usage: $(head -1 "$bin/ohje.txt")"
  LC_ALL=C grep -aqF "kysyy sen n${a}pp${a}imist" "$bin/ohje.txt" || fail "asked from: $(sed -n 2p "$bin/ohje.txt")"
done
rm -f "$bin/viesti.txt" "$bin/ohje.txt"

# LASU reads what is typed and shows each translated byte at once (ä is 204,
# shown as its glyph); Ctrl-C then ends it with 255.
start "'$bin/lasu.exe'"
wait_for_keys
type_line "aä"
wait_for "a╠"
tmux -L "$sock" send-keys C-c
wait_for "LOPPU=255"

# KATSAUS on the console: an escape sequence inside a value shows as its
# glyphs (ESC is ←), never as a command; tmux hands the value on to Wine.
KOE=$'a\033[2Jb' start "'$bin/katsaus.exe'"
wait_for "LOPPU=0"
tmux -L "$sock" capture-pane -p -S -300 | grep -qF "KOE=a←[2Jb" || fail "no KOE=a←[2Jb in the report"

# KATSAUS started from cmd.exe with both standard output and standard error
# redirected still measures the console it runs in (100 x 40 here).
[ -z "$sock" ] || tmux -L "$sock" kill-server 2>/dev/null || true
runs=$((runs + 1))
sock="salpo-wine-$$-$runs"
rm -f "$bin/r.txt"
tmux -L "$sock" -u -f /dev/null new-session -d -x 100 -y 40 \
  "cd '$bin' && WINEPREFIX='$WINEPREFIX' WINEDEBUG=-all /usr/lib/wine/wine64 cmd /c 'katsaus.exe > r.txt 2>nul'; echo LOPPU=\$?; sleep 60"
wait_for "LOPPU=0"
report=$bin/r.txt
LC_ALL=C grep -aq "^  Merkkej.* kuvaruudun rivill.*      100"$'\r'"$" "$report" || fail "columns: $(sed -n 13p "$report")"
LC_ALL=C grep -aq "^          Rivej.* kuvaruudulla       40"$'\r'"$" "$report" || fail "rows: $(sed -n 14p "$report")"
rm -f "$report"
echo ok

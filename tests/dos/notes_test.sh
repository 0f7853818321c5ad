#!/usr/bin/env bash
# What LUEMINUT.TXT tells a DOS user, against what the programs do in
# DOSBox: "SALPO /?" locks with the password "/?"; Backspace is a character
# to SALPO but takes back the last one in SALPOAS; two words lock nothing
# (exit code 4). And the notes say it all: the two-step printing DOSBox
# needs, the table of what SALPO locks where, Ctrl-Alt-Del, the 40
# characters, Backspace, /?, every exit code, in lines of at most 78.
. "$(dirname "$0")/common.sh"
mkdir -p "$tmp/TYO"
cp "$bin/SALPO.EXE" "$bin/SALPOAS.EXE" "$bin/SALASANA" "$tmp/TYO/"
cp "$bin/tests/AJA.EXE" "$tmp/"
rc_batch
{
  printf '@echo off\r\n'
  # "/", "?" and Enter open a lock started as SALPO /?.
  printf 'AJA W:KYSYMYS.LOG K:352F K:353F K:1C0D C:\\TYO\\SALPO.EXE /?\r\n'
  printf 'call RC question 0 1\r\n'
  # a x Backspace b Enter is no "ab" to SALPO; a b Enter is.
  printf 'AJA W:ASKEL.LOG K:1E61 K:2D78 K:0E08 K:3062 K:1C0D K:1E61 K:3062 K:1C0D C:\\TYO\\SALPO.EXE ab\r\n'
  printf 'call RC backspace 0 1\r\n'
  printf 'AJA C:\\TYO\\SALPO.EXE oma sana\r\ncall RC twowords 4 5\r\n'
  # u x Backspace u Enter, u u Enter: SALPOAS stores UU.
  printf 'AJA K:1675 K:2D78 K:0E08 K:1675 K:1C0D K:1675 K:1675 K:1C0D C:\\TYO\\SALPOAS.EXE > NUL\r\n'
  printf 'call RC companion 0 1\r\n'
} > "$tmp/RUN.BAT"
"$src/tests/dos/dosbox-run.sh" "$tmp" RUN.BAT

[ -f "$tmp/RC.TXT" ] || { echo "FAIL: the batch did not run"; exit 1; }
for name in question backspace twowords companion; do
  grep -q "^$name ok" "$tmp/RC.TXT" || fail "exit code of $name: $(grep "^$name" "$tmp/RC.TXT" || echo none)"
done
clears() { grep clear "$tmp/$1" | tr -cd 0-9; }
[ "$(clears KYSYMYS.LOG)" = 1 ] || fail "SALPO /?: $(clears KYSYMYS.LOG) drawings, not 1"
[ "$(clears ASKEL.LOG)" = 2 ] || fail "Backspace in SALPO: $(clears ASKEL.LOG) drawings, not 2"
line=$(grep -a '^\$pbkdf2-sha256\$' "$tmp/TYO/SALASANA.OMA" | tr -d '\r')
IFS='$' read -r _ _ rounds salt hash <<< "$line"
[ "$(openssl kdf -keylen 32 -kdfopt digest:SHA256 -kdfopt pass:UU -kdfopt "hexsalt:$salt" \
  -kdfopt "iter:$rounds" PBKDF2 | tr -d ':' | tr A-F a-f)" = "$hash" ] || fail "SALPOAS's Backspace did not edit"

notes=$tmp/notes.txt
iconv -f cp437 -t utf-8 "$src/platform/dos/LUEMINUT.TXT" | tr -d '\r' > "$notes"
# Code page 437 is a byte a character.
long=$(tr -d '\r' < "$src/platform/dos/LUEMINUT.TXT" | LC_ALL=C awk 'length($0) > 78 { print NR }' | paste -sd,)
[ -z "$long" ] || fail "LUEMINUT.TXT lines longer than 78: $long"
joined=$(tr '\n' ' ' < "$notes" | tr -s ' ')
for said in 'KATSAUS > RAPORTTI.TXT' 'LASU < RAPORTTI.TXT > PRN' 'DOSBoxin komentotulkissa ei ole putkia' \
  'DOS koko PC' 'Linux-konsoli kaikki konsolit' 'X11-työpöytä koko näyttö' \
  'Wayland: sway, labwc koko istunto' 'Wayland: GNOME, KDE ei mitään (SALPO kieltäytyy)' \
  'Xwayland istunto Waylandin kautta' 'ssh, tmux, screen vain se pääte tai istunto' \
  'Windows vain se konsoli-ikkuna' 'Ctrl-Alt-Del käynnistää PC:n uudelleen' \
  'vain 40 ensimmäistä merkkiä' 'myös askelpalautin' 'SALPOASissa askelpalautin pyyhkii' \
  'SALPO /? lukitsee mikron salasanalla "/?"' '(paluuarvo 4)' 'sydänmerkki, ja LASU lukee edelleen ja vie tulosteeseen merkin 3' \
  'KATSAUS 0 valmis; 255 Ctrl-C' 'LASU 0 valmis; 255 Ctrl-C' 'SALPO 0 oikea salasana' \
  '2 salasanaa ei annettu' '4 komentorivillä oli useampi kuin yksi sana' 'SALPOAS 0 salasana tallennettiin' \
  '5 tallennus epäonnistui' '6 tallennettiin' '254 suoritin on vanhempi kuin 386'; do
  [[ "$joined" == *"$said"* ]] || fail "LUEMINUT.TXT does not say: $said"
done
finish

#!/usr/bin/env bash
# The lock's setting on DOS, in DOSBox:
# - SALPOAS saving over an old SALASANA.OMA while AJA fails one of its DOS
#   requests at a time (creating, writing, closing, deleting, renaming):
#   each failure keeps the old setting whole and names DOS's error, and the
#   shipped password never opens the lock meanwhile;
# - with COMSPEC, PATH and PROMPT emptied, the programs still find their
#   own file's name: KATSAUS shows it, SALPO uses the setting beside itself
#   and SALPOAS writes there, whatever the current folder holds;
# - under DOS 2.11, which records no program name, SALPO and SALPOAS refuse
#   rather than take a setting from the current folder;
# - and every line they say fits 79 columns.
. "$(dirname "$0")/common.sh"
mkdir -p "$tmp/TYO"
cp "$bin/SALPO.EXE" "$bin/SALPOAS.EXE" "$bin/KATSAUS.EXE" "$bin/SALASANA" "$tmp/TYO/"
cp "$bin/tests/AJA.EXE" "$bin/tests/RUUTU.EXE" "$tmp/"
rc_batch
vv='K:2F76 K:2F76 K:1C0D K:2F76 K:2F76 K:1C0D'  # v v Enter, twice
uu='K:1675 K:1675 K:1C0D K:1675 K:1675 K:1C0D'  # u u Enter, twice
shipped='K:1177 K:186F K:2064 K:2166 K:1265 K:316E K:0433 K:1C0D'  # wodfen3 Enter
tries=10  # more than the requests a save makes
{
  printf '@echo off\r\n'
  printf 'AJA %s C:\\TYO\\SALPOAS.EXE > NUL\r\n' "$vv"
  printf 'copy C:\\TYO\\SALASANA.OMA C:\\VANHA.OMA > NUL\r\n'
  for n in $(seq 1 $tries); do
    printf 'copy C:\\VANHA.OMA C:\\TYO\\SALASANA.OMA > NUL\r\n'
    printf 'cls\r\nAJA F:%s %s C:\\TYO\\SALPOAS.EXE > NUL\r\n' "$n" "$uu"
    printf 'call RC saved%s 0 1\r\ncall RC kept%s 5 6\r\n' "$n" "$n"
    printf 'RUUTU > F%s.BIN\r\n' "$n"
    printf 'copy C:\\TYO\\SALASANA.OMA C:\\F%s.OMA > NUL\r\n' "$n"
    printf 'if exist C:\\TYO\\SALASANA.UUS echo uus %s >> C:\\LEFT.TXT\r\n' "$n"
    printf 'if exist C:\\TYO\\SALASANA.VAN echo van %s >> C:\\LEFT.TXT\r\n' "$n"
    printf 'if exist C:\\TYO\\SALASANA.VAN del C:\\TYO\\SALASANA.VAN\r\n'
  done
  # A save cut off between its two renames leaves only SALASANA.VAN: SALPO
  # takes it, not the shipped setting (the shipped password is typed first).
  printf 'copy C:\\VANHA.OMA C:\\TYO\\SALASANA.VAN > NUL\r\ndel C:\\TYO\\SALASANA.OMA\r\n'
  printf 'AJA W:VAN.LOG %s K:2F76 K:2F76 K:1C0D C:\\TYO\\SALPO.EXE\r\n' "$shipped"
  printf 'call RC vanha 0 1\r\ndel C:\\TYO\\SALASANA.VAN\r\n'
  # An empty environment; in the current folder a setting of its own.
  printf 'copy C:\\VANHA.OMA C:\\SALASANA.OMA > NUL\r\ncopy C:\\TYO\\SALASANA C:\\SALASANA > NUL\r\n'
  printf 'set COMSPEC=\r\nset PATH=\r\nset PROMPT=\r\n'
  printf 'C:\\TYO\\KATSAUS.EXE > C:\\TYHJA.TXT\r\n'
  printf 'C:\\AJA.EXE W:C:\\TYHJA.LOG K:2F76 K:2F76 K:1C0D %s C:\\TYO\\SALPO.EXE\r\n' "$shipped"
  printf 'call C:\\RC.BAT emptyenv 0 1\r\n'
  printf 'C:\\AJA.EXE %s C:\\TYO\\SALPOAS.EXE > NUL\r\n' "$uu"
  printf 'call C:\\RC.BAT emptyenvsave 0 1\r\n'
  # DOS 2.11: no program name at all.
  printf 'copy C:\\TYO\\SALASANA.OMA C:\\TYHJA.OMA > NUL\r\n'
  printf 'del C:\\TYO\\SALASANA.OMA\r\nver set 2 11\r\ncls\r\n'
  printf 'C:\\AJA.EXE W:C:\\DOS2.LOG C:\\TYO\\SALPO.EXE\r\n'
  printf 'call C:\\RC.BAT dos2 2 3\r\n'
  printf 'C:\\AJA.EXE %s C:\\TYO\\SALPOAS.EXE > NUL\r\n' "$uu"
  printf 'call C:\\RC.BAT dos2save 5 6\r\n'
  printf 'C:\\RUUTU.EXE > C:\\DOS2.BIN\r\n'
} > "$tmp/RUN.BAT"
"$src/tests/dos/dosbox-run.sh" "$tmp" RUN.BAT

[ -f "$tmp/RC.TXT" ] || { echo "FAIL: the batch did not run"; exit 1; }
screen() {  # screen dump: its characters as text, in UTF-8, rows cut at their end
  LC_ALL=C od -An -v -tu1 -w1 -N4000 "$tmp/$1" | LC_ALL=C awk 'NR % 2 == 1 { printf "%c", $1 }' |
    fold -w 80 | sed 's/ *$//' | iconv -f cp437 -t utf-8
}
hash_of() {  # file: the password its hash line holds, of VV and UU
  local line rounds salt hash p
  line=$(grep -a '^\$pbkdf2-sha256\$' "$1" | tr -d '\r') || { echo none; return; }
  IFS='$' read -r _ _ rounds salt hash <<< "$line"
  for p in VV UU; do
    [ "$(openssl kdf -keylen 32 -kdfopt digest:SHA256 -kdfopt "pass:$p" -kdfopt "hexsalt:$salt" \
      -kdfopt "iter:$rounds" PBKDF2 | tr -d ':' | tr A-F a-f)" = "$hash" ] && { echo "$p"; return; }
  done
  echo other
}
[ "$(hash_of "$tmp/VANHA.OMA")" = VV ] || fail "the first save did not store VV"
kept=0 saved=0
for n in $(seq 1 $tries); do
  if grep -q "^kept$n ok" "$tmp/RC.TXT"; then
    kept=$((kept + 1))
    cmp -s "$tmp/VANHA.OMA" "$tmp/F$n.OMA" || fail "request $n failed and SALASANA.OMA changed: $(hash_of "$tmp/F$n.OMA")"
    screen "F$n.BIN" | tr '\n' ' ' | grep -q 'tallentaa tiedostoon C:\\TYO\\SALASANA.OMA, virhe 5: p.*sy estetty. Salasanaa ei muutettu.' ||
      fail "request $n: no line naming the error: $(screen "F$n.BIN" | head -3)"
    ! grep -q "^van $n" "$tmp/LEFT.TXT" 2>/dev/null || fail "request $n failed and left SALASANA.VAN"
  elif grep -q "^saved$n ok" "$tmp/RC.TXT"; then
    saved=$((saved + 1))
    [ "$(hash_of "$tmp/F$n.OMA")" = UU ] || fail "request $n: saved, but SALASANA.OMA holds $(hash_of "$tmp/F$n.OMA")"
  else
    fail "request $n: exit code neither 0 nor 5"
  fi
  ! grep -q "^uus $n" "$tmp/LEFT.TXT" 2>/dev/null || fail "request $n left SALASANA.UUS behind"
done
# Creating, writing, closing, moving the old aside and the new in place:
# at least five requests whose failure stops the save.
[ "$kept" -ge 5 ] && [ "$saved" -ge 1 ] || fail "of $tries runs $kept kept the old setting and $saved saved"

clears() { grep clear "$tmp/$1" | tr -cd 0-9; }
for name in vanha emptyenv emptyenvsave dos2 dos2save; do
  grep -q "^$name ok" "$tmp/RC.TXT" || fail "exit code of $name: $(grep "^$name" "$tmp/RC.TXT" || echo none)"
done
[ "$(clears VAN.LOG)" = 2 ] || fail "SALASANA.VAN alone: $(clears VAN.LOG) drawings, not 2 (the shipped password opened)"
[ "$(clears TYHJA.LOG)" = 2 ] || fail "empty environment: $(clears TYHJA.LOG) drawings, not 2 (the current folder's setting was used)"
[ "$(sed -n 15p "$tmp/TYHJA.TXT" | tr -d '\r' | iconv -f cp437 -t utf-8)" = "              Tämä ohjelma on C:\\TYO\\KATSAUS.EXE" ] ||
  fail "empty environment, report line 15: $(sed -n 15p "$tmp/TYHJA.TXT" | iconv -f cp437 -t utf-8)"
cmp -s "$tmp/VANHA.OMA" "$tmp/SALASANA.OMA" || fail "SALPOAS wrote into the current folder"
[ "$(hash_of "$tmp/TYHJA.OMA")" = UU ] || fail "empty environment: SALPOAS did not write beside itself"
[ "$(clears DOS2.LOG)" = 0 ] || fail "DOS 2.11: the lock screen was drawn"
[ ! -e "$tmp/TYO/SALASANA.OMA" ] || fail "DOS 2.11: SALPOAS wrote a setting"
cmp -s "$tmp/VANHA.OMA" "$tmp/SALASANA.OMA" || fail "DOS 2.11: SALPOAS wrote into the current folder"
screen DOS2.BIN | grep -q 'SALPO: ohjelman omaa hakemistoa ei tiedetä, joten asetusta ei voi etsiä.' ||
  fail "DOS 2.11: SALPO did not say why: $(screen DOS2.BIN | head -4)"
screen DOS2.BIN | tr '\n' ' ' | grep -q 'SALPOAS: omaa asetusta ei voi tallentaa, joten salasanaa ei kysytty: *ohjelman omaa hakemistoa ei tiedetä' ||
  fail "DOS 2.11: SALPOAS did not say why: $(screen DOS2.BIN | head -8)"
# The cause is SALPOAS's own line's, not a line of SALPO's.
screen DOS2.BIN | grep -A1 '^SALPOAS: omaa asetusta' | tail -1 | grep -q '^SALPO' &&
  fail "DOS 2.11: SALPOAS's second line: $(screen DOS2.BIN | grep -A1 '^SALPOAS:')"
# Every line said stays within 79 columns, broken between words: no row
# of the screen is filled to its 80th.
for dump in F1.BIN DOS2.BIN; do
  LC_ALL=C od -An -v -tu1 -w1 -N4000 "$tmp/$dump" | LC_ALL=C awk 'NR % 2 == 1 { printf "%c", $1 }' |
    LC_ALL=C fold -w 80 | LC_ALL=C grep -q '[^ ]$' && fail "$dump: a line fills all 80 columns"
done
finish

#!/usr/bin/env bash
# SALPOAS on a drive that takes a write and never stores it: DOSBox's drive
# G: is a small host disk filled to the last byte, where DOSBox answers
# every write as done and the file stays empty. The new password is read
# back before anything is renamed: SALPOAS ends with 5 naming the fault,
# SALASANA.OMA keeps the old password (VV), no SALASANA.UUS or .VAN is
# left, and SALPO opens with VV, never with the shipped password.
. "$(dirname "$0")/common.sh"
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: ${0##*/}: a small host disk (a tmpfs) is mounted as root only"
  exit 77
fi
disk=$(mktemp -d)
cleanup() { umount "$disk" 2>/dev/null || true; rmdir "$disk"; [ -n "${KEEP:-}" ] || rm -rf "$tmp"; }
mount -t tmpfs -o size=256k tmpfs "$disk"
cp "$bin/SALPO.EXE" "$bin/SALPOAS.EXE" "$bin/SALASANA" "$disk/"
cp "$bin/tests/AJA.EXE" "$bin/tests/RUUTU.EXE" "$tmp/"
rc_batch
vv='K:2F76 K:2F76 K:1C0D K:2F76 K:2F76 K:1C0D'  # v v Enter, twice
uu='K:1675 K:1675 K:1C0D K:1675 K:1675 K:1C0D'  # u u Enter, twice
shipped='K:1177 K:186F K:2064 K:2166 K:1265 K:316E K:0433 K:1C0D'  # wodfen3 Enter

# First the old password, on a disk with room.
printf '@echo off\r\nAJA %s G:\\SALPOAS.EXE > NUL\r\ncall RC first 0 1\r\n' "$vv" > "$tmp/FIRST.BAT"
DOSBOX_MOUNT="g $disk" "$src/tests/dos/dosbox-run.sh" "$tmp" FIRST.BAT
grep -q "^first ok" "$tmp/RC.TXT" 2>/dev/null || fail "the first save: $(cat "$tmp/RC.TXT" 2>/dev/null)"
cp "$disk/SALASANA.OMA" "$tmp/VANHA.OMA"

# Then the disk filled, and the new one.
dd if=/dev/zero of="$disk/TAYSI" bs=4096 2>/dev/null || true
dd if=/dev/zero of="$disk/TAYSI2" bs=1 2>/dev/null || true
{
  printf '@echo off\r\ncls\r\nAJA %s G:\\SALPOAS.EXE > NUL\r\n' "$uu"
  printf 'call RC save 5 6\r\nRUUTU > SAVE.BIN\r\n'
  printf 'AJA W:C:\\OPEN.LOG %s %s G:\\SALPO.EXE\r\n' "$shipped" "K:2F76 K:2F76 K:1C0D"
  printf 'call RC open 0 1\r\n'
} > "$tmp/RUN.BAT"
DOSBOX_MOUNT="g $disk" "$src/tests/dos/dosbox-run.sh" "$tmp" RUN.BAT

grep -q "^save ok" "$tmp/RC.TXT" || fail "SALPOAS on a full disk: $(grep '^save' "$tmp/RC.TXT" || echo 'no exit code')"
screen=$(LC_ALL=C od -An -v -tu1 -w1 -N4000 "$tmp/SAVE.BIN" | LC_ALL=C awk 'NR % 2 == 1 { printf "%c", $1 }' |
  fold -w 80 | sed 's/ *$//' | iconv -f cp437 -t utf-8 | tr '\n' ' ')
grep -q 'Salasanaa ei voitu tallentaa tiedostoon G:\\SALASANA.OMA, virhe 160: .* Salasanaa ei muutettu.' <<<"$screen" ||
  fail "no line naming the fault: $screen"
cmp -s "$tmp/VANHA.OMA" "$disk/SALASANA.OMA" || fail "SALASANA.OMA changed: $(od -c "$disk/SALASANA.OMA" | head -3)"
for left in SALASANA.UUS SALASANA.VAN; do
  [ ! -e "$disk/$left" ] || fail "$left left behind"
done
grep -q "^open ok" "$tmp/RC.TXT" || fail "SALPO after the failed save: $(grep '^open' "$tmp/RC.TXT" || echo 'no exit code')"
[ "$(grep clear "$tmp/OPEN.LOG" | tr -cd 0-9)" = 2 ] ||
  fail "SALPO drew its screen $(grep clear "$tmp/OPEN.LOG" | tr -cd 0-9) times, not 2: VV did not open it"
finish

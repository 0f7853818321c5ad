#!/usr/bin/env bash
# The DOS programs built for size: each .EXE within its bound (KB = 1024
# bytes), the memory each needs to run (the PSP, the image and the zeroed
# data and stack the MZ header asks for) within what LUEMINUT.TXT tells
# the user, and none carrying words that DOS can never show (other users,
# groups, links, home folders, XDG, chmod, the Linux companion's name, and
# why the other systems lock nothing: Linux, Unix, Wine, Wayland, X11, tmux
# and screen, a display's keyboard and mouse, the console's switching, a
# program in the background, no terminal).
. "$(dirname "$0")/common.sh"
notes=$(iconv -f cp437 -t utf-8 "$src/platform/dos/LUEMINUT.TXT" | tr -d '\r' | tr '\n' ' ')
while read -r name most memory said; do
  size=$(stat -c %s "$bin/$name.EXE")
  [ "$size" -le $((most * 1024)) ] || fail "$name.EXE is $size bytes, more than $most KB"
  # MZ header: bytes in the last page, pages, header paragraphs, least
  # paragraphs beyond the image.
  read -r last pages header least < <(od -An -tu2 -j2 -N10 "$bin/$name.EXE" | awk '{ print $1, $2, $4, $5 }')
  need=$((256 + (pages - 1) * 512 + (last == 0 ? 512 : last) - header * 16 + least * 16))
  [ "$need" -le $((memory * 1024)) ] || fail "$name needs $need bytes of memory, more than $memory KB"
  [[ "$notes" == *"${said//_/ } $memory kt"* ]] || fail "LUEMINUT.TXT does not say $name's $memory kt"
done <<'LIST'
KATSAUS 16 42 KATSAUS_tarvitsee
LASU 8 26 LASU
SALPO 20 37 SALPO
SALPOAS 20 39 SALPOAS
LIST
for name in SALPO.EXE SALPOAS.EXE; do
  words=$(LC_ALL=C grep -aoiE $'salpo-asetus|XDG|chmod|root|ryhm|symbolinen|toiselle k|kotihakemisto|p\x84\x84tteelt|'$'linux|unix|wine|wayland|x11|tmux|screen|hiir|konsolin vaihto|taustalla|p\x84\x84tett\x84 ei ole' \
    "$bin/$name" | sort -u | paste -sd, || true)
  [ -z "$words" ] || fail "$name carries words DOS never shows: $words"
done
finish

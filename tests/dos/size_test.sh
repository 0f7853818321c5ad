#!/usr/bin/env bash
# The DOS programs built for size: each .EXE within its bound (KB = 1024
# bytes), and none carrying words that DOS can never show (other users,
# groups, links, home folders, XDG, chmod, the Linux companion's name).
. "$(dirname "$0")/common.sh"
while read -r name most; do
  size=$(stat -c %s "$bin/$name")
  [ "$size" -le $((most * 1024)) ] || fail "$name is $size bytes, more than $most KB"
done <<'LIST'
KATSAUS.EXE 16
LASU.EXE 8
SALPO.EXE 20
SALPOAS.EXE 20
LIST
for name in SALPO.EXE SALPOAS.EXE; do
  words=$(LC_ALL=C grep -aoE $'salpo-asetus|XDG|chmod|root|ryhm|symbolinen|toiselle k|kotihakemisto|p\x84\x84tteelt' "$bin/$name" | sort -u | paste -sd, || true)
  [ -z "$words" ] || fail "$name carries words DOS never shows: $words"
done
finish

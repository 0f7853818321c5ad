#!/usr/bin/env bash
# cpu_test.sh BUILD-DIR: the DOS programs run on a 386 without a coprocessor,
# and an older processor gets as far as the start-up's check. Every object of
# the DOS build is disassembled as the 16-bit code it is:
# - no instruction newer than the 386 (bswap, cmpxchg and xadd of the 486,
#   cpuid, rdtsc, cmov of the Pentiums, ...) and no x87 or MMX/SSE one;
# - the start-up from _start to DosCpuChecked holds only instructions that
#   an 8086 has: no operand-size or address-size prefix, no 0Fh opcode, no
#   32-bit register.
. "$(dirname "$0")/common.sh"

newer='^(bswap|cmpxchg|cmpxchg8b|xadd|invd|wbinvd|invlpg|cpuid|rdtsc|rdtscp|rdmsr|wrmsr|rdpmc|rsm|ud2|cmov[a-z]*|sysenter|sysexit|syscall|sysret|movbe|popcnt|lzcnt|tzcnt|f[a-z0-9]*|wait|emms|pause|[a-z]*fence|prefetch[a-z0-9]*|clflush)$'
objects=$(find "$bin" -name '*.obj' | sort)
[ -n "$objects" ] || { echo "FAIL: no objects under $bin"; exit 1; }
for o in $objects; do
  # The disassembly's third column is the instruction: mnemonic, operands.
  bad=$(objdump -d -M i8086 "$o" | awk -F'\t' 'NF >= 3 { print $3 }' |
    awk -v newer="$newer" '{ if ($1 ~ newer || $0 ~ /%(st|mm|xmm|ymm)/) print }' | sort | uniq -c)
  [ -z "$bad" ] || fail "${o#"$bin"/}: $(echo "$bad" | head -5 | tr -s ' ')"
done

start=$(find "$bin" -path '*dos/start.cpp.obj')
entry=$(objdump -d -M i8086 -j .startup "$start" |
  awk '/<_start>:/ { on = 1; next } /<DosCpuChecked>:/ { exit } on && /^ *[0-9a-f]+:\t/')
[ -n "$entry" ] || fail "no start-up code before DosCpuChecked"
if ! objdump -d -M i8086 -j .startup "$start" | grep -q '<DosCpuChecked>:'; then
  fail "start-up without DosCpuChecked"
fi
while IFS=$'\t' read -r _ bytes instruction; do
  [ -n "$instruction" ] || continue  # the rest of a long instruction's bytes
  first=${bytes%% *}
  case $first in 66|67|0f|64|65) fail "386 instruction before the check: $instruction ($bytes)"; continue ;; esac
  mnemonic=${instruction%% *}
  case $mnemonic in
    mov|push|pop|pushf|popf|and|or|xor|test|cmp|je|jne|jmp|int) ;;
    *) fail "instruction the check does not need before it: $instruction" ;;
  esac
  case $instruction in *%e[a-z][a-z]*|*%[fg]s*) fail "32-bit register before the check: $instruction" ;; esac
  # push of an immediate is an 80186 instruction (68h, 6Ah).
  case $first in 68|6a) fail "push of an immediate before the check: $instruction" ;; esac
done <<< "$entry"

finish

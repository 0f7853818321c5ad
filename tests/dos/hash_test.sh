#!/usr/bin/env bash
# The DOS backend's SHA-256 and PBKDF2-HMAC-SHA256, run in DOSBox, against
# the standard's test vectors and against this machine's own (sha256sum,
# openssl) for messages around the block boundaries; and the backend's
# 64-bit division and shifts against python3's.
. "$(dirname "$0")/common.sh"
cp "$bin/tests/SHA.EXE" "$tmp/"
pbkdf2() {  # password salthex rounds
  openssl kdf -keylen 32 -kdfopt digest:SHA256 -kdfopt "pass:$1" -kdfopt "hexsalt:$2" \
    -kdfopt "iter:$3" PBKDF2 | tr -d ':' | tr A-F a-f
}

# FIPS 180-4's examples, then lengths about the 55/56/64-byte edges.
printf '' > "$tmp/M0.BIN"
printf 'abc' > "$tmp/M1.BIN"
printf 'abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq' > "$tmp/M2.BIN"
printf 'abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu' > "$tmp/M3.BIN"
head -c 1000000 /dev/zero | tr '\0' a > "$tmp/M4.BIN"
lengths="55 56 57 63 64 65 119 120 128 200"
for n in $lengths; do head -c "$n" /dev/urandom > "$tmp/R$n.BIN"; done
declare -A known=(
  [M0]=e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855
  [M1]=ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad
  [M2]=248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1
  [M3]=cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1
  [M4]=cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0
)
# Pairs for the 64-bit division: divisors of 32 bits and wider, at the edges
# of each half, and a random sample; python3 gives the expected answers.
python3 - "$tmp/DIV.IN" "$tmp/DIV.EXP" "$tmp/SHIFT.IN" "$tmp/SHIFT.EXP" <<'PY'
import random, sys
edges = [1, 2, 3, 7, 10, 1000000000, 2**31, 2**32 - 1, 2**32, 2**32 + 1, 2**48 + 5, 2**63, 2**64 - 1]
pairs = [(a, b) for a in edges + [0, 12345] for b in edges]
r = random.Random(20)
for bits in (16, 32, 33, 40, 53, 63, 64):
    pairs += [(r.getrandbits(64) >> r.randrange(64), r.getrandbits(bits) | 1) for _ in range(40)]
with open(sys.argv[1], "w") as f, open(sys.argv[2], "w") as g:
    for a, b in pairs:
        f.write(f"{a} {b}\n")
        g.write(f"{a // b:016x} {a % b:016x}\n")
# Every count of the 64-bit shifts, over both halves' edges.
with open(sys.argv[3], "w") as f, open(sys.argv[4], "w") as g:
    for a in (1, 0x8000000000000001, 0xFEDCBA9876543210, 2**64 - 1, r.getrandbits(64)):
        for n in range(64):
            f.write(f"{a} {n}\n")
            g.write(f"{a << n & (2**64 - 1):016x} {a >> n:016x}\n")
PY
salt=$(openssl rand -hex 16)
long=$(head -c 35 /dev/urandom | od -An -tx1 | tr -d " \n" | tr 0-9a-f A-P)  # 70 bytes: beyond one block
{
  for m in M0 M1 M2 M3 M4; do echo "SHA < $m.BIN > $m.OUT"; done
  for n in $lengths; do echo "SHA < R$n.BIN > R$n.OUT"; done
  echo "SHA D < DIV.IN > DIV.OUT"
  echo "SHA S < SHIFT.IN > SHIFT.OUT"
  echo "SHA P passwd 73616c74 1 > P1.OUT"
  echo "SHA P password 73616c74 4096 > P2.OUT"
  echo "SHA P WODFEN3 $salt 200 > P3.OUT"
  echo "SHA P $long $salt 3 > P4.OUT"
} | sed 's/$/\r/' > "$tmp/RUN.BAT"
"$src/tests/dos/dosbox-run.sh" "$tmp" RUN.BAT

for m in M0 M1 M2 M3 M4; do
  [ "$(tr -d '\r' < "$tmp/$m.OUT")" = "${known[$m]}" ] || fail "SHA-256 of $m: $(cat "$tmp/$m.OUT")"
done
for n in $lengths; do
  [ "$(tr -d '\r' < "$tmp/R$n.OUT")" = "$(sha256sum < "$tmp/R$n.BIN" | cut -c1-64)" ] || fail "SHA-256 of $n random bytes"
done
for what in DIV SHIFT; do
  diff <(tr -d '\r' < "$tmp/$what.OUT") "$tmp/$what.EXP" > /dev/null ||
    fail "64-bit $what: $(diff <(tr -d '\r' < "$tmp/$what.OUT") "$tmp/$what.EXP" | head -3)"
done
# RFC 7914's PBKDF2-HMAC-SHA256 vectors (the first 32 bytes), then openssl.
[ "$(tr -d '\r' < "$tmp/P1.OUT")" = 55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc ] || fail "PBKDF2, 1 round"
[ "$(tr -d '\r' < "$tmp/P2.OUT")" = c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a ] || fail "PBKDF2, 4096 rounds"
[ "$(tr -d '\r' < "$tmp/P3.OUT")" = "$(pbkdf2 WODFEN3 "$salt" 200)" ] || fail "PBKDF2 against openssl"
[ "$(tr -d '\r' < "$tmp/P4.OUT")" = "$(pbkdf2 "$long" "$salt" 3)" ] || fail "PBKDF2 with a key longer than a block"
finish

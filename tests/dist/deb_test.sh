#!/usr/bin/env bash
# The Debian package built as a Debian developer builds it, from a copy of
# the source tree in build-deb/ (dpkg-buildpackage writes beside the tree):
#   dpkg-buildpackage -us -uc (the source package and the binary one, as -b
#   gives it), then lintian with no error and no warning on both,
# and the package holds what it should: dynamically linked, hardened
# programs (every feature of hardening=+all that the C library lets a
# program show, see below), the system-wide setting as a conffile, man
# pages that name it,
# the version that the programs report, and the Finnish usage document.
#   deb_test.sh [source folder]
set -euo pipefail
src=$(realpath "${1:-$(dirname "$0")/../..}")
out=$src/build-deb
version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
tree=$out/katsaus-salpo-lasu-$version
rm -rf "$out"
mkdir -p "$tree"
# The files of the source tree, without what .gitignore names (build
# folders); outside a git checkout, everything but the build folders.
if git -C "$src" rev-parse --show-toplevel > /dev/null 2>&1; then
  git -C "$src" ls-files -z --cached --others --exclude-standard \
    | tar -C "$src" --null -T - -cf - | tar -C "$tree" -xf -
else
  tar -C "$src" --exclude=./build --exclude='./build-*' --exclude=./.git -cf - . | tar -C "$tree" -xf -
fi

fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$tree" && dpkg-buildpackage -us -uc) > "$out/build.log" 2>&1 \
  || { tail -40 "$out/build.log" >&2; fail "dpkg-buildpackage failed"; }
arch=$(dpkg --print-architecture)
deb=$out/katsaus-salpo-lasu_${version}_$arch.deb
[ -f "$deb" ] || fail "no $deb"

echo "lintian:"
lintian --fail-on error,warning --tag-display-limit 0 "$out/katsaus-salpo-lasu_${version}_$arch.changes" \
  || fail "lintian reports errors or warnings"

dpkg-deb -f "$deb" Section | grep -qx utils || fail "section is not utils"
dpkg-deb -f "$deb" Depends | grep -q 'libc6' || fail "Depends lacks the shared libraries"
dpkg-deb --ctrl-tarfile "$deb" | tar -xOf - ./conffiles | grep -qx /etc/salpo/salasana \
  || fail "/etc/salpo/salasana is not a conffile"

# What hardening-check may not ask of the programs, each with its reason.
# Fortification guards only calls whose buffers the compiler cannot prove
# safe; a program whose every such call is proven has none left to show,
# so the flag itself is looked for in the build instead.
unchecked=(--nofortify)
# Branch protection (-fcf-protection on amd64: IBT and shadow stacks;
# -mbranch-protection=standard on arm64: BTI and PAC) marks a program only
# when every object linked into it is marked, the C library's start files
# too. Debian's (12 and 13) are not, so the linker drops the mark that the
# compiler gave: while that holds, the flag is looked for in the build, and
# once the start files carry the mark the programs must show it. Debian
# 13's hardening-check asks for both architectures' kinds: the other
# architecture's is not asked for. An option that this release's
# hardening-check does not know names a check it does not make, and is
# left out.
checks=$(hardening-check --help 2>&1 || true)
unchecked_if_known() {
  case $checks in *"$1"*) unchecked+=("$1") ;; esac
}
start_files=$(${CXX:-g++} -print-file-name=Scrt1.o)
case $arch in
  amd64)
    branch_flag=-fcf-protection branch_mark='x86 feature: IBT, SHSTK' branch_check=--nocfprotection
    unchecked_if_known --nobranchprotection ;;
  arm64)
    branch_flag=-mbranch-protection=standard branch_mark='AArch64 feature: BTI, PAC'
    branch_check=--nobranchprotection
    unchecked_if_known --nocfprotection ;;
  *) branch_flag= ;;
esac
if [ -n "$branch_flag" ]; then
  grep -q -- " $branch_flag " "$out/build.log" || fail "the build did not protect its branches ($branch_flag)"
  case $(readelf -n "$start_files") in *"$branch_mark"*) ;; *) unchecked_if_known "$branch_check" ;; esac
fi
grep -qE -- '-D_FORTIFY_SOURCE=[23]' "$out/build.log" || fail "the build did not fortify its calls"

root=$out/root
dpkg-deb -x "$deb" "$root"
for program in katsaus salpo salpo-asetus lasu; do
  file "$root/usr/bin/$program" | grep -q 'dynamically linked' || fail "$program is not linked dynamically"
  hardening-check --quiet "${unchecked[@]}" "$root/usr/bin/$program" \
    || fail "$program lacks a hardening feature: $(hardening-check "${unchecked[@]}" "$root/usr/bin/$program" | grep -F ': no')"
done
zcat "$root/usr/share/man/man1/salpo.1.gz" | grep -q '^\.I /etc/salpo/salasana$' \
  || fail "salpo(1) does not name /etc/salpo/salasana"
[ "$("$root/usr/bin/salpo-asetus" --version | tr -d '\r')" = "salpo-asetus (SALPO) $version" ] \
  || fail "salpo-asetus --version disagrees with the package version $version"
grep -q "VERSION $version " "$src/CMakeLists.txt" || fail "the build's project version is not $version"

# The usage document: the Finnish usage of the source tree, as it stands.
doc=$(ls "$root"/usr/share/doc/katsaus-salpo-lasu/kaytto.txt* 2> /dev/null) \
  || fail "no usage document in /usr/share/doc/katsaus-salpo-lasu"
zcat -f "$doc" | cmp -s - "$src/doc/kaytto.txt" || fail "the usage document differs from doc/kaytto.txt"
echo "the package builds clean: $(basename "$deb")"

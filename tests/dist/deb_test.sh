#!/usr/bin/env bash
# The Debian package built as a Debian developer builds it, from a copy of
# the source tree in build-deb/ (dpkg-buildpackage writes beside the tree):
#   dpkg-buildpackage -us -uc (the source package and the binary one, as -b
#   gives it), then lintian with no error and no warning on both,
# and the package holds what it should: dynamically linked, hardened
# programs (all that bookworm's dpkg-buildflags give: not control-flow
# protection), the system-wide setting as a conffile, man pages that name it,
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

root=$out/root
dpkg-deb -x "$deb" "$root"
for program in katsaus salpo salpo-asetus lasu; do
  file "$root/usr/bin/$program" | grep -q 'dynamically linked' || fail "$program is not linked dynamically"
  # Fortification guards only calls whose buffers the compiler cannot prove
  # safe; a program whose every such call is proven has none left to show,
  # so the flag itself is looked for in the build instead.
  hardening-check --quiet --nocfprotection --nofortify "$root/usr/bin/$program" \
    || fail "$program lacks a hardening feature"
done
grep -q -- '-D_FORTIFY_SOURCE=2' "$out/build.log" || fail "the build did not fortify its calls"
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

# The opening that the DOS test scripts share, read by each as its first
# line, with the build folder as the script's first word:
#   . "$(dirname "$0")/common.sh"
# bin: the build folder; src: the source tree; tmp: a fresh folder, removed
# at the end unless KEEP is set (cleanup, which a script may extend); fail:
# notes a failure, and finish ends the script with "ok" or exit code 1;
# rc_batch: writes RC.BAT into tmp, for "call RC.BAT NAME LOW [HIGH]", which
# notes in C:\RC.TXT whether the exit code was LOW or more (below HIGH).
set -eu
bin=$(cd "$1" && pwd)
src=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
cleanup() { [ -n "${KEEP:-}" ] || rm -rf "$tmp"; }
trap cleanup EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }
finish() {
  [ "$failed" -eq 0 ] && echo ok
  exit "$failed"
}
rc_batch() {
  printf '@echo off\r\nif not errorlevel %%2 goto bad\r\nif "%%3"=="" goto ok\r\nif errorlevel %%3 goto bad\r\n:ok\r\necho %%1 ok>> C:\\RC.TXT\r\ngoto end\r\n:bad\r\necho %%1 bad>> C:\\RC.TXT\r\n:end\r\n' > "$tmp/RC.BAT"
}

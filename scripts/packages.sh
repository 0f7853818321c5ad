# The Debian packages each stage of build.sh and test.sh needs, one list a
# stage, and the functions that install them. A new stage adds its list
# here and starts with `stage_ready NAME` (or `need_packages` when it cannot
# be skipped).
packages_build="cmake g++ make libxcb1-dev libxcb-composite0-dev libxcb-randr0-dev
  libxkbcommon-dev libxkbcommon-x11-dev zlib1g-dev libwayland-dev wayland-protocols"
# The names hold on Debian 12 and 13 alike: the unversioned libclang-rt-dev
# brings the sanitizer runtime of the release's own clang. For the print
# spooler the scheduler and its client programs (the test starts a cupsd
# of its own), and for its driver queue the filters that lay a text out as
# a PDF page and poppler's pdftotext to read the page back; not cups, whose
# printer drivers and browsing daemon the tests do not use.
packages_test="cmake g++ make clang libclang-rt-dev googletest libgtest-dev libgmock-dev
  tmux screen strace less libvterm-dev libcrypt-dev cups-daemon cups-client cups-filters
  poppler-utils python3 locales
  build-essential debhelper devscripts lintian diffoscope-minimal file acl man-db
  libxcb1-dev libxcb-composite0-dev libxcb-randr0-dev libxkbcommon-dev libxkbcommon-x11-dev
  zlib1g-dev libwayland-dev wayland-protocols"
packages_dos="dosbox lld faketime openssl xvfb xdotool xxd zip diffoscope-minimal"
packages_windows="g++-mingw-w64-x86-64-posix wine64 python3 tmux zip diffoscope-minimal"
packages_console="qemu-system-x86 busybox-static socat"
# SALPO on a real X server (tests/lock/x11_test.sh), and the font it draws with.
packages_x11="xvfb openbox xcompmgr xterm xdotool python3-xlib x11-xkb-utils xkb-data
  x11-xserver-utils console-data tmux"
# SALPO on real Wayland compositors (tests/lock/wayland_test.sh, Debian 13 on:
# sway 1.7 of Debian 12 has no session lock) and beside swaylock
# (bench/wayland.sh).
packages_wayland="sway labwc weston xwayland foot wtype grim python3 util-linux
  console-data swaylock"

# missing_packages PKG...: the ones of them not installed, one a line.
missing_packages() {
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}

# need_packages PKG...: installs the Debian packages that are missing, with
# apt-get when run as root; otherwise says which are missing and stops. A
# package lock that another apt-get or dpkg holds is waited for, up to ten
# minutes, instead of failing at once; the tests that install their own
# packages, run side by side, take turns (apt-get update takes the lists'
# lock without waiting), and each looks again at what is missing once its
# turn comes.
need_packages() {
  local missing
  missing=$(missing_packages "$@" | tr '\n' ' ')
  missing=${missing% }
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
    mkdir -p /var/lock
    # shellcheck disable=SC2086
    (set -o pipefail
      flock -w 1200 9 || { echo "Another install held the package lock for 20 minutes" >&2; exit 1; }
      missing=$(missing_packages "$@" | tr '\n' ' ')
      missing=${missing% }
      [ -n "$missing" ] || exit 0
      echo "Installing: $missing" >&2
      apt-get -o DPkg::Lock::Timeout=600 update -qq >/dev/null
      # apt's own count and size of what it installs, the rest of its talk
      # left out; its failure fails the install.
      DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -q \
        --no-install-recommends $missing |
        awk '/newly installed|additional disk space/ { print "apt: " $0 > "/dev/stderr" }'
    ) 9>/var/lock/katsaus-packages.lock
  else
    echo "Missing Debian packages: $missing" >&2
    echo "Install them (as root: apt-get install $missing) and run this again." >&2
    exit 1
  fi
}

# stage_ready NAME [WHAT]: makes the packages of the stage NAME (the list
# packages_NAME) ready. Root installs the missing ones; for another user a
# stage with missing packages is skipped: it returns 1 and says which
# packages it needs, on standard error and in the file $skip_log when set.
stage_ready() {
  local list=packages_$1 what=${2:-the $1 stage} missing
  # shellcheck disable=SC2086
  missing=$(missing_packages ${!list} | tr '\n' ' ')
  missing=${missing% }
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    # shellcheck disable=SC2086
    need_packages $missing
    return 0
  fi
  local line="SKIP: $what: needs the Debian packages $missing (as root: apt-get install $missing)"
  echo "$line" >&2
  [ -z "${skip_log:-}" ] || echo "$line" >> "$skip_log"
  return 1
}

# test_packages NAME: for a test script, the packages of the list
# packages_NAME made ready: root installs the missing ones; for another
# user the test skips (exit 77), naming them.
test_packages() {
  local list=packages_$1 missing
  if [ "$(id -u)" -ne 0 ]; then
    # shellcheck disable=SC2086
    missing=$(missing_packages ${!list} | tr '\n' ' ')
    if [ -n "$missing" ]; then
      echo "SKIP: ${0##*/}: needs the Debian packages ${missing% } (apt-get install as root)"
      exit 77
    fi
  fi
  # shellcheck disable=SC2086
  need_packages ${!list}
}

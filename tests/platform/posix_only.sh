#!/usr/bin/env bash
# platform/posix/ is POSIX's, so that another POSIX system needs only its
# own folder beside platform/linux/. Three checks over the folder's files:
#   1. they include only POSIX's headers (and the display libraries');
#   2. each compiles with no more than POSIX.1-2008 and its XSI part
#      declared: _GNU_SOURCE taken away, the C library's POSIX feature
#      macros set, and the Linux names that glibc declares even so
#      (its own signals) poisoned;
#   3. the objects call no C library function that POSIX lacks.
#   posix_only.sh SOURCE_DIR BINARY_DIR CXX
set -euo pipefail
src=$1
bin=$2
cxx=$3
status=0

headers=" cstddef cstdint dirent.h errno.h fcntl.h grp.h limits.h poll.h pwd.h signal.h stdio.h
  stdlib.h string.h sys/mman.h sys/stat.h sys/statvfs.h sys/types.h sys/utsname.h termios.h
  time.h unistd.h "
# ioctl's TIOCGWINSZ, the terminal's size: every POSIX system has it, and
# POSIX.1-2024 names it tcgetwinsize.
headers+=" sys/ioctl.h "
headers=" $(echo $headers) "
for f in "$src"/platform/posix/*.{cpp,h}; do
  while read -r h; do
    case $h in
      xcb/* | xkbcommon/* | wayland-client.h | zlib.h) ;;
      *) [[ $headers == *" $h "* ]] || { echo "not a POSIX header: <$h> in $f"; status=1; } ;;
    esac
  done < <(sed -n 's/^#include <\(.*\)>.*/\1/p' "$f")
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/poison.h" <<'END'
#include <signal.h>
#pragma GCC poison SIGSTKFLT SIGPWR SIGIO SIGCLD SIGUNUSED
END
flags=(-std=c++20 -O2 -c -U_GNU_SOURCE -D_POSIX_C_SOURCE=200809L -D_XOPEN_SOURCE=700
  -D'SALPO_SETTING_DIR="/etc/salpo"' -include "$work/poison.h" -I "$src" -I "$bin/include")
for f in "$src"/platform/posix/*.cpp; do
  if ! "$cxx" "${flags[@]}" "$f" -o "$work/$(basename "$f" .cpp).o" 2>"$work/errors"; then
    grep -v 'poisoning existing macro' "$work/errors" | grep -v '^In file included\|^ *from ' || true
    echo "beyond POSIX: $f"
    status=1
  fi
done

# POSIX's functions that the folder calls (the C library's own names for
# errno, signal() and SIGRTMIN/SIGRTMAX among them). The project's own
# names are C++'s (mangled) or begin with a capital or k; the display
# libraries' with their prefixes.
posix=" __errno_location __libc_current_sigrtmax __libc_current_sigrtmin __sysv_signal _exit
  clock_gettime close closedir endpwent environ exit fchmodat fcntl fdopendir free fstat fstatat
  fsync ftruncate getcwd getenv getgrgid getpgid getpgrp getpid getppid getpwent getpwuid getsid
  getuid ioctl isatty kill localtime_r lseek lstat memchr memcmp memcpy memmove memset mkdirat mmap
  munmap open openat opendir poll raise read readdir readlinkat realpath renameat setpwent
  sigaction sigaltstack sigfillset snprintf stat statvfs strcmp strcpy strlen strncmp strnlen
  strrchr tcflush tcgetattr tcgetpgrp tcsetattr time uname unlinkat write "
posix=" $(echo $posix) "
if ls "$work"/*.o >/dev/null 2>&1; then
  while read -r name; do
    [[ $posix == *" $name "* ]] || { echo "not a POSIX function: $name"; status=1; }
  done < <(nm -u "$work"/*.o | awk 'NF == 2 { print $2 }' | sort -u |
    grep -v -E '^(_Z|[A-Z]|k[A-Z]|xcb_|xkb_|wl_|ext_session_lock_|gz|inflate|__stack_chk_fail$)')
fi
exit $status

#!/usr/bin/env bash
# Times a whole report with 10,000 and with 100,000 environment entries and
# checks that the cost grows in step with the entries: the larger must take
# at most 12 times the smaller (10 for the entries, 2 for noise and the
# fixed cost). Exits 1 when it takes more.
#
# Usage: bench/environment.sh [KATSAUS]
#   KATSAUS       the program to time; default build/katsaus of this tree
# Environment:
#   RUNS=7        timed runs of each size; the fastest of them counts
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build/katsaus}
runs=${RUNS:-7}
case $bin in /*) ;; *) bin=$PWD/$bin ;; esac
if [ ! -x "$bin" ]; then
  echo "No program at $bin: build it first with ./build.sh" >&2
  exit 1
fi
command -v cc >/dev/null || { echo "No C compiler (cc) for the timing loop" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# The timer builds the entries itself: a shell would take longer to hand
# 100,000 of them on than the report takes to write them.
cat >"$tmp/timer.c" <<'C'
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>

/* The fastest of the runs of path with n entries E1=x ..., in microseconds,
   standard output on /dev/null. */
static double fastest(const char *path, int n, int runs) {
  char **env = malloc(sizeof(char *) * (n + 1));
  for (int i = 0; i < n; i++) {
    env[i] = malloc(16);
    snprintf(env[i], 16, "E%d=x", i + 1);
  }
  env[n] = NULL;
  posix_spawn_file_actions_t to_null;
  posix_spawn_file_actions_init(&to_null);
  posix_spawn_file_actions_addopen(&to_null, 1, "/dev/null", O_WRONLY, 0);
  char *args[] = {(char *)path, NULL};
  double best = -1;
  for (int r = 0; r < runs; r++) {
    struct timespec a, b;
    pid_t pid;
    int status;
    clock_gettime(CLOCK_MONOTONIC, &a);
    if (posix_spawn(&pid, path, &to_null, NULL, args, env) != 0 || waitpid(pid, &status, 0) != pid ||
        !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      fprintf(stderr, "%s failed with %d entries\n", path, n);
      exit(2);
    }
    clock_gettime(CLOCK_MONOTONIC, &b);
    const double t = (b.tv_sec - a.tv_sec) * 1e6 + (b.tv_nsec - a.tv_nsec) / 1e3;
    if (best < 0 || t < best) best = t;
  }
  return best;
}

int main(int argc, char **argv) {
  const int runs = atoi(argv[2]);
  const double small = fastest(argv[1], 10000, runs), large = fastest(argv[1], 100000, runs);
  printf("%-30s %12s\n", "environment entries", "microseconds");
  printf("%-30s %12.0f\n%-30s %12.0f\n", "10 000", small, "100 000", large);
  printf("\n100 000 / 10 000 = %.1f (at most 12)\n", large / small);
  return large <= 12 * small ? 0 : 1;
}
C
cc -O2 -o "$tmp/timer" "$tmp/timer.c"
# 100,000 entries and their pointers need more than the usual 2 MB that a
# new program's arguments and environment may take (a quarter of the stack).
ulimit -s 65536 2>/dev/null || ulimit -s unlimited 2>/dev/null || true
echo "Program:  $bin"
echo "Machine:  $(uname -sr), $(nproc) CPUs; fastest of $runs runs, output to /dev/null"
"$tmp/timer" "$bin" "$runs"

#!/usr/bin/env bash
# Times `katsaus > /dev/null` as a whole process (start, report, exit)
# against `/bin/true` and `env > /dev/null` in the same run, and counts the
# system calls of one report.
#
# Usage: bench/katsaus.sh [KATSAUS]
#   KATSAUS       the program to time; default build/katsaus of this tree
# Environment:
#   RUNS=2000     timed runs of each command
#   TIMER=auto    hyperfine, c, or auto (hyperfine when it and python3 are
#                 installed, else the C loop)
#
# The three commands take turns so that machine noise hits them alike: the C
# loop rotates them run by run; hyperfine, which runs one command's runs in
# a row, is called in rounds of 50 runs with the order rotated each round.
# Each row gives the median and the quartiles of all runs of its command.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build/katsaus}
runs=${RUNS:-2000}
timer=${TIMER:-auto}

case $bin in /*) ;; *) bin=$PWD/$bin ;; esac
if [ ! -x "$bin" ]; then
  echo "No program at $bin: build it first with ./build.sh" >&2
  exit 1
fi
true_bin=/bin/true
env_bin=$(command -v env)

if [ "$timer" = auto ]; then
  if command -v hyperfine >/dev/null && command -v python3 >/dev/null; then timer=hyperfine; else timer=c; fi
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Prints one line per command: label, runs, median, first and third quartile
# (milliseconds), in the order katsaus, true, env.
time_with_c() {
  command -v cc >/dev/null || { echo "No C compiler (cc) for the timing loop" >&2; exit 1; }
  cat >"$tmp/timer.c" <<'EOF'
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;
static posix_spawn_file_actions_t to_null;

/* One whole process: fork and exec in one request (posix_spawn, which
   clones without copying the timer's memory), standard output on
   /dev/null, then wait for it. */
static double run(const char *path) {
  struct timespec a, b;
  int status;
  pid_t pid;
  char *args[] = {(char *)path, NULL};
  clock_gettime(CLOCK_MONOTONIC, &a);
  int err = posix_spawn(&pid, path, &to_null, NULL, args, environ);
  if (err != 0 || waitpid(pid, &status, 0) != pid) { fprintf(stderr, "cannot run %s\n", path); exit(1); }
  clock_gettime(CLOCK_MONOTONIC, &b);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "%s failed (status %d)\n", path, status);
    exit(1);
  }
  return (double)(b.tv_sec - a.tv_sec) * 1e3 + (double)(b.tv_nsec - a.tv_nsec) / 1e6;
}

static int cmp(const void *x, const void *y) {
  double a = *(const double *)x, b = *(const double *)y;
  return (a > b) - (a < b);
}

static double at(const double *v, int n, double q) { return v[(int)(q * (n - 1) + 0.5)]; }

int main(int argc, char **argv) {
  int runs = atoi(argv[1]);
  const char *label[3] = {argv[2], argv[4], argv[6]};
  const char *path[3] = {argv[3], argv[5], argv[7]};
  double *t[3];
  posix_spawn_file_actions_init(&to_null);
  posix_spawn_file_actions_addopen(&to_null, 1, "/dev/null", O_WRONLY, 0);
  for (int c = 0; c < 3; c++) t[c] = malloc(sizeof(double) * runs);
  for (int i = 0; i < runs / 10 + 10; i++) run(path[i % 3]);  /* warm-up */
  for (int i = 0; i < runs; i++)
    for (int k = 0; k < 3; k++) {
      int c = (i + k) % 3;
      t[c][i] = run(path[c]);
    }
  for (int c = 0; c < 3; c++) {
    qsort(t[c], runs, sizeof(double), cmp);
    printf("%s\t%d\t%.4f\t%.4f\t%.4f\n", label[c], runs, at(t[c], runs, 0.5),
           at(t[c], runs, 0.25), at(t[c], runs, 0.75));
  }
  return 0;
}
EOF
  cc -O2 -o "$tmp/timer" "$tmp/timer.c"
  "$tmp/timer" "$runs" katsaus "$bin" true "$true_bin" env "$env_bin"
}

time_with_hyperfine() {
  local per=$(( runs < 50 ? runs : 50 )) rounds r cmds
  rounds=$(( (runs + per - 1) / per ))
  for ((r = 0; r < rounds; r++)); do
    cmds=("$bin" "$true_bin" "$env_bin")
    cmds=("${cmds[@]:r%3}" "${cmds[@]:0:r%3}")
    hyperfine -N --style none --output=null --warmup 5 --runs "$per" \
      --export-json "$tmp/round$r.json" "${cmds[@]}" >/dev/null 2>"$tmp/hyperfine.err" || {
      cat "$tmp/hyperfine.err" >&2
      exit 1
    }
  done
  python3 - "$tmp" "$bin" "$true_bin" "$env_bin" <<'EOF'
import glob, json, statistics, sys
tmp, names = sys.argv[1], sys.argv[2:]
times = {n: [] for n in names}
for f in glob.glob(tmp + "/round*.json"):
    for r in json.load(open(f))["results"]:
        times[r["command"]] += r["times"]
for label, n in zip(("katsaus", "true", "env"), names):
    v = sorted(t * 1e3 for t in times[n])
    q = statistics.quantiles(v, n=4)
    print(f"{label}\t{len(v)}\t{q[1]:.4f}\t{q[0]:.4f}\t{q[2]:.4f}")
EOF
}

echo "Program:  $bin"
echo "Machine:  $(uname -sr), $(nproc) CPUs; environment of $(env | wc -l) entries"
echo "Timer:    $timer, $runs runs of each command, output to /dev/null"
echo

case $timer in
  hyperfine) time_with_hyperfine >"$tmp/table" ;;
  c) time_with_c >"$tmp/table" ;;
  *) echo "TIMER must be hyperfine, c or auto" >&2; exit 1 ;;
esac

awk -F'\t' '
  { label[NR] = $1; n[NR] = $2; med[NR] = $3; q1[NR] = $4; q3[NR] = $5; if ($1 == "true") base = $3 }
  END {
    printf "%-22s %6s %11s %19s %9s\n", "command", "runs", "median ms", "quartiles ms", "x true"
    for (i = 1; i <= NR; i++) {
      name = label[i] == "katsaus" ? "katsaus > /dev/null" : label[i] == "env" ? "env > /dev/null" : "/bin/true"
      printf "%-22s %6d %11.3f %9.3f..%-8.3f %9.2f\n", name, n[i], med[i], q1[i], q3[i], med[i] / base
    }
    printf "\nkatsaus/true = %.2f\n", med[1] / base
  }' "$tmp/table"

echo
echo "System calls of one run (strace -c -f $bin > /dev/null):"
strace -c -f -o "$tmp/strace" "$bin" >/dev/null
cat "$tmp/strace"
strace -c -f -o "$tmp/strace.true" "$true_bin"
echo "For comparison, /bin/true: $(awk '$NF == "total" { print $4 }' "$tmp/strace.true") calls"

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The demonstration as a whole process against bench/same_work_demo.c, a C program that does the
# same work, its heap included: system calls and write calls (strace -c) and instructions
# (callgrind), with standard output on a pipe, a regular file and /dev/null. Goals: the same
# writes (33 on a pipe or a file, 46 on a character device), no more system calls, and no more
# instructions. bench/minimal_demo.c, the output alone with no heap, is reported beside them as
# the floor. Exits 1 when a goal is missed, unless SMOKE=1 (then it only reports).
# Usage: bench/demo_process.sh DEMO SAME_WORK MINIMAL
set -euo pipefail
demo=$1
same=$2
minimal=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs "$@" with standard output on `target`.
run_on() {
  local target=$1
  shift
  case $target in
    pipe) "$@" </dev/null | cat >/dev/null ;;
    file) "$@" </dev/null >"$work/out.txt" ;;
    devnull) "$@" </dev/null >/dev/null ;;
  esac
}

# Total system calls and write calls of one run: "TOTAL WRITES".
syscalls() {
  run_on "$2" strace -f -c -o "$work/strace" "$1"
  awk '$NF == "write" { w = $4 } $NF == "total" { t = $4 } END { print t, w }' "$work/strace"
}

instructions() {
  run_on "$2" valgrind --tool=callgrind --callgrind-out-file="$work/cg" --log-file="$work/log" "$1"
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/log"
}

missed=0
printf '%-8s %-14s %10s %8s %14s\n' target program syscalls writes instructions
for target in pipe file devnull; do
  read -r demo_calls demo_writes < <(syscalls "$demo" "$target")
  read -r same_calls same_writes < <(syscalls "$same" "$target")
  read -r min_calls min_writes < <(syscalls "$minimal" "$target")
  demo_ins=$(instructions "$demo" "$target")
  same_ins=$(instructions "$same" "$target")
  min_ins=$(instructions "$minimal" "$target")
  printf '%-8s %-14s %10s %8s %14s\n' "$target" itembuf-demo "$demo_calls" "$demo_writes" "$demo_ins"
  printf '%-8s %-14s %10s %8s %14s\n' "$target" same-work "$same_calls" "$same_writes" "$same_ins"
  printf '%-8s %-14s %10s %8s %14s\n' "$target" minimal "$min_calls" "$min_writes" "$min_ins"
  awk -v t="$target" -v a="$demo_calls" -v b="$same_calls" -v c="$demo_ins" -v d="$same_ins" \
    -v w="$demo_writes" -v x="$same_writes" -v f="$min_ins" 'BEGIN {
      m = 0
      printf "ratio DemoSyscalls/%-7s same-work %8.3fx %6.2fx %s\n", t, a / b, 1, (a <= b ? "met" : "MISSED"); m = m || a > b
      printf "ratio DemoWrites/%-9s same-work %8.3fx %6.2fx %s\n", t, w / x, 1, (w == x ? "met" : "MISSED"); m = m || w != x
      printf "ratio DemoInstructions/%-3s same-work %8.3fx %6.2fx %s\n", t, c / d, 1, (c <= d ? "met" : "MISSED"); m = m || c > d
      printf "ratio DemoInstructions/%-3s minimal   %8.3fx %7s (the floor, reported)\n", t, c / f, "-"
      exit m
    }' || missed=1
done
if [ "$missed" = 1 ] && [ "${SMOKE:-0}" != 1 ]; then exit 1; fi
exit 0

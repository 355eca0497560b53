#!/usr/bin/env bash
# The demonstration as a whole process against bench/minimal_demo.c, which writes the same 164
# bytes with the same write calls and does nothing else: system calls (strace -c) and
# instructions (callgrind), with standard output on a pipe and on /dev/null.
# Usage: bench/demo_process.sh DEMO MINIMAL
set -euo pipefail
demo=$1
minimal=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Total system calls and write calls of one run: "TOTAL WRITES".
syscalls() {
  local program=$1 target=$2
  if [ "$target" = pipe ]; then
    strace -f -c -o "$work/strace" "$program" </dev/null | cat >/dev/null
  else
    strace -f -c -o "$work/strace" "$program" </dev/null >/dev/null
  fi
  awk '$NF == "write" { w = $4 } $NF == "total" { t = $4 } END { print t, w }' "$work/strace"
}

instructions() {
  local program=$1 target=$2
  if [ "$target" = pipe ]; then
    valgrind --tool=callgrind --callgrind-out-file="$work/cg" "$program" </dev/null 2>"$work/log" |
      cat >/dev/null
  else
    valgrind --tool=callgrind --callgrind-out-file="$work/cg" "$program" </dev/null \
      >/dev/null 2>"$work/log"
  fi
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/log"
}

printf '%-10s %-14s %10s %8s %14s\n' target program syscalls writes instructions
for target in pipe devnull; do
  read -r demo_calls demo_writes < <(syscalls "$demo" "$target")
  read -r min_calls min_writes < <(syscalls "$minimal" "$target")
  demo_ins=$(instructions "$demo" "$target")
  min_ins=$(instructions "$minimal" "$target")
  printf '%-10s %-14s %10s %8s %14s\n' "$target" itembuf-demo "$demo_calls" "$demo_writes" "$demo_ins"
  printf '%-10s %-14s %10s %8s %14s\n' "$target" minimal "$min_calls" "$min_writes" "$min_ins"
  awk -v t="$target" -v a="$demo_calls" -v b="$min_calls" -v c="$demo_ins" -v d="$min_ins" \
    -v w="$demo_writes" -v x="$min_writes" 'BEGIN {
      printf "ratio DemoSyscalls/%-10s minimal        %8.3fx %7s\n", t, a / b, "-"
      printf "ratio DemoWrites/%-11s minimal        %8.3fx %6.2fx %s\n", t, w / x, 1, (w == x ? "met" : "MISSED")
      printf "ratio DemoInstructions/%-5s minimal        %8.3fx %6.2fx %s\n", t, c / d, 1.5, (c / d <= 1.5 ? "met" : "MISSED")
    }'
done

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The figures of whole processes, each run as a user runs it.
#
# The demonstration against bench/same_work_demo.c, a C program that does the same work, its
# heap included: system calls and write calls (strace -c) and instructions (callgrind), with
# standard output on a pipe, a regular file and /dev/null. Goals: the same writes (33 on a pipe
# or a file, 46 on a character device), no more system calls, and no more instructions.
# bench/minimal_demo.c, the output alone with no heap, is reported beside them as the floor.
#
# The cost of including each public header: the compile time (-fsyntax-only, the best of 7) of
# a file that includes it, beside an empty file and a file that includes just the standard
# headers its declarations need (those it and the itembuf headers it includes name), with g++
# and clang++. Goal: the umbrella header at most 1.10 times its standard headers. The public
# headers are those installed (INSTALLED_INCLUDE_DIR) that are in the source tree.
#
# Exits 1 when a goal is missed, unless SMOKE=1 (then it only reports).
# Usage: bench/process.sh DEMO SAME_WORK MINIMAL SOURCE_DIR GENERATED_INCLUDE_DIR \
#          INSTALLED_INCLUDE_DIR
set -euo pipefail
demo=$1
same=$2
minimal=$3
source_dir=$4
generated=$5
installed=$6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
missed=0

echo "== the whole process: env -i, standard input /dev/null"
# Runs "$@" with standard output on `target`, standard input the null device, and an empty
# environment (env -i): the dynamic loader's work depends on both, so each program gets the same.
run_on() {
  local target=$1
  shift
  case $target in
    pipe) env -i "$@" </dev/null | cat >/dev/null ;;
    file) env -i "$@" </dev/null >"$work/out.txt" ;;
    devnull) env -i "$@" </dev/null >/dev/null ;;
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

echo "== the cost of including each public header"
runs=7
[ "${SMOKE:-0}" = 1 ] && runs=1

# The standard headers `header` and the itembuf headers it includes name, one a line.
std_headers() {
  local header=$1 seen=$2
  grep -q "^$header\$" "$seen" 2>/dev/null && return 0
  echo "$header" >>"$seen"
  local file="$source_dir/$header"
  [ -f "$file" ] || file="$generated/${header#itembuf/}"
  sed -n 's/^#include <\([a-z_]*\)>.*/\1/p' "$file"
  for inner in $(sed -n 's/^#include "\(itembuf\/[^"]*\)".*/\1/p' "$file"); do
    std_headers "$inner" "$seen"
  done
}

# The best of `runs` compile times of `file` with `compiler`, in milliseconds.
compile_ms() {
  local compiler=$1 file=$2 best=0
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s%N)
    "$compiler" -std=c++20 -fsyntax-only -I"$source_dir" -I"$generated/.." "$file"
    end=$(date +%s%N)
    local ms=$(((end - start) / 1000000))
    if [ "$best" = 0 ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

headers=$(cd "$installed" && find itembuf -name '*.h' | sort |
  while read -r header; do if [ -f "$source_dir/$header" ]; then echo "$header"; fi; done)
printf '%-10s %-32s %8s %8s %8s %8s\n' compiler header ms std_ms empty_ms ratio
for compiler in g++ clang++; do
  : >"$work/empty.cc"
  empty=$(compile_ms "$compiler" "$work/empty.cc")
  for header in $headers; do
    rm -f "$work/seen"
    echo "#include <$header>" >"$work/header.cc"
    # A header may include a standard header only where it exists (format.h's <format>).
    std_headers "$header" "$work/seen" | sort -u |
      sed 's/.*/#if __has_include(<&>)\n#include <&>\n#endif/' >"$work/std.cc"
    ms=$(compile_ms "$compiler" "$work/header.cc")
    std=$(compile_ms "$compiler" "$work/std.cc")
    ratio=$(awk -v a="$ms" -v b="$std" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
    verdict=""
    if [ "$header" = itembuf/itembuf.h ]; then
      if awk -v r="$ratio" 'BEGIN { exit !(r <= 1.10) }'; then verdict="met (<= 1.10)"; else
        verdict="MISSED (<= 1.10)"
        missed=1
      fi
    fi
    printf '%-10s %-32s %8s %8s %8s %8s %s\n' "$compiler" "$header" "$ms" "$std" "$empty" \
      "$ratio" "$verdict"
  done
done
if [ "$missed" = 1 ] && [ "${SMOKE:-0}" != 1 ]; then exit 1; fi
exit 0

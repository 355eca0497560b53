#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The cost of including each public header: the compile time (-fsyntax-only, the best of 7)
# of a file that includes it, beside an empty file and a file that includes just the standard
# headers its declarations need (those it and the itembuf headers it includes name). With g++
# and clang++. Goal: the umbrella header at most 1.10 times its standard headers. Exits 1 when
# missed, unless SMOKE=1 (then it only reports).
# The public headers are those installed (INSTALLED_INCLUDE_DIR) that are in the source tree.
# Usage: bench/compile_time.sh SOURCE_DIR GENERATED_INCLUDE_DIR INSTALLED_INCLUDE_DIR
set -euo pipefail
source_dir=$1
generated=$2
installed=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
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
missed=0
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

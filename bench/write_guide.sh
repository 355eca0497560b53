#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes the figures of one scripts/bench run into a guide: each block between a line
# "<!-- figures: NAME -->" and the next "<!-- end of figures -->" becomes the text of
# FIGURES/NAME.txt, as the runner printed it, with the run's date, commit and machine above it.
# Usage: bench/write_guide.sh GUIDE FIGURES
set -euo pipefail
guide=$1
figures=$2
commit=$(git rev-parse --short HEAD 2>/dev/null || echo "no commit")
[ -n "$(git status --porcelain -- itembuf bench demo 2>/dev/null)" ] && commit="$commit, changed"
compiler=$(c++ --version | head -1)
about="$(date -u +%Y-%m-%d), commit $commit, $(nproc) cores, $compiler"
awk -v figures="$figures" -v about="$about" '
  /^<!-- figures: [a-z-]+ -->$/ {
    print
    name = $3
    file = figures "/" name ".txt"
    print "Written by `scripts/bench` (" about "):"
    print ""
    print "```text"
    while ((getline line < file) > 0) print line
    close(file)
    print "```"
    skipping = 1
    next
  }
  /^<!-- end of figures -->$/ { skipping = 0 }
  !skipping { print }
' "$guide" >"$guide.new"
mv "$guide.new" "$guide"

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Instruction counts (callgrind) of the buffer's operations against std::forward_list and an
# out-of-line C list doing the same work, per cycle, item or step, and their ratios against the
# goals: every operation at or below std::forward_list, ItemAt at most 3 instructions a step
# (its call's own few instructions spread over the 999 steps); Print of 1000 numbers to
# /dev/null at most 100 instructions an item, beside the same write(2) calls (reported); the
# text sinks (ToString, a stream, fmt's formatter, a TStringOut) at most the same text built by
# hand with std::to_chars and appends (and written to the stream, or formatted), for 10^3, 10^5
# and 10^6 numbers and for a buffer nested 10^4 deep, an item being a number or a level. The goals are the installed
# view's; the in-tree view, where link-time optimisation reshapes the loops, is reported only.
# Usage: bench/instructions.sh VIEW ITEMBUF_INSTRUCTIONS   (exits 1 when a goal is missed)
set -euo pipefail
view=$1
program=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$work/cg.%p" \
  "$program" >"$work/units" 2>"$work/log"
for dump in "$work"/cg.*; do
  name=$(sed -n 's/^desc: Trigger: Client Request: //p' "$dump")
  [ -n "$name" ] && echo "$name $(sed -n 's/^summary: //p' "$dump")"
done >"$work/counts"
awk -v view="$view" '
  FNR == NR { units[$1] = $2; next }
  { count[$1] = $2 }
  END {
    missed = 0
    printf "%-10s %-10s %12s %12s %12s %10s %8s\n", view, "operation", "itembuf", "forward_list", "c_list", "ratio", "goal"
    n = split("PutGet PushPop PutGetEmpty PushPopEmpty Reverse Clone RemoveAll Clear ItemAt", ops, " ")
    for (i = 1; i <= n; ++i) {
      op = ops[i]
      ours = count[op "/itembuf"] / units[op "/itembuf"]
      list = count[op "/forward_list"] / units[op "/forward_list"]
      c = count[op "/c_list"] / units[op "/c_list"]
      ratio = ours / list
      if (op == "ItemAt") { ok = ours <= 3.05; goal = "<= 3/step" } else { ok = ratio <= 1.0; goal = "<= 1.00x" }
      verdict = ok ? "met" : "MISSED"
      if (view != "installed") verdict = "(reported)"
      else if (!ok) missed = 1
      printf "%-10s %-10s %12.1f %12.1f %12.1f %9.3fx %9s %s\n", view, op, ours, list, c, ratio, goal, verdict
    }
    printf "%-10s %-10s %12s %12s\n", view, "print", "itembuf", "write(2)"
    ours = count["Print/itembuf"] / units["Print/itembuf"]
    calls = count["Print/write"] / units["Print/write"]
    ok = ours <= 100
    verdict = ok ? "met" : "MISSED"
    if (view != "installed") verdict = "(reported)"
    else if (!ok) missed = 1
    printf "%-10s %-10s %12.1f %12.1f %9s %s\n", view, "Print/item", ours, calls, "<= 100", verdict
    printf "%-10s %-10s %12s %12s %10s %8s\n", view, "sink", "itembuf", "by hand", "ratio", "goal"
    n = split("ToString Stream Format StringOut", sinks, " ")
    m = split("1000 100000 1000000 nested10000", shapes, " ")
    for (i = 1; i <= n; ++i) {
      for (j = 1; j <= m; ++j) {
        sink = sinks[i] "/itembuf/" shapes[j]
        hand = sinks[i] "/to_chars/" shapes[j]
        ours = count[sink] / units[sink]
        theirs = count[hand] / units[hand]
        ratio = ours / theirs
        ok = ratio <= 1.0
        verdict = ok ? "met" : "MISSED"
        if (view != "installed") verdict = "(reported)"
        else if (!ok) missed = 1
        printf "%-10s %-22s %12.1f %12.1f %9.3fx %9s %s\n", view, sinks[i] "/" shapes[j], ours, theirs, ratio, "<= 1.00x", verdict
      }
    }
    exit missed
  }' "$work/units" "$work/counts"

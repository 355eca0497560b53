#!/bin/sh
# SPDX-License-Identifier: MIT
# The demonstration program for Windows, run as a user runs it, under wine, from this side:
#   windows_process_test.sh CASE RUN DEMO FAULTY SPAWN ADDR2LINE
# RUN starts a Windows program (the build's wine-run); DEMO and FAULTY are itembuf-demo.exe and
# itembuf-demo-faulty.exe, SPAWN the helper that gives a program handles a POSIX parent cannot,
# ADDR2LINE the cross binutils' addr2line. Exits 0 when CASE holds, 1 with a message otherwise.
set -u
case_name=$1 run=$2 demo=$3 faulty=$4 spawn=$5 addr2line=$6
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAILED ($case_name): $*" >&2
  exit 1
}

# The 164 bytes of the transcript.
printf '(\r\n A B C 10 20 30) BufCount= 6\r\n\r\n A 10\r\n(\r\n 30 20 10 C B A) BufCount= 6\r\n\r\n(\r\n A B C 10 20 30) BufCount= 6\r\n\r\n(\r\n 10 20 30 A B C) BufCount= 6\r\n\r\n 10 20 30 A B C\r\n' >"$work/transcript"

# expect_status STATUS WANTED
expect_status() {
  [ "$1" -eq "$2" ] || fail "exit status $1, expected $2; standard error: $(cat "$work/err" 2>/dev/null)"
}

# expect_report KIND MESSAGE: standard error is exactly that report; prints its address.
expect_report() {
  address=$(sed -n 's/^Exception .* at \([0-9A-F]\{8\}\)\.\r$/\1/p' "$work/err")
  [ -n "$address" ] || fail "no report on standard error: $(cat "$work/err")"
  printf 'Exception %s in module itembuf-demo.exe at %s.\r\n%s.\r\n\r\n' "$1" "$address" "$2" \
    >"$work/want"
  cmp -s "$work/err" "$work/want" || fail "the report is $(od -c "$work/err")"
  echo "$address"
}

# expect_statement ADDRESS FUNCTION: the address resolves to a statement of FUNCTION.
expect_statement() {
  frames=$("$addr2line" -f -i -C -e "$demo" "0x$1")
  case $frames in
    *"$2"*) ;;
    *) fail "0x$1 resolves to: $frames; expected $2" ;;
  esac
  case $frames in
    *.cc:[0-9]*) ;;
    *) fail "0x$1 resolves to no source line: $frames" ;;
  esac
}

# expect_out FILE COUNT: FILE holds the first COUNT bytes of the transcript.
expect_out() {
  head -c "$2" "$work/transcript" >"$work/prefix"
  cmp -s "$1" "$work/prefix" || fail "standard output is $(od -c "$1" | head -20)"
}

# wait_for_size FILE SIZE: waits up to 20 s for FILE to hold SIZE bytes.
wait_for_size() {
  for _ in $(seq 200); do
    [ "$(stat -c %s "$1" 2>/dev/null || echo 0)" -ge "$2" ] && return 0
    sleep 0.1
  done
  return 1
}

case $case_name in
  transcript_on_a_file)
    "$run" "$demo" </dev/null >"$work/out" 2>"$work/err"
    expect_status $? 0
    expect_out "$work/out" 164
    [ -s "$work/err" ] && fail "standard error: $(cat "$work/err")"
    ;;
  transcript_on_a_pipe)
    { "$run" "$demo" </dev/null 2>"$work/err"; echo $? >"$work/status"; } | cat >"$work/out"
    expect_status "$(cat "$work/status")" 0
    expect_out "$work/out" 164
    [ -s "$work/err" ] && fail "standard error: $(cat "$work/err")"
    ;;
  null_device)
    "$run" "$demo" </dev/null >/dev/null 2>"$work/err"
    expect_status $? 0
    [ -s "$work/err" ] && fail "standard error: $(cat "$work/err")"
    ;;
  last_line_break_waits_for_the_end)
    # On a file and on a pipe the line break that ends line 14 stays in the channel's buffer
    # until the process ends, after the line it waits for.
    mkfifo "$work/in"
    for target in file pipe; do
      rm -f "$work/out"
      if [ $target = file ]; then
        "$run" "$demo" <"$work/in" >"$work/out" 2>"$work/err" &
      else
        { "$run" "$demo" <"$work/in" 2>"$work/err"; } | cat >"$work/out" &
      fi
      exec 3>"$work/in"
      wait_for_size "$work/out" 162 || fail "on a $target, the first 162 bytes never arrived"
      sleep 0.5
      [ "$(stat -c %s "$work/out")" -eq 162 ] || fail "on a $target, more than 162 bytes before the line"
      printf 'x\r\n' >&3
      exec 3>&-
      wait
      expect_out "$work/out" 164
    done
    ;;
  no_standard_output)
    # No handle, and an invalid one: the first write, the "(" of the first print, fails.
    for how in none invalid; do
      "$run" "$spawn" inherit $how "$demo" </dev/null 2>"$work/err"
      expect_status $? 1
      address=$(expect_report EInOutError "I/O error 105") || exit 1
      expect_statement "$address" "TBuffer::PrintOpening"
    done
    ;;
  no_standard_input)
    "$run" "$spawn" none inherit "$demo" >"$work/out" 2>"$work/err"
    expect_status $? 1
    expect_out "$work/out" 164
    address=$(expect_report EInOutError "I/O error 104") || exit 1
    expect_statement "$address" "WaitForLine"
    ;;
  full_output)
    # The null device of the build machine that is always full is a character device: the
    # first line end flushes and fails with ERROR_DISK_FULL.
    "$run" "$demo" </dev/null >/dev/full 2>"$work/err"
    expect_status $? 1
    address=$(expect_report EInOutError "I/O error 112") || exit 1
    expect_statement "$address" "TBuffer::PrintOpening"
    ;;
  pipe_without_reader)
    # The first write-out on a pipe is the first item's flush. Windows gives ERROR_NO_DATA
    # (232), wine ERROR_PIPE_NOT_CONNECTED (233).
    { sleep 1; "$run" "$demo" </dev/null 2>"$work/err"; echo $? >"$work/status"; } | true
    expect_status "$(cat "$work/status")" 1
    address=$(expect_report EInOutError "I/O error 233" 2>/dev/null) ||
      address=$(expect_report EInOutError "I/O error 232") || exit 1
    expect_statement "$address" "TItemChar::Print"
    ;;
  unreadable_input)
    # Standard input open only for writing: the read after the whole transcript fails. Windows
    # gives ERROR_ACCESS_DENIED (5), wine ERROR_INVALID_HANDLE (6).
    : >"$work/input"
    "$run" "$demo" 0>"$work/input" >"$work/out" 2>"$work/err"
    expect_status $? 1
    expect_out "$work/out" 164
    address=$(expect_report EInOutError "I/O error 6" 2>/dev/null) ||
      address=$(expect_report EInOutError "File access denied") || exit 1
    expect_statement "$address" "WaitForLine"
    ;;
  every_failed_allocation)
    # Each allocation of the script made to fail in turn: each is an out-of-memory report
    # after the transcript so far, until a run needs no more allocations than succeeded.
    k=1
    while :; do
      ITEMBUF_FAIL_ALLOCATION=$k "$run" "$faulty" </dev/null >"$work/out" 2>"$work/err"
      status=$?
      [ $status -eq 0 ] && break
      expect_status $status 1
      sed -i 's/itembuf-demo-faulty.exe/itembuf-demo.exe/' "$work/err"
      expect_report EOutOfMemory "Out of memory" >/dev/null || exit 1
      cmp -s "$work/out" "$work/transcript" 2>/dev/null ||
        expect_out "$work/out" "$(stat -c %s "$work/out")"
      k=$((k + 1))
      [ $k -le 100 ] || fail "more than 100 allocations"
    done
    [ $k -gt 1 ] || fail "the first allocation did not fail"
    expect_out "$work/out" 164
    ;;
  *)
    fail "no such case"
    ;;
esac
exit 0

#!/bin/sh
# A Windows program run under Wine by a POSIX parent (this shell) with its
# standard output redirected to a file writes there the very bytes it writes
# where cmd redirected it, with status 0 and nothing on the standard error
# stream. Wine gives the file that this shell opened no Windows name, which
# the console must not take for a closed stream.
#
# Usage: posix_redirect_test.sh WINE PROGRAM [ARGUMENT...]
set -u
wine=$1
program=$2
shift 2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

fail() {
  echo "posix_redirect_test: $*" >&2
  exit 1
}

"$wine" "$program" "$@" </dev/null >"$dir/posix.out" 2>"$dir/posix.err" ||
  fail "redirected by the shell, $program $* ended with status $?"
[ -s "$dir/posix.err" ] && fail "redirected by the shell, $program $* wrote on the error stream: $(cat "$dir/posix.err")"
[ -s "$dir/posix.out" ] || fail "redirected by the shell, $program $* wrote nothing"

# The same command line redirected by cmd, which opens the file itself; a
# batch file keeps the quotes of the program's path as they are.
windows_program=$("$wine" winepath -w "$program" </dev/null 2>/dev/null | tr -d '\r')
printf '@"%s" %s > cmd.out\r\n' "$windows_program" "$*" >"$dir/run.cmd"
(cd "$dir" && "$wine" cmd /c run.cmd </dev/null >/dev/null 2>&1) ||
  fail "redirected by cmd, $program $* failed"
cmp "$dir/cmd.out" "$dir/posix.out" ||
  fail "the shell's file differs from cmd's: $(od -c "$dir/posix.out" | head -n 4)"

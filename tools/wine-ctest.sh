#!/bin/sh
# Runs ctest for a Windows build under Wine: tools/wine-ctest.sh BUILD_DIR
# [ctest arguments]. Wine keeps a private prefix in BUILD_DIR/wine. Its
# server is started once, beforehand, with its streams on /dev/null: a server
# started by the first test would hold ctest's output pipe open and ctest
# would wait for it forever. The server is stopped again at the end, and the
# exit status is ctest's.
set -u
build_dir=$1
shift
WINEPREFIX=$(cd "$build_dir" && pwd)/wine
WINEDEBUG=-all
export WINEPREFIX WINEDEBUG
mkdir -p "$WINEPREFIX"

# A server left by an interrupted run of this build would not be ours to
# configure; the prefix is private to the build folder.
wineserver --kill </dev/null >/dev/null 2>&1
wineserver --persistent </dev/null >/dev/null 2>&1 || {
  echo "wine-ctest: cannot start wineserver" >&2
  exit 1
}
trap 'wineserver --kill </dev/null >/dev/null 2>&1' EXIT
trap 'exit 130' INT TERM
# The first program of a session starts Wine's own background programs,
# which would inherit that program's streams, hold ctest's pipe open just the
# same and stay for the whole session. Start them here, on /dev/null (this
# also makes the prefix the first time).
wineboot </dev/null >/dev/null 2>&1
# Wine itself now and then fails to start a program (seen once in about ten
# runs: a test that ends at once with no output); a test that fails again on
# its second and third try is a real failure. Every test that passed only on
# a later try is named at the end, so that a flaky test shows.
log=$(mktemp)
trap 'rm -f "$log" "$log.status"; wineserver --kill </dev/null >/dev/null 2>&1' EXIT
{
  ctest --repeat until-pass:3 "$@"
  echo $? >"$log.status"
} 2>&1 | tee "$log"
status=$(cat "$log.status")
grep -E 'Test +#[0-9]+: [^ ]+ .*[*]{3}' "$log" | sed -E 's/.*Test +#[0-9]+: ([^ ]+) .*/\1/' |
  sort -u | while read -r name; do
    grep -qE "^[[:space:]]*[0-9]+ - $name " "$log" ||
      echo "wine-ctest: $name passed only on a later try"
  done
exit "$status"

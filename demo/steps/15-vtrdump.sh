#!/bin/sh
# vtrdump on the database that fixbuild just wrote from the sample list:
# the listing, then the check.
set -eu
work=$SANDBOX/fixbuild
vtrdump=$BUILD_DIR/vtrdump/vtrdump
if [ ! -f "$work/MINE.VTR" ]; then
  echo "== vtrdump: no MINE.VTR to show"
  exit 0
fi
cd "$work"
echo "== vtrdump (MINE.VTR of $work): name, kind, record offset, the five words"
"$vtrdump" | sed 's/^/    /'
status=0
"$vtrdump" --check MINE.VTR || status=$?
echo "== vtrdump --check MINE.VTR: exit status $status (0: well-formed)"

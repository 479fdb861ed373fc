#!/bin/sh
# The complete installation: the sample disk into a drive C: inside the demo
# sandbox, saying yes to both simulators. The sample Flight Simulator folder
# is version 3 and still has the older locator registered, so its line and
# its files go, area10.fld (not one of them) stays, and the new driver line
# ends the file. Shows both configuration files before and after.
set -eu
root="$SANDBOX/complete"
disk="$root/disk1"
drive_c="$root/c"
. "$DEMO_DIR/lay_out_disk.sh"
lay_out_disk "$disk"
mkdir -p "$drive_c"
cp -R "$DEMO_DIR/sample/zam" "$DEMO_DIR/sample/fs" "$drive_c/"

# Prints a DOS text file with its line ends shown.
show() {
  printf -- '--- c:\\%s:\n' "$(printf '%s' "$1" | tr / '\\\\')"
  sed 's/\r$/<CR><LF>/; s/^/  /' "$drive_c/$1"
}

# Lists a folder of drive C:.
list() {
  printf -- '--- c:\\%s holds: ' "$1"
  (cd "$drive_c/$1" && LC_ALL=C ls | tr '\n' ' ')
  echo
}

echo "=== complete installation: both simulators, into C: = $drive_c"
echo "Before:"
show zam/config.zam
show fs/config.fs3
list fs

answers='\ny\nc:\\zam\ny\nc:\\fs\n'
echo
printf '%s\n' '=== install, answering: (default) y c:\zam y c:\fs'
cd "$disk"
status=0
printf "$answers" | DOSDRIVES="c=$drive_c" "$BUILD_DIR/installer/install" || status=$?
echo
echo "=== install ended with status $status"
echo "After:"
show zam/config.zam
show fs/config.fs3
list fs
printf -- '--- c:\\fs\\vtr.pth: %s\n' "$(cat "$drive_c/fs/VTR.PTH")"
list VTR
[ "$status" = 0 ]

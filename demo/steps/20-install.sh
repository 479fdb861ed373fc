#!/bin/sh
# The installer, run from the sample install disk into a drive C: inside the
# demo sandbox: interactively when both the standard input and the standard
# output are a terminal, otherwise with the default answers (`make demo |
# tail` would show no question and wait for an answer nobody sees). Then
# shows what was installed.
set -eu
root="$SANDBOX/install"
disk="$root/disk1"
drive_c="$root/c"
. "$DEMO_DIR/lay_out_disk.sh"
lay_out_disk "$disk"
mkdir -p "$drive_c"

# Two sample simulators for the hookups to find.
mkdir -p "$drive_c/zam" "$drive_c/fs"
printf 'sound=on\r\njoystick=1\r\n' >"$drive_c/zam/config.zam"
printf 'FS3 stand-in\r\n' >"$drive_c/fs/fs3.exe"
printf 'scenery=default\r\nlocator.drv\r\n' >"$drive_c/fs/config.fs3"
printf 'old driver\r\n' >"$drive_c/fs/locator.drv"

echo "=== install: from the sample disk into C: = $drive_c"
cd "$disk"
export DOSDRIVES="c=$drive_c"
status=0
if [ -t 0 ] && [ -t 1 ]; then
  printf '%s\n' '(Answer the questions; sample simulators are in c:\zam and c:\fs.)'
  "$BUILD_DIR/installer/install" || status=$?
else
  echo "(Not run on a terminal: every question gets the default answer.)"
  printf '\n\n\n' | "$BUILD_DIR/installer/install" || status=$?
fi
echo
echo "=== install ended with status $status; drive C: now holds:"
cd "$drive_c"
find . -type f | LC_ALL=C sort | while read -r file; do
  printf '  c:%s  (%s bytes)\n' "$(printf '%s' "${file#.}" | tr / '\\\\')" "$(wc -c <"$file")"
done
for config in zam/config.zam fs/config.fs3 fs/config.fs4; do
  [ -f "$config" ] || continue
  printf -- '--- c:\\%s:\n' "$(printf '%s' "$config" | tr / '\\\\')"
  tr -d '\r' <"$config" | sed 's/^/  /'
done

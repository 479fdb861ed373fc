#!/bin/sh
# Checks what `make package` built: tools/check-packages.sh [PACKAGE_DIR]
# (build/packages by default). lintian on the Debian package, which must show
# no error; then the packaged programs, run from a copy unpacked with
# dpkg-deb -x, on the bundled samples; then the zip's list of files, its text
# files' CR LF line ends and, under Wine, its programs. Any failure fails.
set -eu
cd "$(dirname "$0")/.."
packages=${1:-build/packages}
sh tools/ensure-packages.sh lintian dpkg python3

fail() {
  printf 'check-packages: %s\n' "$*" >&2
  exit 1
}

# The one file that matches $1, the packages of one version.
only() {
  [ "$#" = 1 ] && [ -f "$1" ] || fail "expected one package, found: $*"
  printf '%s\n' "$1"
}

deb=$(only "$packages"/vantrel_*.deb)
zip=$(only "$packages"/vantrel-*-windows-*.zip)
version=$(dpkg-deb -f "$deb" Version)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Says what was expected and what came when the two differ.
expect() {
  [ "$2" = "$3" ] || fail "$1: expected [$2], got [$3]"
}

echo "=== lintian $deb"
lintian_status=0
lintian --fail-on error --display-info "$deb" >"$work/lintian.out" 2>&1 || lintian_status=$?
# Root is what CI runs as; lintian's remark about it is no finding.
grep -v '^running with root privileges' "$work/lintian.out" || true
expect "lintian's status" 0 "$lintian_status"

echo "=== the packaged programs, from dpkg-deb -x"
root=$work/deb
dpkg-deb -x "$deb" "$root"
bin=$root/usr/bin
for program in fixbuild vtrdump vantrel-install; do
  expect "$program --version" "$program (Vantrel) $version" "$("$bin/$program" --version)"
done
expect "vantrel-install --help" "Usage: vantrel-install [--help | --version]" \
  "$("$bin/vantrel-install" --help | head -n 1)"
expect "the installer's link" "../lib/vantrel/install" "$(readlink "$bin/vantrel-install")"
for page in fixbuild vtrdump vantrel-install; do
  [ -s "$root/usr/share/man/man1/$page.1.gz" ] || fail "no manual page $page.1.gz"
done

# fixbuild on the sample list, vtrdump on what it wrote.
mkdir -p "$work/list"
cp demo/sample/MINE.IN "$work/list/"
(cd "$work/list" && "$bin/fixbuild" >/dev/null) || fail "fixbuild on the sample failed"
(cd "$work/list" && "$bin/vtrdump" --check) || fail "vtrdump --check on the sample's MINE.VTR failed"
fixes=$(grep -c '^U' demo/sample/MINE.IN)
expect "vtrdump's count" "$fixes fixes" "$(cd "$work/list" && "$bin/vtrdump" | grep ' fixes$')"

# A whole installation from the sample disk, with the packaged fixbuild on it.
mkdir -p "$work/disk" "$work/c"
cp demo/disk/* "$work/disk/"
cp "$bin/fixbuild" "$work/disk/fixbuild.exe"
cp -R demo/sample/zam demo/sample/fs "$work/c/"
status=0
(cd "$work/disk" && printf '\ny\nc:\\zam\ny\nc:\\fs\n' |
  DOSDRIVES="c=$work/c" "$bin/vantrel-install" >"$work/install.out") || status=$?
expect "vantrel-install's status" 0 "$status"
expect "files in c:\\vtr" 19 "$(ls "$work/c/VTR" | wc -l | tr -d ' ')"
expect "c:\\fs\\vtr.pth" 'c:\vtr' "$(cat "$work/c/fs/VTR.PTH")"

echo "=== $zip"
top=$(basename "$zip" .zip)
python3 -m zipfile -e "$zip" "$work/zip"
expect "the zip's files" \
  "README.txt doc/dos_conventions.md doc/fix_database.md doc/mine_in.md fixbuild.exe fixbuild.txt install.exe install.txt vtrdump.exe vtrdump.txt" \
  "$(cd "$work/zip/$top" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')"
for text in "$work/zip/$top"/*.txt "$work/zip/$top"/doc/*; do
  python3 -c 'import sys; d = open(sys.argv[1], "rb").read()
sys.exit(d.count(b"\n") == 0 or d.count(b"\n") != d.count(b"\r\n"))' "$text" ||
    fail "$(basename "$text") does not end its lines with CR LF"
done
if command -v wine >/dev/null 2>&1; then
  # A private prefix, and a server started beforehand on /dev/null, as
  # tools/wine-ctest.sh does, so that no Wine process holds our output.
  WINEPREFIX=$work/wine WINEDEBUG=-all
  export WINEPREFIX WINEDEBUG
  mkdir -p "$WINEPREFIX"
  wineserver --persistent </dev/null >/dev/null 2>&1
  wineboot </dev/null >/dev/null 2>&1 || true
  for program in fixbuild vtrdump install; do
    out=$(wine "$work/zip/$top/$program.exe" --version </dev/null 2>/dev/null)
    expect "$program.exe --version" "$(printf '%s (Vantrel) %s\r' "$program" "$version")" "$out"
  done
  wineserver --kill </dev/null >/dev/null 2>&1 || true
else
  echo "(no Wine here: the zip's programs are not run)"
fi
echo "=== the packages are sound"

#!/bin/sh
# Checks what `make package` built: tools/check-packages.sh [PACKAGE_DIR]
# (build/packages by default). lintian on the Debian package, which must show
# no error and no warning; then what a user gets from it, unpacked with
# dpkg-deb -x: the licence in the copyright file, the user's README, the
# sample MINE.IN, the manual pages' examples, the bash completions, and the
# programs run on the samples; then the zip's list of files, the same
# licence, README and sample in it, its manuals' cmd examples, its text
# files' CR LF line ends and, under Wine, its programs by their Windows
# names. Any failure fails.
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

# Fails unless the text $2 holds each of the lines that follow, and none
# of those of $3 (lines too); $1 names the text.
holds() {
  printf '%s\n' "$4" | while IFS= read -r line; do
    case $2 in *"$line"*) ;; *) fail "$1 lacks [$line]" ;; esac
  done
  printf '%s\n' "$3" | while IFS= read -r line; do
    case $2 in *"$line"*) fail "$1 holds [$line]" ;; esac
  done
}

# The dry run on the package's sample install disk $1 that its README has a
# player try first, with the installer $2 (and Wine before it for the zip's)
# and drive C: on the host folder $3 (named as the installer's host names
# it, $4): it ends with status 0, would copy the disk's files, and leaves
# the disk and the drive as they were.
sample_disk_dry_run() {
  [ -d "$1" ] || fail "no sample install disk ${1#"$work"/}"
  mkdir -p "$3"
  tree_of() { (cd "$1" && find . -exec ls -ld --time-style=+%s {} + | LC_ALL=C sort && cat ./* | cksum); }
  disk_before=$(tree_of "$1")
  status=0
  out=$(cd "$1" && printf '\nn\nn\n' | DOSDRIVES="c=$4" $2 --dry-run 2>&1) || status=$?
  expect "the sample disk's dry run's status" 0 "$status"
  expect "the sample disk's dry run's copies" 15 "$(printf '%s\n' "$out" | tr -d '\r' | grep -c '^Would copy ')"
  expect "the sample disk after its dry run" "$disk_before" "$(tree_of "$1")"
  expect "drive C: after the sample disk's dry run" "" "$(ls -A "$3")"
}

# Fails unless the packaged file $1 holds the text of the source file $2,
# line ends aside (the zip's CR LF are checked on their own).
same_text() {
  [ -f "$1" ] || fail "no ${1#"$work"/}"
  tr -d '\r' <"$2" >"$work/source.txt"
  tr -d '\r' <"$1" | cmp -s - "$work/source.txt" || fail "${1#"$work"/} is not the text of $2"
}

echo "=== lintian $deb"
lintian_status=0
lintian --fail-on error,warning --display-info "$deb" >"$work/lintian.out" 2>&1 || lintian_status=$?
# Root is what CI runs as; lintian's remark about it is no finding.
grep -v '^running with root privileges' "$work/lintian.out" || true
expect "lintian's status" 0 "$lintian_status"

echo "=== what the Debian package gives a user, from dpkg-deb -x"
root=$work/deb
dpkg-deb -x "$deb" "$root"
doc=$root/usr/share/doc/vantrel
# The copyright file in the machine-readable format: one paragraph for all
# files, under the Expat (MIT) licence, whose text is that of LICENSE.
python3 -c '
import sys
paragraphs = [p.split("\n") for p in open(sys.argv[1]).read().strip().split("\n\n")]
assert paragraphs[0][0] == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
files = [p for p in paragraphs if p[0].startswith("Files:")]
assert [p[0] for p in files] == ["Files: *"] and "License: Expat" in files[0]
assert "Copyright: 2026 the Vantrel authors" in files[0]
text = [p[1:] for p in paragraphs if p[0] == "License: Expat"]
assert len(text) == 1
body = ["" if line == " ." else line[1:] for line in text[0]]
licence = open(sys.argv[2]).read().split("\n")
assert body == licence[licence.index(body[0]) : -1]
' "$doc/copyright" LICENSE || fail "the copyright file does not give LICENSE's licence"
same_text "$doc/README" packaging/debian/README
same_text "$doc/examples/MINE.IN" demo/sample/MINE.IN
bin=$root/usr/bin
for program in fixbuild vtrdump vantrel-install; do
  expect "$program --version" "$program (Vantrel) $version" "$("$bin/$program" --version)"
done
expect "vantrel-install --help" "Usage: vantrel-install [--disk SOURCE]... [--uninstall] [--dry-run] | --help | --version" \
  "$("$bin/vantrel-install" --help | head -n 1)"
expect "the installer's link" "../lib/vantrel/install" "$(readlink "$bin/vantrel-install")"
for page in fixbuild vtrdump vantrel-install; do
  [ -s "$root/usr/share/man/man1/$page.1.gz" ] || fail "no manual page $page.1.gz"
  expect "$page --help's last line" "The manual page $page(1) tells more." \
    "$("$bin/$page" --help | tail -n 1)"
done
expect "the package's suggestions" dosbox "$(dpkg-deb -f "$deb" Suggests)"

# The manual pages show what a Linux user types, never cmd's examples.
linux_examples() { zcat "$root/usr/share/man/man1/$1.1.gz" | groff -man -Tascii -P-cbou 2>/dev/null; }
cmd_lines='C:\floppy
cd /d
.exe /'
holds "vantrel-install(1)" "$(linux_examples vantrel-install)" "$cmd_lines" 'cd ~/floppy
| vantrel-install --dry-run
/usr/share/doc/vantrel/'
holds "fixbuild(1)" "$(linux_examples fixbuild)" "$cmd_lines" 'cd ~/dos/vtr
fixbuild --check'
holds "vtrdump(1)" "$(linux_examples vtrdump)" "$cmd_lines" "vtrdump --check 'c:\\vtr\\mine.vtr'"

# bash completes each command's options from a file of that command's name.
completions=$root/usr/share/bash-completion/completions
for command in fixbuild vtrdump vantrel-install; do
  [ -f "$completions/$command" ] || fail "no bash completion $command"
done
complete_line() {
  bash -c '. "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
    _vantrel_options "$1"; printf "%s\n" "${COMPREPLY[*]}"' sh "$completions/$1" "$@"
}
expect "fixbuild's completion of --" "--check --help --version" "$(complete_line fixbuild --)"
expect "vtrdump's completion of --d" "--dos" "$(complete_line vtrdump --d)"
expect "vantrel-install's completion of --" "--disk --uninstall --dry-run --help --version" \
  "$(complete_line vantrel-install --)"
expect "vantrel-install's completion after --" "" "$(complete_line vantrel-install -- --d)"

# fixbuild on the packaged sample list, vtrdump on what it wrote.
mkdir -p "$work/list"
cp "$doc/examples/MINE.IN" "$work/list/"
(cd "$work/list" && "$bin/fixbuild" >"$work/fixbuild.out") || fail "fixbuild on the sample failed"
expect "fixbuild's rights notice" "Copyright (C) the Vantrel authors. Licensed under the MIT License." \
  "$(sed -n 3p "$work/fixbuild.out")"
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

sample_disk_dry_run "$doc/examples/disk" "$bin/vantrel-install" "$work/dry-c" "$work/dry-c"

echo "=== $zip"
top=$(basename "$zip" .zip)
python3 -m zipfile -e "$zip" "$work/zip"
# The sample install disk in examples/disk is a list of its own.
expect "the zip's files" \
  "LICENSE.txt README.txt doc/dos_conventions.md doc/fix_database.md doc/mine_in.md examples/MINE.IN vantrel-fixbuild.exe vantrel-fixbuild.txt vantrel-install.exe vantrel-install.txt vtrdump.exe vtrdump.txt" \
  "$(cd "$work/zip/$top" && find . -type f ! -path './examples/disk/*' | sed 's|^\./||' |
    LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')"
same_text "$work/zip/$top/LICENSE.txt" LICENSE
same_text "$work/zip/$top/README.txt" packaging/windows/README.txt
same_text "$work/zip/$top/examples/MINE.IN" demo/sample/MINE.IN
# The manuals show what a user of cmd types, never a Linux shell's examples.
linux_lines='~/floppy
~/dos/vtr
printf
/usr/share/doc'
holds "vantrel-install.txt" "$(cat "$work/zip/$top/vantrel-install.txt")" "$linux_lines" 'cd /d C:\floppy
vantrel-install.exe < answers.txt
vantrel-install.exe /dry-run < answers.txt
set PATH=%PATH%;%LOCALAPPDATA%\Programs\Vantrel'
holds "vantrel-fixbuild.txt" "$(cat "$work/zip/$top/vantrel-fixbuild.txt")" "$linux_lines" 'vantrel-fixbuild.exe /check
vantrel-fixbuild.exe --help | --version
set PATH=%PATH%;%LOCALAPPDATA%\Programs\Vantrel'
holds "vtrdump.txt" "$(cat "$work/zip/$top/vtrdump.txt")" "$linux_lines" 'cd /d C:\dosgames\vtr
vtrdump.exe --check c:\vtr\mine.vtr'
for text in "$work/zip/$top"/*.txt "$work/zip/$top"/doc/* "$work/zip/$top"/examples/MINE.IN; do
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
  # Each program names itself as it was started, in its version, its help
  # and its refusals, and its help names the manual beside it.
  for program in vantrel-fixbuild vtrdump vantrel-install; do
    exe=$work/zip/$top/$program.exe
    out=$(wine "$exe" --version </dev/null 2>/dev/null)
    expect "$program.exe --version" "$(printf '%s (Vantrel) %s\r' "$program" "$version")" "$out"
    out=$(wine "$exe" /? </dev/null 2>/dev/null | tr -d '\r')
    expect "$program.exe /?'s first line" "Usage: $program [" "$(printf '%s\n' "$out" | head -n 1 | cut -c -$((${#program} + 9)))"
    expect "$program.exe /?'s last line" "The manual $program.txt, in the program's folder, tells more." \
      "$(printf '%s\n' "$out" | tail -n 1)"
    status=0
    out=$(wine "$exe" --bogus </dev/null 2>&1 >/dev/null) || status=$?
    expect "$program.exe --bogus" "$program: unrecognized option '--bogus'" \
      "$(printf '%s\n' "$out" | tr -d '\r' | head -n 1)"
    expect "$program.exe --bogus's status" 2 "$status"
  done
  sample_disk_dry_run "$work/zip/$top/examples/disk" "wine $work/zip/$top/vantrel-install.exe" \
    "$work/dry-c-zip" "Z:$(printf '%s' "$work/dry-c-zip" | tr / '\\')"
  # The installer's slash forms, on an empty folder: a dry run asks its
  # first question and stops at the missing disk.
  mkdir -p "$work/empty"
  dry_run() { (cd "$work/empty" && wine "$work/zip/$top/vantrel-install.exe" "$1" </dev/null 2>&1) || true; }
  expect "vantrel-install.exe /DRY-RUN" "$(dry_run --dry-run)" "$(dry_run /DRY-RUN)"
  wineserver --kill </dev/null >/dev/null 2>&1 || true
else
  echo "(no Wine here: the zip's programs are not run)"
fi
echo "=== the packages are sound"

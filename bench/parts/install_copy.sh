#!/bin/sh
# The base installation's copy against cp: fourteen regional files of 64 MiB
# and the generator, copied by `install` into C:\VTR and by cp into a folder
# beside it, in a temporary folder that is removed afterwards. Each run
# starts after a sync, so that neither pays for the writeback of the other.
# Environment: BUILD_DIR, the build folder (default build/release).
set -eu
build=$(cd "${BUILD_DIR:-build/release}" && pwd)
program="$build/installer/install"
[ -x "$program" ] || { echo "install_copy: no $program; build first" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "install_copy: hyperfine is not installed" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
mkdir -p "$work/disk" "$work/c" "$work/cp"
for n in 01 02 03 04 05 06 07 08 09 10 11 12 13 14; do
  head -c 67108864 /dev/urandom >"$work/disk/area$n.vtr"
done
head -c 200000 /dev/urandom >"$work/disk/fixbuild.exe"

cd "$work/disk"
export DOSDRIVES="c=$work/c"
hyperfine --warmup 1 --runs "${RUNS:-10}" --prepare sync \
  --command-name install "printf '\\n' | '$program' >/dev/null" \
  --command-name cp "cp area*.vtr fixbuild.exe '$work/cp/'"
cmp -s "$work/disk/area14.vtr" "$work/c/vtr/area14.vtr" || { echo "install_copy: the copy differs" >&2; exit 1; }

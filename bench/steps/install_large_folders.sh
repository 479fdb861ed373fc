#!/bin/sh
# The base installation's copy against cp where the folders are large:
# 100,000 entries (long names, which DOS sees under made-up names) in C:\, in
# the install folder C:\VTR and in the disk's folder, and fourteen small
# regional files and the generator, so that what is timed is the lookups,
# not the copies. install reads C:\ and the disk's folder once, and C:\VTR
# again at the lookup after each change it makes there (the change leaves
# the folder's stamp within the clock's tick), keeping the names it worked
# out while the folder holds what it held; cp reads only the disk's folder,
# for its glob. Each timed run starts with the installed files removed from
# C:\VTR.
# Environment: BUILD_DIR, the build folder (default build/release); RUNS;
# ENTRIES, the entries of each large folder (default 100000).
set -eu
build=$(cd "${BUILD_DIR:-build/release}" && pwd)
program="$build/installer/install"
[ -x "$program" ] || { echo "install_large_folders: no $program; build first" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "install_large_folders: hyperfine is not installed" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM

entries=${ENTRIES:-100000}
mkdir -p "$work/disk" "$work/c/VTR" "$work/cp"
for folder in "$work/c" "$work/c/VTR" "$work/disk"; do
  (cd "$folder" && seq -f "large folder entry %06g" 1 "$entries" | xargs -d '\n' touch)
done
for n in 01 02 03 04 05 06 07 08 09 10 11 12 13 14; do
  head -c 65536 /dev/urandom >"$work/disk/area$n.vtr"
done
head -c 200000 /dev/urandom >"$work/disk/fixbuild.exe"
(
  cd "$work/disk"
  export DOSDRIVES="c=$work/c"
  hyperfine --warmup 1 --runs "${RUNS:-5}" --export-json "$work/times.json" \
    --prepare "find '$work/c/VTR' -maxdepth 1 -type f -name '[A-Z]*' -delete" \
    --prepare "find '$work/cp' -maxdepth 1 -type f -delete" \
    --command-name "install ($entries entries a folder)" "'$program' </dev/null >/dev/null" \
    --command-name "cp ($entries entries a folder)" "cp area*.vtr fixbuild.exe '$work/cp/'"
  cmp -s "$work/disk/area14.vtr" "$work/c/VTR/AREA14.VTR" ||
    { echo "install_large_folders: the copy differs" >&2; exit 1; }
  python3 - "$work/times.json" "$entries" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
install, cp = results[0]["median"], results[1]["median"]
print(f"wall time ratio install / cp ({sys.argv[2]} entries a folder): {install / cp:.2f}"
      f" ({install * 1000:.1f} ms against {cp * 1000:.1f} ms)")
PY
)

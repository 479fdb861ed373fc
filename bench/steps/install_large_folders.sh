#!/bin/sh
# The base installation's copy where the folders are large: 100,000 entries
# (long names, which DOS sees under made-up names) in C:\, in the install
# folder C:\VTR and in the disk's folder, and fourteen small regional files
# and the generator, so that what is timed is the lookups, not the copies.
# install is to read each of the three folders once (its watch of C:\VTR
# tells it that the changes there are its own); the floor, bench/
# folder_floor.cpp, reads the three folders once and copies the files, the
# least this work takes; cp reads only the disk's folder, for its glob. The
# goals: three listings, and install within 1.2 times the floor's median
# wall time. Each timed run starts with the installed files removed from
# C:\VTR.
# Environment: BUILD_DIR, the build folder (default build/release); RUNS;
# ENTRIES, the entries of each large folder (default 100000).
set -eu
build=$(cd "${BUILD_DIR:-build/release}" && pwd)
program="$build/installer/install"
floor="$build/bench/folder_floor"
for built in "$program" "$floor"; do
  [ -x "$built" ] || { echo "install_large_folders: no $built; build first" >&2; exit 1; }
done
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
  files="AREA01.VTR AREA02.VTR AREA03.VTR AREA04.VTR AREA05.VTR AREA06.VTR AREA07.VTR"
  files="$files AREA08.VTR AREA09.VTR AREA10.VTR AREA11.VTR AREA12.VTR AREA13.VTR AREA14.VTR"
  files="$files FIXBUILD.EXE"
  clear="find '$work/c/VTR' '$work/floor' -maxdepth 1 -type f -name '[A-Z]*' -delete"
  mkdir -p "$work/floor"
  hyperfine --warmup 1 --runs "${RUNS:-5}" --export-json "$work/times.json" \
    --prepare "$clear" --prepare "$clear" \
    --prepare "find '$work/cp' -maxdepth 1 -type f -delete" \
    --command-name "install ($entries entries a folder)" "'$program' </dev/null >/dev/null" \
    --command-name "floor ($entries entries a folder)" "'$floor' . '$work/c/VTR' '$work/c' $files" \
    --command-name "cp ($entries entries a folder)" "cp area*.vtr fixbuild.exe '$work/cp/'"
  cmp -s "$work/disk/area14.vtr" "$work/c/VTR/AREA14.VTR" ||
    { echo "install_large_folders: the copy differs" >&2; exit 1; }
  # The listings of one installation, counted as the opens of each folder.
  listings=""
  if command -v strace >/dev/null; then
    sh -c "$clear"
    strace -f -qq -e trace=openat -o "$work/opens" "$program" </dev/null >/dev/null
    for folder in "$work/c" "$work/c/VTR" "$work/disk"; do
      count=$(grep -c "\"$folder\".*O_DIRECTORY" "$work/opens" || true)
      listings="$listings $(basename "$folder"):$count"
    done
  fi
  python3 - "$work/times.json" "$entries" "$listings" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
install, floor, cp = (r["median"] for r in results)
print(f"wall time ratio install / floor ({sys.argv[2]} entries a folder): {install / floor:.2f}"
      f" ({install * 1000:.1f} ms against {floor * 1000:.1f} ms; cp {cp * 1000:.1f} ms)")
if sys.argv[3].strip():
    print(f"listings of one installation (folder:count):{sys.argv[3]}")
PY
)

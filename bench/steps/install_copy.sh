#!/bin/sh
# The base installation's copy against cp: fourteen regional files and the
# generator, copied by `install` into C:\VTR and by cp into a folder beside
# it. Twice: in a temporary folder (fourteen files of 64 MiB on whatever file
# system holds it), and, when run as root, on an XFS image with reflink that
# the benchmark makes and mounts (fourteen files of 32 MiB), where both
# should clone the files instead of copying their blocks. Each timed run
# starts from an empty destination after a sync, so that neither pays for
# the writeback of the other. The goals: install within 1.05 times cp's
# median wall time, and no more new blocks than cp.
# Environment: BUILD_DIR, the build folder (default build/release); RUNS.
set -eu
build=$(cd "${BUILD_DIR:-build/release}" && pwd)
program="$build/installer/install"
[ -x "$program" ] || { echo "install_copy: no $program; build first" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "install_copy: hyperfine is not installed" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-bench-XXXXXX")
mounted=""
cleanup() {
  if [ -n "$mounted" ]; then umount "$mounted" || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# The blocks in use on the file system that holds folder $1, in KiB.
used_kib() { sync -f "$1"; df -k --output=used "$1" | tail -n 1 | tr -d ' '; }

# compare LABEL FOLDER MIB PRIVATE: lays out a disk of fourteen MIB-MiB files
# in FOLDER and compares the two copies there; PRIVATE (yes or no) says
# whether the benchmark has the file system to itself.
compare() {
  label=$1 top=$2 mib=$3 private=$4
  mkdir -p "$top/disk" "$top/c"
  for n in 01 02 03 04 05 06 07 08 09 10 11 12 13 14; do
    head -c $((mib * 1048576)) /dev/urandom >"$top/disk/area$n.vtr"
  done
  head -c 200000 /dev/urandom >"$top/disk/fixbuild.exe"
  (
    cd "$top/disk"
    export DOSDRIVES="c=$top/c"
    hyperfine --warmup 1 --runs "${RUNS:-10}" --export-json "$top/times.json" \
      --prepare "rm -rf '$top/c/VTR' '$top/cp'; mkdir '$top/cp'; sync" \
      --command-name "install ($label)" "'$program' </dev/null >/dev/null" \
      --command-name "cp ($label)" "cp area*.vtr fixbuild.exe '$top/cp/'"
    # New blocks: what the file system holding $top has in use more after
    # each copy (both make their folder), on a file system of the benchmark's
    # own; elsewhere others write too, so the copies' own blocks are counted.
    rm -rf "$top/c/VTR" "$top/cp"
    before=$(used_kib "$top")
    "$program" </dev/null >/dev/null
    install_kib=$(($(used_kib "$top") - before))
    before=$(used_kib "$top")
    mkdir "$top/cp"
    cp area*.vtr fixbuild.exe "$top/cp/"
    cp_kib=$(($(used_kib "$top") - before))
    if [ "$private" = no ]; then
      install_kib=$(du -sk "$top/c/VTR" | cut -f1)
      cp_kib=$(du -sk "$top/cp" | cut -f1)
    fi
    cmp -s "$top/disk/area14.vtr" "$top/c/VTR/AREA14.VTR" ||
      { echo "install_copy: the copy differs" >&2; exit 1; }

    python3 - "$top/times.json" "$label" "$install_kib" "$cp_kib" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
# Medians: one run that meets the writeback of another should not decide.
install, cp = results[0]["median"], results[1]["median"]
label, install_kib, cp_kib = sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
print(f"wall time ratio install / cp ({label}): {install / cp:.2f}"
      f" ({install * 1000:.1f} ms against {cp * 1000:.1f} ms; goal: at most 1.05)")
print(f"new blocks ({label}): install {install_kib} KiB, cp {cp_kib} KiB"
      " (goal: install no more than cp)")
PY
  )
}

fs_type=$(df --output=fstype "$work" | tail -n 1)
compare "$fs_type" "$work/plain" 64 no
rm -rf "$work/plain"

if [ "$(id -u)" -ne 0 ]; then
  echo "install_copy (xfs reflink): skipped: mounting an XFS image needs root"
elif ! command -v mkfs.xfs >/dev/null; then
  echo "install_copy (xfs reflink): skipped: mkfs.xfs (xfsprogs) is not installed"
else
  truncate -s 2G "$work/xfs.img"
  mkfs.xfs -q -m reflink=1 "$work/xfs.img"
  mkdir "$work/xfs"
  if mount -o loop "$work/xfs.img" "$work/xfs" 2>"$work/mount.err"; then
    mounted="$work/xfs"
    compare "xfs reflink" "$work/xfs" 32 yes
  else
    echo "install_copy (xfs reflink): skipped: cannot mount the image: $(cat "$work/mount.err")"
  fi
fi

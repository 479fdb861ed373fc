#!/bin/sh
# fixbuild on a list at the tables' limits (1,000 fixes, 33-character names)
# against `cp MINE.IN MINE.VTR` in the same folder: instructions of both whole
# processes (callgrind, repeatable on a busy machine) and wall time
# (hyperfine), then the Google Benchmark figures of the work itself.
# The goal: less wall time than the copy. The instructions are reported for
# comparison; no user sees them.
set -eu
build=${BUILD_DIR:?}
fixbuild=$build/generator/fixbuild
bench=$build/bench/fixbuild_bench
work=$build/bench-fixbuild
rm -rf "$work"
mkdir -p "$work"
cd "$work"
"$bench" --write-list="$work/MINE.IN"
cp=$(command -v cp)

echo "== fixbuild: $(wc -c <MINE.IN) bytes of list, 1,000 fixes"
if command -v valgrind >/dev/null 2>&1; then
  count() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
      sed -n 's/.*Collected : *//p'
  }
  fixbuild_ir=$(count "$fixbuild")
  cp_ir=$(count "$cp" MINE.IN MINE.VTR)
  echo "instructions (valgrind --tool=callgrind):"
  echo "  fixbuild             $fixbuild_ir"
  echo "  cp MINE.IN MINE.VTR  $cp_ir"
  awk -v a="$fixbuild_ir" -v b="$cp_ir" 'BEGIN { printf "  ratio                %.2f\n", a / b }'
else
  echo "instructions: valgrind is not installed, skipped"
fi

if command -v hyperfine >/dev/null 2>&1; then
  hyperfine -N --warmup 50 --runs 500 --export-json "$work/times.json" \
    "$fixbuild" "$cp MINE.IN MINE.VTR"
  python3 - "$work/times.json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["results"]
fixbuild, cp = runs[0]["mean"], runs[1]["mean"]
print("wall time ratio fixbuild / cp: %.2f (goal: below 1.00)" % (fixbuild / cp))
PY
else
  echo "wall time: hyperfine is not installed, skipped"
fi

"$bench" --benchmark_min_time=0.5

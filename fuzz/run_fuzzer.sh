#!/bin/sh
# Runs one fuzzer for FUZZ_SECONDS seconds (15 by default) over its seed
# corpus and what earlier runs in this build folder found, and fails on any
# crash, sanitizer report, leak, time-out or memory blow-up. The input that
# failed is left in WORK/artifacts. Usage: run_fuzzer.sh FUZZER SEEDS WORK
set -eu
fuzzer=${1:?usage: run_fuzzer.sh FUZZER SEEDS WORK}
seeds=${2:?}
work=${3:?}
seconds=${FUZZ_SECONDS:-15}
name=$(basename "$fuzzer")
mkdir -p "$work/corpus" "$work/artifacts"

dict=""
[ -f "$seeds.dict" ] && dict="-dict=$seeds.dict"

# New inputs go to the first folder only, so the seeds in the source tree
# stay as they are.
status=0
"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/artifacts/" $dict "$work/corpus" "$seeds" >"$work/log.txt" 2>&1 ||
  status=$?

# The figures worth keeping: the last coverage line and the execution count.
done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$work/log.txt" | tail -n 1 || true)
execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log.txt" | tail -n 1)
echo "$name: ${seconds}s, ${execs:-?} executions; ${done_line:-no DONE line}"
if [ "$status" -ne 0 ]; then
  tail -n 60 "$work/log.txt"
  echo "$name FAILED (status $status); the input is in $work/artifacts/" >&2
  exit 1
fi

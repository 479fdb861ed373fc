#!/bin/sh
# Runs ctest for a build and then names the tests that skipped, each with the
# reason it gave, and how many they were: tools/run-tests.sh BUILD_DIR
# [ctest arguments]. A test that needs root, strace or DOSBox skips without
# it, and ctest lists such a test among those that did not run but not why;
# on a developer's machine a whole family of tests can go that way unseen.
# The reasons come from ctest's JUnit report, which keeps each test's output.
# Nothing is said when no test skipped. The exit status is ctest's.
set -u
build_dir=$1
shift
report=$(cd "$build_dir" && pwd)/ctest-results.xml
# A report left by an earlier run must not be taken for this one's.
rm -f "$report"
ctest --output-junit "$report" "$@"
status=$?
[ -f "$report" ] || exit "$status"

# A skipped test's report holds GoogleTest's "FILE:LINE: Skipped" line, and
# the reason on the line after it. Wine's programs end their lines with CR.
skipped=$(tr -d '\r' <"$report" | awk '
  /<testcase / {
    name = $0
    sub(/.*<testcase name="/, "", name)
    sub(/".*/, "", name)
    # ctest names a case of a table with its parameter too; the name is enough.
    sub(/  # GetParam\(\) = .*/, "", name)
    skipped = 0
    reason = ""
    next_is_reason = 0
  }
  next_is_reason { reason = $0; next_is_reason = 0 }
  /<skipped message="SKIP_/ { skipped = 1 }
  /: Skipped$/ && reason == "" { next_is_reason = 1 }
  /<\/testcase>/ && skipped {
    if (reason == "") reason = "no reason given"
    print "Skipped: " name ": " reason
  }' | sed -e 's/&lt;/</g' -e 's/&gt;/>/g' -e 's/&quot;/"/g' -e "s/&apos;/'/g" -e 's/&amp;/\&/g')
if [ -n "$skipped" ]; then
  count=$(printf '%s\n' "$skipped" | wc -l)
  echo
  printf '%s\n' "$skipped"
  if [ "$count" -eq 1 ]; then
    echo "1 test was skipped (it says why above); run as root with strace and dosbox installed to run them all."
  else
    echo "$count tests were skipped (each says why above); run as root with strace and dosbox installed to run them all."
  fi
fi
exit "$status"

#!/usr/bin/env bash
# Runs the sanitizer build's tests. A failed test is run again only when its
# output shows LeakSanitizer's stop-the-world tracer crashing at exit
# ("Tracer caught signal"), which happens now and then while it suspends
# threads on a loaded machine; it gets up to three more runs, each judged the
# same way. Any other failure fails at once, so an intermittent real fault
# cannot pass on a later try.
# Usage (from the build folder): asan-ctest.sh [ctest arguments...]
set -uo pipefail

log=Testing/Temporary/LastTest.log
# "tracer NAME" or "real NAME" for every failed test of the last run.
read -r -d '' split <<'AWK'
/^[0-9]+\/[0-9]+ Testing: / { name = $0; sub(/^[0-9]+\/[0-9]+ Testing: /, "", name); tracer = 0; next }
/Tracer caught signal/ { tracer = 1 }
/^Test Failed\./ { print (tracer ? "tracer " : "real ") name }
AWK

ctest "$@"
status=$?
for attempt in 1 2 3; do
  [ $status -eq 0 ] && exit 0
  failed=$(awk "$split" "$log")
  real=$(grep '^real ' <<<"$failed" | cut -d' ' -f2- || true)
  tracer=$(grep '^tracer ' <<<"$failed" | cut -d' ' -f2- || true)
  if [ -n "$real" ]; then
    echo "asan-ctest: failed, not the tracer crash:"
    sed 's/^/  /' <<<"$real"
    exit 1
  fi
  if [ -z "$tracer" ]; then
    echo "asan-ctest: ctest failed without a failed test in its log"
    exit $status
  fi
  echo "asan-ctest: run $attempt again of the tests that failed only by the LeakSanitizer tracer crash:"
  sed 's/^/  /' <<<"$tracer"
  regex=$(sed -E 's/[][().*+?^$|\\]/\\&/g; s/.*/^&$/' <<<"$tracer" | paste -sd'|')
  ctest --output-on-failure --timeout 900 -R "$regex"
  status=$?
done
[ $status -eq 0 ] && exit 0
echo "asan-ctest: still failing after three more runs"
exit 1

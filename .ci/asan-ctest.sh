#!/usr/bin/env bash
# Runs the sanitizer build's tests. A failed test is run again only when its
# output shows LeakSanitizer's stop-the-world tracer crashing at exit
# ("Tracer caught signal"): the test itself ran and passed, but the leak
# check could not. Such a test gets two more runs with the leak check, each
# judged the same way. On some machines the tracer crashes on the same test
# every time; such a test then runs once more with the leak check off, so
# AddressSanitizer and UndefinedBehaviorSanitizer still judge it, and is
# named in the output as one whose leaks went unchecked. Any other failure
# fails at once, so an intermittent real fault cannot pass on a later try.
# Usage (from the build folder): asan-ctest.sh [ctest arguments...]
set -uo pipefail

log=Testing/Temporary/LastTest.log
# "tracer NAME" or "real NAME" for every failed test of the last run.
read -r -d '' split <<'AWK'
/^[0-9]+\/[0-9]+ Testing: / { name = $0; sub(/^[0-9]+\/[0-9]+ Testing: /, "", name); tracer = 0; next }
/Tracer caught signal/ { tracer = 1 }
/^Test Failed\./ { print (tracer ? "tracer " : "real ") name }
AWK

# Prints the tests that failed only by the tracer crash; exits the script on
# any other failure.
tracer_only() {
  local failed real tracer
  failed=$(awk "$split" "$log")
  real=$(grep '^real ' <<<"$failed" | cut -d' ' -f2- || true)
  tracer=$(grep '^tracer ' <<<"$failed" | cut -d' ' -f2- || true)
  if [ -n "$real" ]; then
    echo "asan-ctest: failed, not the tracer crash:" >&2
    sed 's/^/  /' <<<"$real" >&2
    exit 1
  fi
  if [ -z "$tracer" ]; then
    echo "asan-ctest: ctest failed without a failed test in its log" >&2
    exit 1
  fi
  printf '%s\n' "$tracer"
}

regex_of() { sed -E 's/[][().*+?^$|\\]/\\&/g; s/.*/^&$/' <<<"$1" | paste -sd'|'; }

ctest "$@"
status=$?
for attempt in 1 2; do
  [ $status -eq 0 ] && exit 0
  tracer=$(tracer_only) || exit 1
  echo "asan-ctest: run $attempt again of the tests that failed only by the LeakSanitizer tracer crash:"
  sed 's/^/  /' <<<"$tracer"
  ctest --output-on-failure --timeout 900 -R "$(regex_of "$tracer")"
  status=$?
done
[ $status -eq 0 ] && exit 0
tracer=$(tracer_only) || exit 1
echo "asan-ctest: the leak check crashed on these tests every time; they run once more without it:"
sed 's/^/  /' <<<"$tracer"
ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
  ctest --output-on-failure --timeout 900 -R "$(regex_of "$tracer")" || exit 1
echo "asan-ctest: passed; leaks went unchecked for:"
sed 's/^/  /' <<<"$tracer"

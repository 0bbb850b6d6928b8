#!/usr/bin/env bash
# Builds fuzz_template with clang in build-fuzz and runs it for FUZZ_SECONDS
# (60 by default) on a copy of the seed corpus. Exits non-zero on a finding;
# the input that caused it is left in build-fuzz/findings/.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-60}

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DZK_BUILD_FUZZ=ON -DZK_BUILD_TESTS=OFF \
  -DZK_BUILD_BENCH=OFF -DZK_BUILD_EXAMPLES=OFF >/dev/null
cmake --build "$build" --target fuzz_template -j"${FUZZ_JOBS:-8}"

corpus="$build/corpus"
findings="$build/findings"
rm -rf "$corpus"
mkdir -p "$corpus" "$findings"
cp "$here"/corpus/* "$corpus"/

# A finding makes libFuzzer exit non-zero, and set -e passes that on.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$here/ubsan.supp"
"$build/fuzz/fuzz_template" -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=4096 \
  -artifact_prefix="$findings/" -print_final_stats=1 "$corpus"

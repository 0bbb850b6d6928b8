#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz and runs each for its share
# of FUZZ_SECONDS (60 by default in all) on a copy of its seed corpus. Exits
# non-zero on a finding; the input that caused it is left in build-fuzz/findings/.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-60}

# Each target with its seed corpus folder under fuzz/.
targets=(
  fuzz_template:corpus
  fuzz_edit_records:corpus-edit_records
  fuzz_project:corpus-project
  fuzz_text_description:corpus-text
  fuzz_effect_rows:corpus-effect_rows
  fuzz_replace:corpus-replace
  fuzz_growing_effects:corpus-growing_effects
  fuzz_layer_style_rows:corpus-style_rows
  fuzz_template_draw:corpus-template_draw
  fuzz_effect_records:corpus-effect_records
  fuzz_text_conversion:corpus-text_conversion
)
share=$(( seconds / ${#targets[@]} ))
[ "$share" -ge 1 ] || share=1

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DZK_BUILD_FUZZ=ON -DZK_BUILD_TESTS=OFF \
  -DZK_BUILD_BENCH=OFF -DZK_BUILD_EXAMPLES=OFF >/dev/null
cmake --build "$build" --target "${targets[@]%%:*}" -j"${FUZZ_JOBS:-8}"

findings="$build/findings"
mkdir -p "$findings"
# A finding makes libFuzzer exit non-zero, and set -e passes that on.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$here/ubsan.supp"
# Mesa keeps what it compiles for llvmpipe past the last draw: not ours.
export LSAN_OPTIONS="suppressions=$root/.ci/lsan.supp"
for entry in "${targets[@]}"; do
  target=${entry%%:*}
  seeds=${entry#*:}
  corpus="$build/$seeds"
  rm -rf "$corpus"
  mkdir -p "$corpus"
  cp "$here/$seeds"/* "$corpus"/
  "$build/fuzz/$target" -max_total_time="$share" -max_len=16384 -timeout=10 -rss_limit_mb=4096 \
    -artifact_prefix="$findings/" -print_final_stats=1 "$corpus"
done

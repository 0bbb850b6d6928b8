#!/usr/bin/env bash
# The second example: renders the example template (examples/template) frame by
# frame into out/frames/frame_NNNN.png, one line per frame with its draw time.
# The build folder is the first argument (default: build); a folder that is
# not configured yet is made with the Makefile's build target.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"
BUILD=${1:-build}
if [ -f "$BUILD/CMakeCache.txt" ]; then
  cmake --build "$BUILD" --target render_template -j "$(nproc)"
else
  make build BUILD="$BUILD"
fi
OUT=out/frames
mkdir -p "$OUT"
rm -f "$OUT"/frame_*.png
# Every frame of the template, into out/frames (the program's defaults).
"$BUILD/examples/render_template" examples/template
echo "Frames are in $ROOT/$OUT/"

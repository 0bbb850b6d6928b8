#!/usr/bin/env bash
# The main job: the Java demo (examples/java/). It makes its sample media,
# builds an edit through the natives, previews 60 frames into a surface
# (a few saved in out/ as preview_NN.png) and exports out/demo.mp4 through
# the stand-in H.264 encoder, then says what the file holds.
# The build folder is the first argument (default: build); a folder that is
# not configured yet is made with the Makefile's build target.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"
BUILD=${1:-build}
if [ -f "$BUILD/CMakeCache.txt" ]; then
  cmake --build "$BUILD" --target zkedit-demo -j "$(nproc)"
else
  make build BUILD="$BUILD"
fi
JAVA_HOME=$(sed -n 's/^ZK_JDK_HOME:PATH=//p' "$BUILD/CMakeCache.txt")
JAVA=${JAVA_HOME:+$JAVA_HOME/bin/}java
MEDIA="$BUILD/examples/demo-media"
bash examples/java/make-demo-media.sh "$MEDIA"
mkdir -p out
CLASSES="$BUILD/java/zkedit.jar:$BUILD/java/zkedit-standin.jar:$BUILD/examples/java/zkedit-demo.jar"
# The library's log lines (standard error) go to out/demo.log.
"$JAVA" -Djava.awt.headless=true -Djava.library.path="$BUILD" -cp "$CLASSES" com.velmora.zkedit.demo.Demo "$MEDIA" out 2> out/demo.log
echo "The preview frames and demo.mp4 are in $ROOT/out/ (the library's log in out/demo.log)"

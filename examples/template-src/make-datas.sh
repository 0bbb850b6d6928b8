#!/usr/bin/env bash
# Rebuilds the packed data files of examples/template/datas/ from their plain
# sources in examples/template-src/datas/ (NAME.json -> NAME.dat), with the
# pack_data_file example of a build folder (default: build).
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=${1:-build}
PACK="$BUILD/examples/pack_data_file"
[ -x "$PACK" ] || { echo "no $PACK: build the examples first (make build)" >&2; exit 1; }
OUT=$(cd "$HERE/../template/datas" && pwd)
for src in "$HERE"/datas/*.json; do
  "$PACK" "$src" "$OUT/$(basename "${src%.json}").dat"
done

#!/usr/bin/env bash
# Runs a folder's make-fixtures.sh into its fixture folder once per version
# of the script. Two test runs in one build folder at the same time take
# turns here, and the second finds the fixtures made and leaves them as they
# are, so no test reads a folder while it is being rewritten.
# Usage: make-fixtures-once.sh <make-fixtures.sh> <folder>
set -euo pipefail

script=${1:?make-fixtures script}
out=${2:?fixture folder}
mkdir -p "$(dirname "$out")"
exec 9>"$out.lock"
flock 9
made="$out/.made-by"
want=$(sha1sum "$script" | cut -d' ' -f1)
if [ -f "$made" ] && [ "$(cat "$made")" = "$want" ]; then
    exit 0
fi
rm -f "$made"
bash "$script" "$out"
echo "$want" > "$made"

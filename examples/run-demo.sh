#!/usr/bin/env bash
# Runs the main example against the build folder given as the first argument.
set -euo pipefail
BUILD=${1:-build}
exec "$BUILD/examples/core_tour"

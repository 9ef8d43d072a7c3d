#!/usr/bin/env bash
# Configures and builds the game into build/ (or the folder given as $BUILD_DIR).
# Extra arguments go to cmake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
jobs=$(nproc 2>/dev/null || echo 4)
cmake -S . -B "$build" "$@" >/dev/null
cmake --build "$build" -j"$jobs"

#!/usr/bin/env bash
# Configures and builds the game into build/ (or the folder given as $BUILD_DIR).
# Extra arguments go to cmake's configure step. $BUILD_TARGET builds one target
# only (for example tolva-jigsaw) instead of everything.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
jobs=$(nproc 2>/dev/null || echo 4)
cmake -S . -B "$build" "$@" >/dev/null
cmake --build "$build" -j"$jobs" ${BUILD_TARGET:+--target "$BUILD_TARGET"}

#!/usr/bin/env bash
# Times the whole new-game cut of a 4000 x 3000 picture at level 0 (the most
# pieces) with rotation and emboss on, for each shape style, and shows where
# the time goes (stages and the builder's progress steps). Not part of the
# test run. BUILD_DIR picks the build folder (default build-bench, Release).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build-bench}
BUILD_DIR=$build bash scripts/build.sh -DTOLVA_CORE_ONLY=ON -DCMAKE_BUILD_TYPE=Release
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
picture=$work/bench-4000x3000.png
"$build/tools/test-picture/tolva-test-picture" 4000 3000 "$picture"
# The goal is stated for 8 cores: on a larger machine the cut runs on 8 of them.
run=()
if [ "$(nproc)" -gt 8 ] && command -v taskset >/dev/null; then
  run=(taskset -c 0-7)
  echo "processors: 8 of $(nproc)"
else
  echo "processors: $(nproc)"
fi
for style in 0 1 2 3 4 5 6; do
  echo "== style $style, level 0, rotation on, emboss 1"
  "${run[@]}" "$build/tools/cut/tolva-cut" "$picture" --style "$style" --level 0 --border 0 --rotate 1 --emboss 1 \
    --seed 1 --steps
done
for style in 2 6; do
  echo "== style $style with a frame, emboss 3"
  "${run[@]}" "$build/tools/cut/tolva-cut" "$picture" --style "$style" --level 0 --border 1 --rotate 1 --emboss 3 \
    --seed 1
done

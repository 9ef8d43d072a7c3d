#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the core tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, each fuzzing target for a
# bounded time, and last the whole suite (core and GUI) under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

runtime=$(mktemp -d)           # private, mode 0700
data=$(mktemp -d)              # the game's data folder during tests
scratch=$(mktemp -d)           # temporary files; each test program makes its own folder in here
xvfb_pid=
trap 'rm -rf "$runtime" "$data" "$scratch"' EXIT
export XDG_RUNTIME_DIR=$runtime XDG_DATA_HOME=$data TMPDIR=$scratch
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}


BUILD_DIR=build-asan bash scripts/build.sh -DTOLVA_CORE_ONLY=ON -DTOLVA_SANITIZE=ON
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j4 -L core)

BUILD_DIR=build-fuzz bash scripts/build.sh -DTOLVA_CORE_ONLY=ON -DTOLVA_SANITIZE=ON -DTOLVA_FUZZ=ON \
  -DCMAKE_CXX_COMPILER=clang++
(cd build-fuzz && ctest --output-on-failure -L fuzz --no-tests=ignore)

# The GUI tests need an X server. Xvfb picks a free display number itself and
# reports it (-displayfd), so runs on one machine never share or race for one.
# -noreset: by default the server resets whenever its last client leaves, and
# drops the connections of test programs starting at that moment.
start_xvfb() {
  local fifo=$runtime/xvfb-display
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo" >"$runtime/xvfb.log" 2>&1 &
  xvfb_pid=$!
  local n
  read -r -t 20 n <"$fifo" || { echo "test: Xvfb did not start" >&2; cat "$runtime/xvfb.log" >&2; exit 1; }
  export DISPLAY=:$n
}
stop_xvfb() { kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; }
trap 'stop_xvfb; rm -rf "$runtime" "$data" "$scratch"' EXIT

BUILD_DIR=build bash scripts/build.sh
start_xvfb
(cd build && ctest --output-on-failure -j4 -LE 'bench|fuzz')

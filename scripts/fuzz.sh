#!/usr/bin/env bash
# Runs every fuzzing target (tests/fuzz/*.cpp) for a longer time than the
# test script does, several at once, and reports for each its executions,
# the code edges it reached of those instrumented, its corpus and whether it
# found a crash. For a night on 8 cores, e.g.:
#
#   scripts/fuzz.sh --seconds 28800 --jobs 8
#
# or for ten million executions of every target (within the hour on 8 cores):
#
#   scripts/fuzz.sh --runs 10000000 --jobs 8
#
# Options: --seconds N per target at most (default 3600), --runs N
# executions per target at most (default no limit), --jobs N targets at once
# (default half the cores), --build DIR (default build-fuzz), --only NAME
# (one target; may be repeated).
#
# Each target keeps its corpus in DIR/corpus/<target> between runs, so
# coverage grows from run to run; it starts from tests/fuzz/seeds/<target>.
# A crash, a leak or a time-out leaves its input in DIR/artifacts/<target>/
# and the run ends with status 1. The log of each target is in DIR/fuzz-logs/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=3600
runs=-1
jobs=$(( ($(nproc 2>/dev/null || echo 2) + 1) / 2 ))
build=build-fuzz
only=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=${2:?}; shift 2 ;;
    --runs) runs=${2:?}; shift 2 ;;
    --jobs) jobs=${2:?}; shift 2 ;;
    --build) build=${2:?}; shift 2 ;;
    --only) only+=("${2:?}"); shift 2 ;;
    -h|--help) sed -n '2,21p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "fuzz: unknown argument $1 (see --help)" >&2; exit 2 ;;
  esac
done
[ "$runs" = -1 ] && runs_digits=0 || runs_digits=$runs
case "$seconds$jobs$runs_digits" in
  *[!0-9]*) echo "fuzz: --seconds, --runs and --jobs take whole numbers" >&2; exit 2 ;;
esac
[ "$jobs" -ge 1 ] || jobs=1

bash scripts/install-deps.sh
BUILD_DIR=$build bash scripts/build.sh -DTOLVA_CORE_ONLY=ON -DTOLVA_SANITIZE=ON -DTOLVA_FUZZ=ON \
  -DCMAKE_CXX_COMPILER=clang++

targets=()
if [ ${#only[@]} -gt 0 ]; then
  targets=("${only[@]}")
else
  for f in tests/fuzz/*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi

logs=$build/fuzz-logs
mkdir -p "$logs"
run_one() {
  local name=$1 bin=$build/$1
  if [ ! -x "$bin" ]; then
    echo "fuzz: no target $name in $build" >"$logs/$name.log"
    echo 1 >"$logs/$name.status"
    return
  fi
  mkdir -p "$build/corpus/$name" "$build/artifacts/$name"
  local seeds=()
  [ -d "tests/fuzz/seeds/$name" ] && seeds=("tests/fuzz/seeds/$name")
  local rc=0
  "$bin" -max_total_time="$seconds" -runs="$runs" -rss_limit_mb=2048 -timeout=30 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$name/" "$build/corpus/$name" "${seeds[@]}" >"$logs/$name.log" 2>&1 || rc=$?
  echo "$rc" >"$logs/$name.status"
}

limit="$seconds s"
[ "$runs" -ge 0 ] && limit="$limit or $runs executions"
echo "fuzz: ${#targets[@]} targets, $limit each, $jobs at once"
failed=0
running=0
for t in "${targets[@]}"; do
  rm -f "$logs/$t.status"
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait
status=()
for i in "${!targets[@]}"; do
  if [ "$(cat "$logs/${targets[$i]}.status" 2>/dev/null)" = 0 ]; then status[$i]=ok; else status[$i]=FAILED; failed=1; fi
done

# The report: executions and speed from libFuzzer's final statistics, edges
# reached (cov) against the edges instrumented in the target and the core.
printf '%-16s %14s %9s %8s %10s %7s %8s  %s\n' target executions exec/s edges "of edges" share corpus result
for i in "${!targets[@]}"; do
  log=$logs/${targets[$i]}.log
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  total=$(sed -n 's/.*Loaded [0-9]* modules *(\([0-9]*\) inline 8-bit counters).*/\1/p' "$log" | head -1)
  corpus=$(grep -o 'corp: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  share=-
  if [ -n "$cov" ] && [ -n "$total" ] && [ "$total" -gt 0 ]; then
    share=$(awk -v c="$cov" -v t="$total" 'BEGIN { printf "%.1f%%", 100 * c / t }')
  fi
  printf '%-16s %14s %9s %8s %10s %7s %8s  %s\n' "${targets[$i]}" "${execs:--}" "${speed:--}" "${cov:--}" \
    "${total:--}" "$share" "${corpus:--}" "${status[$i]}"
done
if [ "$failed" -ne 0 ]; then
  echo "fuzz: a target failed; its input is in $build/artifacts/<target>/ and its log in $logs/" >&2
  exit 1
fi

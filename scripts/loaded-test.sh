#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The suite, run several times in a row while every core is kept busy, since its tests must not
# depend on how loaded the machine is. Reports each run's result and ends with status 1 if any
# run failed.
#
#   scripts/loaded-test.sh [RUNS]           RUNS times scripts/test.sh (what `make test` runs)
#   scripts/loaded-test.sh --ctest [RUNS]   RUNS times the plain build's tests alone (much faster)
#
# BUILD_DIR (default build) is the plain build that --ctest configures, builds and tests;
# JOBS (default the number of cores) the parallel jobs of its build and of ctest. The logs of the
# runs go into build-loaded/.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=suite
if [ "${1:-}" = "--ctest" ]; then
  mode=ctest
  shift
fi
runs=${1:-5}
cores=$(nproc)
jobs=${JOBS:-$cores}
build=${BUILD_DIR:-build}
logs=build-loaded
mkdir -p "$logs"

command -v stress-ng >/dev/null || { echo "stress-ng is missing: run scripts/deps.sh" >&2; exit 1; }

if [ "$mode" = ctest ]; then
  # Built before the load starts: the runs time the tests, not the compiler.
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j "$jobs" >/dev/null
fi

# One CPU hog per core for as long as the runs last; it ends with this script.
stress-ng --cpu "$cores" --quiet &
load=$!
trap 'kill "$load" 2>/dev/null; wait "$load" 2>/dev/null || true' EXIT

echo "== $runs runs of the $mode under stress-ng --cpu $cores"
failed=0
for run in $(seq 1 "$runs"); do
  log="$logs/run-$run.log"
  started=$SECONDS
  if [ "$mode" = ctest ]; then
    ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600 >"$log" 2>&1 && ok=1 || ok=0
  else
    scripts/test.sh >"$log" 2>&1 && ok=1 || ok=0
  fi
  took=$((SECONDS - started))
  if [ "$ok" = 1 ]; then
    echo "run $run: passed in ${took} s"
  else
    failed=$((failed + 1))
    echo "run $run: FAILED in ${took} s (log: $log)"
    grep -E "^[[:space:]]+[0-9]+ - .*\((Failed|Timeout|SEGFAULT|Subprocess aborted|Not Run)\)|\[  FAILED  \]" "$log" \
      | sort -u | sed 's/^/    /' || true
  fi
done
echo "$((runs - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]

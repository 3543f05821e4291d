#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The whole suite: formatting, layering, plain build, the program built in Release by GCC and by
# Clang, ASan+UBSan build, ThreadSanitizer on the threaded tests, and a bounded fuzzing run of the
# profile parser. Warnings are errors in all of them. Stops at the first failure.
# JOBS (default the number of cores) sets the parallel jobs of the builds and of ctest;
# TETHRIN_RELEASE_CHECKS=1 adds the release's checks: the clean-root build and the two builds
# that must give the same bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}

echo "== formatting"
scripts/check-format.sh

echo "== layering (HACKING.md)"
scripts/check-layers.py

configure() {  # build-dir, extra cmake arguments...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTETHRIN_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs" ${targets:+--target $targets}
}

echo "== plain build"
configure build
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600

# -O3 inlines further than the other build types, and its warnings differ: compiled, not run.
echo "== Release builds of the program (GCC, Clang)"
targets=tethrin configure build-release -DCMAKE_BUILD_TYPE=Release -DTETHRIN_TESTS=OFF
CXX=clang++ targets=tethrin configure build-release-clang -DCMAKE_BUILD_TYPE=Release -DTETHRIN_TESTS=OFF

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
configure build-asan -DTETHRIN_SANITIZE=address -DTETHRIN_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS="print_suppressions=0:suppressions=$PWD/scripts/lsan.supp" \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 600

echo "== ThreadSanitizer (threaded tests)"
configure build-tsan -DTETHRIN_SANITIZE=thread -DTETHRIN_BENCH=OFF
# gcc 12's TSan cannot map its shadow with the kernel's high mmap randomisation: run without ASLR.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/scripts/tsan.supp" \
  setarch "$(uname -m)" -R ctest --test-dir build-tsan --output-on-failure -j "$jobs" -L threaded --timeout 600

echo "== fuzzing the profile parser (20 s)"
CXX=clang++ configure build-fuzz -DTETHRIN_FUZZ=ON -DTETHRIN_GUI=OFF -DTETHRIN_BENCH=OFF
mkdir -p build-fuzz/corpus
build-fuzz/fuzz/profile_parser_fuzz -max_total_time=20 -rss_limit_mb=1024 -artifact_prefix=build-fuzz/ \
  build-fuzz/corpus fuzz/corpus/profile >/dev/null 2>build-fuzz/fuzz.log \
  || { tail -50 build-fuzz/fuzz.log; exit 1; }
tail -1 build-fuzz/fuzz.log

# Minutes each and root's: only when asked.
if [ "${TETHRIN_RELEASE_CHECKS:-0}" = 1 ]; then
  echo "== the source package built in a clean Debian 12 root"
  scripts/clean-root-build.sh build-clean-root "$jobs"
  echo "== two builds, the same bytes"
  scripts/reproducible-build.sh build-reproducible "$jobs"
fi

echo "== all tests passed"

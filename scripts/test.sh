#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: first the normal build in build/,
# then the sanitizer build (address and undefined behaviour) in build-asan/. In both, each test program
# runs as four CTest tests (gtest shares): starting a process per test cost more than the tests.
# ZEPH_SKIP_SANITIZE=1 runs the normal build only. The sanitizer build's share of the race start-up tests
# runs for about six minutes on one core, hence the long per-test timeout.
set -euo pipefail
cd "$(dirname "$0")/.."
ZEPH_SETUP_DISPLAY_TESTS=1 bash scripts/setup.sh

jobs=$(nproc 2>/dev/null || echo 2)

run_config() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$jobs"
  if ! (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 1200); then
    # The failed assertions again, last, where a cut log still shows them.
    echo "== failed assertions in $dir:"
    grep -a -A4 -E ': Failure$|^\[  FAILED  \]|Sanitizer|runtime error' "$dir/Testing/Temporary/LastTest.log" | head -n 150 || true
    return 1
  fi
}

run_config build -DZEPH_TEST_SHARDS=4
if [ "${ZEPH_SKIP_SANITIZE:-0}" != "1" ]; then
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    run_config build-asan -DCMAKE_BUILD_TYPE=Debug -DZEPH_SANITIZE=ON -DZEPH_BENCH=OFF -DZEPH_TEST_SHARDS=4
fi

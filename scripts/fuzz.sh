#!/usr/bin/env bash
# Builds the fuzzing configuration (clang, libFuzzer, address and undefined-behaviour sanitizers) in
# build-fuzz/ and runs every fuzz target for the given time, three at a time.
#
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]
#
# SECONDS per target (default 60); TARGETs limit the run to those targets. Each target keeps its
# corpus in build-fuzz/fuzz-corpus/<target>/ and its log in build-fuzz/fuzz-logs/<target>.log; a crash,
# leak or time-out leaves its input in build-fuzz/fuzz-findings/<target>/. ZEPH_FUZZ_JOBS sets how
# many run at once, ZEPH_BUILD_JOBS the build's jobs (default 5: the machine is shared). A target
# starts from its seeds (tests/fuzz-seeds/<target>/, read only) and its corpus. The exit code is
# non-zero when a target found something.
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
jobs=${ZEPH_FUZZ_JOBS:-3}

command -v clang++ >/dev/null || { echo "fuzz: clang is needed (apt-get install clang)"; exit 1; }
export CCACHE_BASEDIR=$PWD
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DZEPH_FUZZ=ON -DZEPH_TESTS=OFF -DZEPH_BENCH=OFF >/dev/null ||
  { echo "fuzz: configure failed"; exit 1; }
cmake --build build-fuzz -j "${ZEPH_BUILD_JOBS:-5}" || { echo "fuzz: build failed"; exit 1; }

# Every executable whose name ends in _fuzz or _fuzzer is a target.
mapfile -t all < <(find build-fuzz -type f -perm -u+x \( -name '*_fuzz' -o -name '*_fuzzer' \) | sort)
targets=()
for path in "${all[@]}"; do
  name=$(basename "$path")
  if [ $# -eq 0 ] || printf '%s\n' "$@" | grep -qx "$name"; then targets+=("$path"); fi
done
[ ${#targets[@]} -gt 0 ] || { echo "fuzz: no targets"; exit 1; }

mkdir -p build-fuzz/fuzz-logs
run_one() {
  local path=$1 name
  name=$(basename "$path")
  mkdir -p "build-fuzz/fuzz-corpus/$name" "build-fuzz/fuzz-findings/$name"
  # New inputs go to the first folder, the corpus; the seeds are only read.
  local seeds=()
  [ -d "tests/fuzz-seeds/$name" ] && seeds=("tests/fuzz-seeds/$name")
  # Undefined behaviour stops the run and counts as a finding, as a crash does.
  if ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 "$path" "build-fuzz/fuzz-corpus/$name" "${seeds[@]}" -max_total_time="$seconds" \
       -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
       -artifact_prefix="build-fuzz/fuzz-findings/$name/" </dev/null >"build-fuzz/fuzz-logs/$name.log" 2>&1; then
    echo "fuzz: $name: clean ($(grep -o 'stat::number_of_executed_units: *[0-9]*' "build-fuzz/fuzz-logs/$name.log" | grep -o '[0-9]*$') inputs)"
  else
    echo "fuzz: $name: FOUND SOMETHING, see build-fuzz/fuzz-logs/$name.log"
    return 1
  fi
}

failed=0
running=0
for path in "${targets[@]}"; do
  run_one "$path" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit "$failed"

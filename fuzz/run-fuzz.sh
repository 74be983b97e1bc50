#!/bin/bash
# Builds the fuzz targets with clang in build-fuzz and runs each briefly from
# its seed corpus, a few at a time. Any crash, leak, timeout or memory blow-up
# fails the run; the input that caused it is left in build-fuzz/crashes/.
#
#   fuzz/run-fuzz.sh [SECONDS_PER_TARGET] [TARGET...]
#
# The inputs a run finds are kept in build-fuzz/corpus-found/<target>/ and
# fed to the next run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-10}"
shift || true
jobs="${KR_FUZZ_JOBS:-6}"

mkdir -p build-fuzz
if ! { CC=clang CXX=clang++ cmake -S . -B build-fuzz -DKR_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
       cmake --build build-fuzz -j"$jobs" --target fuzz; } >build-fuzz/build.log 2>&1; then
  tail -30 build-fuzz/build.log
  echo "fuzz: the targets did not build (build-fuzz/build.log)"
  exit 1
fi

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(archive bmp ppm iff tga pcx cel ras gif png jpeg 3ds wav sound_list configs career)
fi

mkdir -p build-fuzz/crashes build-fuzz/logs build-fuzz/tmp
# The targets' scratch folders (left behind by a crashed target) stay here.
export TMPDIR="$PWD/build-fuzz/tmp"
run_one() {
  local t="$1" seconds="$2"
  mkdir -p "build-fuzz/corpus-found/$t"
  # stdout of the readers (their diagnostic lines) is closed; libFuzzer's
  # report goes to the log.
  if SDL_AUDIODRIVER=dummy ASAN_OPTIONS=allocator_may_return_null=1 \
      "build-fuzz/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -malloc_limit_mb=512 \
      -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="build-fuzz/crashes/$t-" \
      "build-fuzz/corpus-found/$t" "build-fuzz/corpus/$t" >"build-fuzz/logs/$t.log" 2>&1; then
    echo "fuzz $t: $(grep -o 'stat::number_of_executed_units: [0-9]*' "build-fuzz/logs/$t.log" | grep -o '[0-9]*$') runs, no failure"
  else
    echo "fuzz $t: FAILED (build-fuzz/logs/$t.log)"
    grep -E "ERROR|SUMMARY|Test unit written" "build-fuzz/logs/$t.log" | head -5
    return 1
  fi
}
export -f run_one

printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$seconds"

#!/bin/bash
# Builds the game and runs every test suite, then the unit tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, then every data reader's
# fuzz target briefly (clang's libFuzzer). Headless by default.
set -euo pipefail
cd "$(dirname "$0")/.."
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
jobs="$(nproc)"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs" --timeout 600

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKR_SANITIZE=ON
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=0 ctest --test-dir build-asan --output-on-failure -j"$jobs" -L unit --timeout 600
# A whole heist in every city under the sanitizers.
ASAN_OPTIONS=detect_leaks=0 ctest --test-dir build-asan --output-on-failure -j"$jobs" -R HeistEveryCityOnce --timeout 900

# Ten seconds of fuzzing per reader from the seed corpus; a crash fails.
fuzz/run-fuzz.sh 10

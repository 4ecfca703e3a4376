#!/usr/bin/env bash
# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cmake -S "$JX_ROOT" -B "$JX_ROOT/build/asan" -DCMAKE_BUILD_TYPE=Debug -DJX_SANITIZE=ON -DJX_BENCH=OFF >/dev/null
cmake --build "$JX_ROOT/build/asan" -j "$JX_JOBS"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$JX_ROOT/build/asan" --no-tests=error --output-on-failure -j "$JX_JOBS"

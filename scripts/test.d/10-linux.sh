#!/usr/bin/env bash
# An optimised build with debug information and warnings as errors, then
# every test it holds, the end-to-end cases included.
set -euo pipefail
cmake -S "$JX_ROOT" -B "$JX_ROOT/build/linux" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJX_WERROR=ON >/dev/null
cmake --build "$JX_ROOT/build/linux" -j "$JX_JOBS"
ctest --test-dir "$JX_ROOT/build/linux" --no-tests=error --output-on-failure -j "$JX_JOBS"

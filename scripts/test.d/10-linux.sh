#!/usr/bin/env bash
# Release build with warnings as errors, then every unit test.
set -euo pipefail
cmake -S "$JX_ROOT" -B "$JX_ROOT/build/linux" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJX_WERROR=ON >/dev/null
cmake --build "$JX_ROOT/build/linux" -j "$JX_JOBS"
ctest --test-dir "$JX_ROOT/build/linux" --output-on-failure -j "$JX_JOBS"

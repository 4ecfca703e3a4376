#!/usr/bin/env bash
# Builds jxzven and runs every test: each stage in scripts/test.d runs in name
# order; the first that fails stops the run with its exit code.
set -euo pipefail
cd "$(dirname "$0")/.."
export JX_ROOT=$PWD
export JX_JOBS=${JX_JOBS:-$(nproc)}
bash scripts/deps.sh test
passed=0
for stage in scripts/test.d/*.sh; do
  [ -e "$stage" ] || continue
  echo "=== stage $(basename "$stage" .sh) ($(date +%T))"
  start=$SECONDS
  if ! bash "$stage"; then
    echo "=== stage $(basename "$stage" .sh) FAILED after $((SECONDS - start)) s"
    echo "stages: $passed passed, 1 failed"
    exit 1
  fi
  echo "=== stage $(basename "$stage" .sh) passed in $((SECONDS - start)) s"
  passed=$((passed + 1))
done
echo "stages: $passed passed, 0 failed"

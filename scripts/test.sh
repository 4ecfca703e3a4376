#!/usr/bin/env bash
# Builds jxzven and runs every test: each stage in scripts/test.d runs in name
# order; the first that fails stops the run with its exit code. A stage that
# a switch turns off says why and ends with exit code 77: it is counted as
# skipped, never as passed.
set -euo pipefail
cd "$(dirname "$0")/.."
export JX_ROOT=$PWD
export JX_JOBS=${JX_JOBS:-$(nproc)}
bash scripts/deps.sh test
passed=0
skipped=()
summary() {
  echo "stages: $passed passed, ${#skipped[@]} skipped${skipped[*]:+ (${skipped[*]})}, $1 failed"
}
for stage in scripts/test.d/*.sh; do
  [ -e "$stage" ] || continue
  name=$(basename "$stage" .sh)
  echo "=== stage $name ($(date +%T))"
  start=$SECONDS
  rc=0
  bash "$stage" || rc=$?
  if [ "$rc" = 77 ]; then
    echo "=== stage $name SKIPPED after $((SECONDS - start)) s"
    skipped+=("$name")
    continue
  fi
  if [ "$rc" != 0 ]; then
    echo "=== stage $name FAILED after $((SECONDS - start)) s"
    summary 1
    exit 1
  fi
  echo "=== stage $name passed in $((SECONDS - start)) s"
  passed=$((passed + 1))
done
summary 0

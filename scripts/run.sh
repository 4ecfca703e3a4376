#!/usr/bin/env bash
# Builds the module and the host emulator, then does what an operator does
# with the day's file: opens the bundled sample as a panel and reads its first
# document. The settings live in a store of this run's own, so the user's are
# left alone.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --build
cmake -S . -B build/run -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJX_TESTS=OFF -DJX_BENCH=OFF >/dev/null
cmake --build build/run -j "$(nproc)" --target jxzven zvenhost
store=$(mktemp -d)
trap 'rm -rf "$store"' EXIT
host=(build/run/zvenhost --registry "$store/registry")
sample=dist/samples/payments.txt
echo "\$ zvenhost list $sample"
"${host[@]}" list "$sample"
echo
echo "\$ zvenhost view $sample 0"
"${host[@]}" view "$sample" 0

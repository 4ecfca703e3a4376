#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs every one, each figure printed
# beside its baseline from the same run (splitting the same bytes into lines)
# with the ratio, and the three ratios with their goals once more at the end.
# Sizes: JX_BENCH_LINES (parser, default 100000), JX_BENCH_DOCS (panel,
# default 1000000).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DJX_TESTS=OFF -DJX_HOST=ON >/dev/null
cmake --build build/bench -j "$(nproc)" --target bench_xxlib bench_parser bench_panel bench_report bench_live >/dev/null
echo "== text utilities (ns per byte at 1 MB and 10 MB; goal: within 30% of each other)"
build/bench/bench_xxlib --benchmark_min_time=0.5 2>/dev/null | grep -E '^BM_'
echo
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
echo "== parser (baseline: the same bytes split in memory into string views)"
build/bench/bench_parser --benchmark_min_time=1 2>/dev/null |
  grep -E '^(best runs|listing|documents grouped|read from)' | tee "$out/parser"
echo
echo "== panel: open, list, page (baseline: read the same file into fresh memory and split it into views)"
build/bench/bench_panel 2>/dev/null | tee "$out/panel"
echo
echo "== the interactive panel: first screen against the module's listing, one key press"
build/bench/bench_live build/bench/jxzven.so 2>/dev/null
echo
echo "== reports: check, export --csv, diff (against the module's own listing, each step in a process of its own)"
build/bench/bench_report 2>/dev/null
echo
echo "== the three ratios"
grep -hoE 'ParseLine costs [0-9.]+x the split \(goal[^)]*\)' "$out/parser" || true
grep -hoE '^open \+ ListDocs: .*' "$out/panel" || true
grep -hoE '^peak while open and listed: [^;]*' "$out/panel" || true

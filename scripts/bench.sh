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
cmake --build build/bench -j "$(nproc)" --target bench_xxlib bench_parser bench_panel bench_report bench_live jxzven zvenhost >/dev/null
echo "== text utilities (ns per byte at 1 MB and 10 MB; goal: within 30% of each other)"
build/bench/bench_xxlib --benchmark_min_time=0.5 2>/dev/null | grep -E '^BM_'
echo
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
echo "== parser (baseline: the same bytes split in memory into string views)"
build/bench/bench_parser --benchmark_min_time=1 2>/dev/null |
  grep -E '^(best runs|listing|documents grouped|read from|taking turns)' | tee "$out/parser"
echo
echo "== panel: open, list, page (baseline: read the same file into fresh memory and split it into views)"
mkdir "$out/work"
TMPDIR=$out/work JX_BENCH_KEEP=1 build/bench/bench_panel 2>/dev/null >"$out/panel"
grep -v '^kept for the host' "$out/panel"
echo
# zvenhost over the same file, through the exports, output to /dev/null: its
# whole run (start, open, listing, output) against the module's own ListDocs
# and the module's own peak from the run above.
# Two baselines: ListDocs alone, as the goal is worded, and the module's own
# open + ListDocs, the like-for-like one (a whole run must read the file too).
echo "== zvenhost over the same file (goal: time <= 1.5x ListDocs, peak <= 1.25x the module's)"
list=$(sed -n 's/^ListDocs: \([0-9.]*\) s.*/\1/p' "$out/panel")
open=$(sed -n 's/^open (read + split + dictionary): \([0-9.]*\) s.*/\1/p' "$out/panel")
peak=$(sed -n 's/^peak while open and listed: +\([0-9.]*\) MB.*/\1/p' "$out/panel")
dir=$(ls -d "$out"/work/jx-bench-panel-*)
cp dist/*.lng "$dir/"
for cmd in "list --json" "check" "list"; do
  # shellcheck disable=SC2086
  /usr/bin/time -f "%e %U %S %M" -o "$out/time" build/bench/zvenhost $cmd "$dir/docs.txt" --module-dir "$dir" \
    --registry "$out/registry" >/dev/null 2>"$out/err" </dev/null || true
  read -r wall user sys kb <"$out/time"
  # Processor time (user + system), as the module's figures are.
  awk -v c="$cmd" -v w="$wall" -v s="$(awk -v u="$user" -v y="$sys" 'BEGIN { print u + y }')" -v kb="$kb" \
    -v l="$list" -v o="$open" -v p="$peak" 'BEGIN {
    printf "zvenhost %-11s %.2f s (wall %.2f s) = %.2fx ListDocs, %.2fx open + ListDocs; peak %.0f MB = %.2fx the module'"'"'s\n",
      c ":", s, w, s / l, s / (o + l), kb / 1024, kb / 1024 / p }'
done
echo
echo "== the interactive panel: first screen against the module's listing, one key press"
build/bench/bench_live build/bench/jxzven.so 2>/dev/null
echo
echo "== reports: check, export --csv, diff (against the module's own listing, each step in a process of its own)"
build/bench/bench_report 2>/dev/null
echo
echo "== the three ratios"
grep -E '^taking turns' "$out/parser" | grep -oE 'ParseLine costs [0-9.]+x the split \(goal[^)]*\)' || true
grep -hoE '^open \+ ListDocs: .*' "$out/panel" || true
grep -hoE '^peak while open and listed: [^;]*' "$out/panel" || true
grep -hoE '^the same in the 32-bit .*' "$out/panel" || true

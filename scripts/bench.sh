#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs every one, each figure printed
# beside its baseline from the same run (splitting the same bytes into lines;
# for the listing, the floor program ../shared/bench/readsplit.cpp on the
# same file) with the ratio, and the three ratios with their goals once more
# at the end.
# Sizes: JX_BENCH_LINES (parser, default 100000), JX_BENCH_DOCS (panel,
# default 1000000).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DJX_TESTS=OFF -DJX_HOST=ON >/dev/null
cmake --build build/bench -j "$(nproc)" --target bench_xxlib bench_parser bench_panel bench_report bench_live bench_select jxzven zvenhost >/dev/null
# The floor the listing is held to: a program of its own that reads a file
# into fresh memory and splits it into line views (best of 5 rounds). It is
# shared between projects and lies beside the project's folder.
floor_src=../shared/bench/readsplit.cpp
if [ ! -f "$floor_src" ]; then
  echo "bench: the floor program $floor_src (beside the project's folder: $(cd .. && pwd)/shared/bench/) is missing; the listing's ratio needs it" >&2
  exit 1
fi
g++ -O2 -o build/bench/readsplit "$floor_src"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# bench NAME ARGS...: runs build/bench/NAME, its output to standard output;
# its messages are kept aside (the benchmark library's notes about the
# machine are noise here) and shown when it fails, which ends the run.
bench() {
  local name=$1 rc=0
  shift
  "build/bench/$name" "$@" 2>"$out/$name.err" || rc=$?
  if [ "$rc" != 0 ]; then
    {
      echo "bench: $name FAILED (exit code $rc); its messages:"
      sed 's/^/  /' "$out/$name.err"
    } >&2
    exit 1
  fi
}
echo "== text utilities (ns per byte at 1 MB and 10 MB; goal: within 30% of each other)"
bench bench_xxlib --benchmark_min_time=0.5 >"$out/xxlib"
grep -E '^BM_' "$out/xxlib"
echo
echo "== parser (baseline: the same bytes split in memory into string views)"
bench bench_parser --benchmark_min_time=1 >"$out/parser.all"
grep -E '^(best runs|listing|documents grouped|sub-tags read|read from|taking turns)' "$out/parser.all" | tee "$out/parser"
echo
echo "== panel: open, list, page (baseline: read the same file into fresh memory and split it into views)"
mkdir "$out/work"
TMPDIR=$out/work JX_BENCH_KEEP=1 bench bench_panel >"$out/panel"
grep -v '^kept for the host' "$out/panel"
# The floor program on the very file bench_panel listed (same size, same
# line length), right after it.
floor_out=$(build/bench/readsplit "$(ls -d "$out"/work/jx-bench-panel-*)/docs.txt")
floor=$(sed -n 's/.*read+split views best \([0-9.]*\) s.*/\1/p' <<<"$floor_out")
if [ -z "$floor" ]; then
  echo "bench: the floor program gave no time: $floor_out" >&2
  exit 1
fi
echo "floor program (read into fresh memory, split into views, best of 5): $floor_out"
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
if [ -z "$list" ] || [ -z "$open" ] || [ -z "$peak" ]; then
  echo "bench: bench_panel's output lacks the ListDocs, open or peak figure the ratios below need" >&2
  exit 1
fi
dir=$(ls -d "$out"/work/jx-bench-panel-*)
cp dist/*.lng "$dir/"
# A run that fails has no figure: its time would flatter. list answers 0,
# check 0 or, when the file holds documents with errors, 5.
failed=()
for cmd in "list --json" "check" "list"; do
  rc=0
  # shellcheck disable=SC2086
  /usr/bin/time -f "%e %U %S %M" -o "$out/time" build/bench/zvenhost $cmd "$dir/docs.txt" --module-dir "$dir" \
    --registry "$out/registry" >/dev/null 2>"$out/err" </dev/null || rc=$?
  case "$cmd:$rc" in
    list*:0 | check:0 | check:5) ;;
    *)
      echo "zvenhost $cmd: FAILED (exit code $rc), no figure; its messages:"
      sed 's/^/  /' "$out/err"
      failed+=("$cmd")
      continue
      ;;
  esac
  # time writes a line of its own before the figures when the exit code is
  # not 0.
  read -r wall user sys kb < <(tail -n 1 "$out/time")
  # Processor time (user + system), as the module's figures are.
  awk -v c="$cmd" -v w="$wall" -v s="$(awk -v u="$user" -v y="$sys" 'BEGIN { print u + y }')" -v kb="$kb" \
    -v l="$list" -v o="$open" -v p="$peak" 'BEGIN {
    printf "zvenhost %-11s %.2f s (wall %.2f s) = %.2fx ListDocs, %.2fx open + ListDocs; peak %.0f MB = %.2fx the module'"'"'s\n",
      c ":", s, w, s / l, s / (o + l), kb / 1024, kb / 1024 / p }'
done
echo
# The module asks the host about Esc once per document; the console stand-in
# answers from the queue between real looks at the terminal. The same listing
# with a terminal as standard input (through script) and without one, best of
# three each, taken in turns; then the system calls of each by strace.
echo "== the keyboard check: list --json with a terminal as standard input (goal: <= 1.05x without one)"
if ! command -v script >/dev/null; then
  echo "skipped: 'script' (util-linux) is missing"
else
  # keyboard TTY FILE [PREFIX...]: one listing, PREFIX before the host,
  # standard input a terminal when TTY is 1; the host's exit code is the
  # result.
  keyboard() {
    local tty=$1 file=$2 cmd
    shift 2
    cmd=("$@" build/bench/zvenhost list --json "$dir/docs.txt" --module-dir "$dir" --registry "$out/registry")
    if [ "$tty" = 1 ]; then
      SHELL=/bin/bash script -qec "$(printf '%q ' "${cmd[@]}") >/dev/null 2>$(printf %q "$file.err")" /dev/null </dev/null >/dev/null
    else
      "${cmd[@]}" </dev/null >/dev/null 2>"$file.err"
    fi
  }
  best=(0 0)
  for round in 1 2 3; do
    for tty in 0 1; do
      keyboard "$tty" "$out/kbd" /usr/bin/time -f "%U %S" -o "$out/kbd.time" ||
        { echo "bench: list --json (terminal: $tty) FAILED; its messages:" >&2; sed 's/^/  /' "$out/kbd.err" >&2; exit 1; }
      t=$(awk '{ print $1 + $2 }' "$out/kbd.time")
      best[tty]=$(awk -v b="${best[tty]}" -v t="$t" 'BEGIN { print (b == 0 || t < b) ? t : b }')
    done
  done
  awk -v n="${best[0]}" -v t="${best[1]}" 'BEGIN {
    printf "in a terminal: %.2f s, without one: %.2f s (processor time, best of 3) = %.3fx (goal <= 1.05x)\n", t, n, t / n }'
  if command -v strace >/dev/null; then
    for tty in 0 1; do
      keyboard "$tty" "$out/kbd" strace -f -c -o "$out/strace.$tty" ||
        { echo "bench: list --json under strace FAILED; its messages:" >&2; sed 's/^/  /' "$out/kbd.err" >&2; exit 1; }
    done
    # calls NAME FILE: how often strace -c saw the call.
    calls() { awk -v n="$1" '$NF == n { print $4 }' "$2" | grep . || echo 0; }
    for call in read poll; do
      echo "$call() calls: $(calls "$call" "$out/strace.1") in a terminal, $(calls "$call" "$out/strace.0") without one"
    done
  fi
fi
echo
echo "== the interactive panel: first screen against the module's listing, the sorts, one key press"
bench bench_live build/bench/jxzven.so
echo
echo "== the interactive panel: filters, selection by condition, value counts, a key press (after the listing)"
bench bench_select build/bench/jxzven.so
echo
echo "== the same on a file where most documents have errors (the sample's 46, parse errors and unreadable amounts included)"
bench bench_select build/bench/jxzven.so --all
echo
echo "== reports: check, export --csv and --json, diff (against the module's own listing, each step in a process of its own)"
bench bench_report
echo
echo "== the three ratios"
grep -E '^taking turns' "$out/parser" | grep -oE 'ParseLine costs [0-9.]+x the split \(goal[^)]*\)' || true
items=$(sed -n 's/^the item array alone .*: \([0-9.]*\) s$/\1/p' "$out/panel")
awk -v o="$open" -v l="$list" -v f="$floor" -v i="${items:-0}" 'BEGIN {
  printf "open + ListDocs: %.3f + %.3f = %.3f s = %.2fx the floor program'"'"'s %.3f s (goal: 2x at most); the item array alone %.3f s = %.2fx\n",
    o, l, o + l, (o + l) / f, f, i, i / f }'
grep -hoE '^peak while open and listed: [^;]*' "$out/panel" || true
grep -hoE '^the same in the 32-bit .*' "$out/panel" || true
if [ ${#failed[@]} -gt 0 ]; then
  echo "bench: zvenhost failed in: ${failed[*]}; those figures are missing above"
  exit 1
fi

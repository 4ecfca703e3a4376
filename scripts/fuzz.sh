#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan+UBSan) and fuzzes each in turn
# for the given seconds (default 60). Every reproducer kept in
# fuzz/regressions/<target>/ is run first. Any finding (crash, broken rule,
# leak, timeout, memory blow-up) fails the run and leaves the input in
# <build>/artifacts/.
#
#   scripts/fuzz.sh [seconds-per-target]
#   JX_FUZZ_BUILD   build directory (default build/fuzz)
#   JX_FUZZ_TARGETS targets to run (default: all of fuzz/fuzz_*.cpp)
#   JX_FUZZ_CORPUS  where the growing corpora live (default <build>/corpus);
#                   the seeds in fuzz/corpus/<target>/ are only read
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
secs=${1:-60}
build=${JX_FUZZ_BUILD:-$root/build/fuzz}
work=${JX_FUZZ_CORPUS:-$build/corpus}
jobs=${JX_JOBS:-$(nproc)}
targets=${JX_FUZZ_TARGETS:-$(cd "$root/fuzz" && ls fuzz_*.cpp | sed 's/\.cpp$//')}
if [ -z "${targets//[[:space:]]/}" ]; then
  echo "fuzz: no targets (fuzz/fuzz_*.cpp or JX_FUZZ_TARGETS): nothing would be fuzzed" >&2
  exit 1
fi

# The longest input each target gets: enough for the sample files its seeds
# hold, short enough to keep the runs quick.
max_len() {
  case $1 in
    fuzz_mask) echo 256 ;;
    fuzz_namemask) echo 512 ;;
    fuzz_ini) echo 8192 ;;
    fuzz_parse|fuzz_summary) echo 8192 ;;
    fuzz_panel) echo 16384 ;;
    *) echo 4096 ;;
  esac
}

cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DJX_FUZZ=ON -DJX_BENCH=OFF -DJX_HOST=OFF >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" -j "$jobs" --target $targets

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:symbolize=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Seeds a target takes besides its own: one that reads the input of another
# starts from that one's seeds too.
more_seeds() {
  case $1 in
    fuzz_summary) echo "$root/fuzz/corpus/fuzz_parse" ;;
  esac
}

# The panel's settings lines begin with a setting's name: every name of the
# settings table, read through the tool the dist check uses, goes into the
# target's dictionary, so that the fuzzer sets each one, not only those its
# seeds name.
mkdir -p "$build/artifacts"
${CXX:-c++} -std=c++17 -I"$root" "$root/scripts/cfgtable.cpp" -o "$build/cfgtable"
"$build/cfgtable" | awk -F '\t' '$1 != "messages" && $5 != "-" { printf "\"%s=\"\n", $5 }' >"$build/fuzz_panel.dict"
[ -s "$build/fuzz_panel.dict" ] || { echo "fuzz: the settings table gave no names" >&2; exit 1; }
dict() { [ -f "$build/$1.dict" ] && echo "-dict=$build/$1.dict"; return 0; }

failed=0
for t in $targets; do
  regs=("$root/fuzz/regressions/$t"/*)
  if [ -e "${regs[0]}" ]; then
    echo "fuzz: $t: ${#regs[@]} reproducer(s)"
    if ! "$build/$t" -timeout=10 "${regs[@]}" >"$build/artifacts/$t.regressions.log" 2>&1; then
      tail -40 "$build/artifacts/$t.regressions.log"
      echo "fuzz: $t FAILED on a kept reproducer"
      failed=1
      continue
    fi
  fi
  mkdir -p "$work/$t"
  echo "fuzz: $t for $secs s"
  log="$build/artifacts/$t.log"
  if "$build/$t" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -max_len="$(max_len "$t")" \
       -artifact_prefix="$build/artifacts/$t-" -print_final_stats=1 $(dict "$t") \
       "$work/$t" "$root/fuzz/corpus/$t" $(more_seeds "$t") >"$log" 2>&1; then
    grep -E '^stat::number_of_executed_units|^Done' "$log" | tr '\n' ' '; echo
  else
    tail -60 "$log"
    echo "fuzz: $t FAILED; input in $build/artifacts/$t-*"
    failed=1
  fi
done
if [ "$failed" != 0 ]; then
  echo "fuzz: findings above"
  exit 1
fi
echo "fuzz: no findings"

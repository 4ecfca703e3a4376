#!/usr/bin/env bash
# The shipped 32-bit module's memory, measured where it runs as shipped: the
# i686 zvenhost.exe lists a file of JX_BENCH_DOCS documents (default 100000,
# the sample's documents over and over, numbered anew) with the i686
# jxzven.dll from out/jxzven under 32-bit wine in qemu-i386 emulation. Printed:
# the file's size, the emulated process's peak resident memory for the big
# file and for the sample alone (wine and qemu's own share), and the
# difference per document. Then the listing's growth: the processor time per
# document of listing JX_BENCH_GROWTH documents (default 10000 100000 300000;
# empty skips it). Each size is listed in one process as often as makes the
# largest size (a batch: each listing a fresh start of the module), so every
# process does the same work and the start of wine under emulation, taken
# off as the time of listing the sample, weighs the same in each. Each figure
# is the best of JX_BENCH_TRIES runs (default 2); printed with the time each
# further document took since the size before, and how much the largest
# size's time per document exceeds the smallest's (goal: at most 1.5x).
# Needs scripts/build-windows.sh to have run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
docs=${JX_BENCH_DOCS:-100000}
growth=${JX_BENCH_GROWTH-10000 100000 300000}
tries=${JX_BENCH_TRIES:-2}
build=${JX_WIN_BUILD:-build/win}-i686
out=${JX_OUT:-out}
run=build/win32-bench
for f in "$build/zvenhost.exe" "$out/jxzven/jxzven.dll"; do
  [ -f "$f" ] || { echo "bench-win32: $f is missing (bash scripts/build-windows.sh)" >&2; exit 1; }
done
rm -rf "$run"
mkdir -p "$run"
cp -r "$out/jxzven/." "$run/"
cp "$build/zvenhost.exe" "$run/"

sample=dist/samples/payments.txt
big=$run/documents-$docs.txt
# documents COUNT FILE: the header, then the sample's document lines in turn,
# each with a number of its own; the line that ends the documents closes the
# file.
documents() {
  awk -v n="$1" 'NR == 1 { print; next }
    /^EOF/ { exit }
    { lines[++m] = $0 }
    END {
      for (i = 0; i < n; i++) {
        l = lines[i % m + 1]
        sub(/NU6:[0-9]{6}/, sprintf("NU6:%06d", i % 1000000), l)
        print l
      }
      print "EOF\r"
    }' "$sample" >"$2"
}
documents "$docs" "$big"
for n in $growth; do
  documents "$n" "$run/growth-$n.txt"
done

# shellcheck source=wine32-env.sh
. scripts/wine32-env.sh
jx_wine32_init
# peak KIND FILE [COUNT]: the emulated zvenhost lists FILE (which holds COUNT
# documents); its peak resident memory in kB, its wall time and its user and
# system processor time go to $run/KIND.time. A run that fails, or lists another count, has no figure:
# the script stops with its messages.
peak() {
  local log=$run/$1.time rc=0 listed
  TZ=UTC /usr/bin/time -f '%M %e %U %S' -o "$log" "${JX_WINE_LOCALE[@]}" "$JX_QEMU" -R "$JX_QEMU_RESERVE" -L / \
    "$JX_WINE32" "$run/zvenhost.exe" list "$2" --json --registry "$run/registry" </dev/null >"$run/$1.json" \
    2>"$run/$1.err" || rc=$?
  listed=$(grep -c '"user_data":' "$run/$1.json" || true)
  if [ "$rc" != 0 ] || [ "$listed" != "${3:-$listed}" ]; then
    echo "bench-win32: the listing of $2 ended with exit code $rc, $listed documents listed${3:+ of $3}:" >&2
    sed 's/^/  /' "$run/$1.err" >&2
    jx_wine32_stop
    exit 1
  fi
}
peak sample "$root/$sample"
peak big "$root/$big" "$docs"
# taken KIND: the processor and the wall time of the run $run/KIND.time
# tells.
taken() { awk '{ print $3 + $4, $2 }' "$run/$1.time"; }
# least BEST NEW: of two "processor wall" pairs, the one with less processor
# time (NEW when BEST is empty).
least() { awk -v b="$1" -v t="$2" 'BEGIN { split(b, x, " "); split(t, y, " "); print (b == "" || y[1] < x[1]) ? t : b }'; }
# best KIND FILE [COUNT]: the processor and wall time of the one of $tries
# listings that took the least processor time.
best() {
  local b="" i
  for ((i = 0; i < tries; i++)); do
    peak "$@"
    b=$(least "$b" "$(taken "$1")")
  done
  echo "$b"
}
# batch N REPS: best's figures for $tries processes, each listing
# the file of N documents REPS times in one batch. A run that fails, or a
# listing of another count, has no figure: the script stops with its messages.
batch() {
  local n=$1 reps=$2 b="" i k rc listed list=$run/growth-$1.batch res=$run/growth-$1.out
  : >"$list"
  for ((k = 0; k < reps; k++)); do
    printf 'list "%s" --json --registry "%s"\n' "$root/$run/growth-$n.txt" "$root/$run/registry" >>"$list"
  done
  for ((i = 0; i < tries; i++)); do
    rm -rf "$res"
    rc=0
    TZ=UTC /usr/bin/time -f '%M %e %U %S' -o "$run/growth-$n.time" "${JX_WINE_LOCALE[@]}" "$JX_QEMU" \
      -R "$JX_QEMU_RESERVE" -L / "$JX_WINE32" "$run/zvenhost.exe" batch "$root/$list" --out "$root/$res" \
      </dev/null >/dev/null 2>"$run/growth-$n.err" || rc=$?
    for ((k = 1; k <= reps; k++)); do
      listed=$(grep -c '"user_data":' "$res/$k.out" 2>/dev/null || true)
      if [ "$rc" != 0 ] || [ "$listed" != "$n" ]; then
        echo "bench-win32: the batch listing $n documents $reps times ended with exit code $rc;" \
          "listing $k listed ${listed:-nothing}:" >&2
        sed 's/^/  /' "$run/growth-$n.err" "$res/$k.err" >&2 2>/dev/null || true
        jx_wine32_stop
        exit 1
      fi
    done
    b=$(least "$b" "$(taken "growth-$n")")
  done
  echo "$b"
}
declare -A took
if [ -n "$growth" ]; then
  largest=0
  for n in $growth; do
    [ "$n" -le "$largest" ] || largest=$n
  done
  start=$(best start "$root/$sample")
  for n in $growth; do
    took[$n]=$(batch "$n" $(((largest + n - 1) / n)))
  done
fi
jx_wine32_stop
read -r small small_s _ <"$run/sample.time"
read -r large large_s _ <"$run/big.time"
bytes=$(stat -c %s "$big")
echo "file: $docs documents, $bytes bytes ($((bytes / docs)) per document)"
echo "peak resident memory of the emulated zvenhost listing it: $((large / 1024)) MB (${large_s} s)"
echo "the same for the sample alone (wine and qemu themselves): $((small / 1024)) MB (${small_s} s)"
echo "the listing's share: $(((large - small) / 1024)) MB, $(((large - small) * 1024 / docs)) bytes per document," \
  "$(awk -v d=$((large - small)) -v b="$bytes" 'BEGIN { printf "%.2f", d * 1024 / b }') times the file"
if [ -n "$growth" ]; then
  echo
  read -r start_cpu start_wall <<<"$start"
  echo "the listing's growth (the run of least processor time of $tries, less the ${start_cpu} s" \
    "(${start_wall} s wall) of listing the sample; each size listed in one process as often as makes" \
    "$largest documents):"
  first=""
  for n in $growth; do
    reps=$(((largest + n - 1) / n))
    read -r c w <<<"${took[$n]}"
    per=$(awk -v t="$c" -v s="$start_cpu" -v d=$((n * reps)) 'BEGIN { printf "%.2f", (t - s) * 1e6 / d }')
    wper=$(awk -v t="$w" -v s="$start_wall" -v d=$((n * reps)) 'BEGIN { printf "%.2f", (t - s) * 1e6 / d }')
    [ -n "$first" ] || first=$per
    last=$per
    printf '  %7d documents x %2d: %6.2f s, %6.2f us per document (wall %6.2f s, %6.2f us)\n' \
      "$n" "$reps" "$c" "$per" "$w" "$wper"
  done
  awk -v a="$first" -v b="$last" 'BEGIN {
    if (a > 0) printf "processor time per document, largest against smallest: %.2fx (goal <= 1.5x)\n", b / a
    else print "time per document, largest against smallest: no figure (the smallest took no time beyond the start)" }'
fi

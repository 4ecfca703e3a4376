#!/usr/bin/env bash
# The shipped 32-bit module's memory, measured where it runs as shipped: the
# i686 zvenhost.exe lists a file of JX_BENCH_DOCS documents (default 100000,
# the sample's documents over and over, numbered anew) with the i686
# jxzven.dll from out/jxzven under 32-bit wine in qemu-i386 emulation. Printed:
# the file's size, the emulated process's peak resident memory for the big
# file and for the sample alone (wine and qemu's own share), and the
# difference per document. Needs scripts/build-windows.sh to have run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
docs=${JX_BENCH_DOCS:-100000}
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
# The header, then the sample's document lines in turn, each with a number of
# its own; the line that ends the documents closes the file.
awk -v n="$docs" 'NR == 1 { print; next }
  /^EOF/ { exit }
  { lines[++m] = $0 }
  END {
    for (i = 0; i < n; i++) {
      l = lines[i % m + 1]
      sub(/NU6:[0-9]{6}/, sprintf("NU6:%06d", i % 1000000), l)
      print l
    }
    print "EOF\r"
  }' "$sample" >"$big"

# shellcheck source=wine32-env.sh
. scripts/wine32-env.sh
jx_wine32_init
# peak KIND FILE [COUNT]: the emulated zvenhost lists FILE (which holds COUNT
# documents); its peak resident memory in kB and its wall time go to
# $run/KIND.time. A run that fails, or lists another count, has no figure:
# the script stops with its messages.
peak() {
  local log=$run/$1.time rc=0 listed
  TZ=UTC /usr/bin/time -f '%M %e' -o "$log" "${JX_WINE_LOCALE[@]}" "$JX_QEMU" -R "$JX_QEMU_RESERVE" -L / \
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
jx_wine32_stop
read -r small small_s <"$run/sample.time"
read -r large large_s <"$run/big.time"
bytes=$(stat -c %s "$big")
echo "file: $docs documents, $bytes bytes ($((bytes / docs)) per document)"
echo "peak resident memory of the emulated zvenhost listing it: $((large / 1024)) MB (${large_s} s)"
echo "the same for the sample alone (wine and qemu themselves): $((small / 1024)) MB (${small_s} s)"
echo "the listing's share: $(((large - small) / 1024)) MB, $(((large - small) * 1024 / docs)) bytes per document," \
  "$(awk -v d=$((large - small)) -v b="$bytes" 'BEGIN { printf "%.2f", d * 1024 / b }') times the file"

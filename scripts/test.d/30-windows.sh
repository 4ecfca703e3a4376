#!/usr/bin/env bash
# The Windows side: both cross builds and the distribution, the shipped DLL's
# export and import tables, then the unit tests as Windows programs under wine
# (x86-64 here; the 32-bit ones run in stage 45, under emulation).
# JX_WIN_TESTS=OFF skips the wine runs: the stage then ends with exit code 77
# after the builds, and scripts/test.sh counts it as skipped.
set -euo pipefail
JX_ROOT=${JX_ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$JX_ROOT"
export JX_ROOT
jobs=${JX_JOBS:-$(nproc)}
build=${JX_WIN_BUILD:-build/win}
out=${JX_OUT:-out}
t0=$SECONDS
step() { echo "30-windows: $1 ($((SECONDS - t0)) s)"; t0=$SECONDS; }
fail() { echo "30-windows: FAILED: $*" >&2; exit 1; }

timeout -k 10 2400 bash scripts/build-windows.sh || fail "build-windows.sh"
step "cross builds and distribution"

bash scripts/check-exports.sh "$out/jxzven/jxzven.dll" || fail "the shipped i686 DLL"
bash scripts/check-exports.sh "$out/jxzven-x64/jxzven.dll" || fail "the x86-64 DLL"
format=$(i686-w64-mingw32-objdump -f "$out/jxzven/jxzven.dll" | sed -n 's/.*file format //p')
[ "$format" = pei-i386 ] || fail "the shipped DLL is $format, the host is 32-bit"
zip=$(ls "$out"/jxzven-*.zip)
listing=$(unzip -Z1 "$zip")
for f in jxzven/jxzven.dll jxzven/zven3.ini; do
  grep -qx "$f" <<<"$listing" || fail "$zip lacks $f"
done
grep -q '^jxzven/[^/]*\.lng$' <<<"$listing" || fail "$zip lacks a language file"
grep -q '^jxzven/[^/]*\.hlf$' <<<"$listing" || fail "$zip lacks a help file"
step "export tables and $zip"

if [ "${JX_WIN_TESTS:-ON}" = OFF ]; then
  echo "30-windows: wine runs skipped (JX_WIN_TESTS=OFF); the builds and export tables were checked"
  exit 77
fi
# shellcheck source=../wine-env.sh
. scripts/wine-env.sh
jx_wine_init || fail "wine prefix"
step "wine prefix"
jx_wine "$build-x64/jx_wine_probe.exe" || fail "wine does not show the Russian code pages"

timeout -k 10 2400 cmake --build "$build-x64" -j "$jobs" --target jx_win_tests ||
  fail "the unit tests do not build for Windows (a Linux-only test file goes into JX_WIN_TESTS_SKIP)"
step "unit tests built for Windows"

status=0
ctest --test-dir "$build-x64" -L wine --no-tests=error --output-on-failure -j "$jobs" --timeout 600 || status=$?
[ "$status" = 0 ] || { jx_wine_stop; fail "unit tests under wine"; }
step "unit tests under wine"

# The end-to-end cases again, with the Windows host emulator and module; a
# build without them fails here rather than passing unrun.
fakemod=$build-x64/fakemod/zvenfake.dll
for f in "$build-x64/zvenhost.exe" "$fakemod"; do
  [ -f "$f" ] || { jx_wine_stop; fail "no $f: the end-to-end cases cannot run under wine"; }
done
ZVENHOST="bash $JX_ROOT/scripts/wine-env.sh run $build-x64/zvenhost.exe" JX_BUILD_DIR="$build-x64" \
  JX_FAKEMOD="$fakemod" timeout -k 10 1200 bash tests/e2e/run.sh || status=$?
[ "$status" = 0 ] || { jx_wine_stop; fail "end-to-end cases under wine"; }
step "end-to-end cases under wine"
jx_wine_stop

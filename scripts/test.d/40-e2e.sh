#!/usr/bin/env bash
# The end-to-end cases once more with the x86-64 Windows build under wine,
# compared byte for byte with the Linux build's outputs (ctest ran the Linux
# side already). Needs the builds of stages 10 and 30; JX_WIN_TESTS=OFF skips
# (exit code 77: scripts/test.sh counts the stage as skipped).
set -euo pipefail
JX_ROOT=${JX_ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$JX_ROOT"
linux=build/linux
win=${JX_WIN_BUILD:-build/win}-x64
if [ "${JX_WIN_TESTS:-ON}" = OFF ]; then
  echo "40-e2e: wine comparison skipped (JX_WIN_TESTS=OFF)"
  exit 77
fi
cmake --build "$win" -j "${JX_JOBS:-$(nproc)}" --target zvenhost zvenfake jxzven
timeout -k 10 1800 bash tests/e2e/compare.sh "$linux" "$win"

# The panel's scenarios marked to run under wine too (their screens show no
# letters beyond ASCII), with the Windows host in wine's terminal console
# (host/README.md says why the others run on Linux only).
mapfile -t wine_cases < <(bash tests/e2e/panel.sh --list-wine)
if [ ${#wine_cases[@]} = 0 ]; then
  echo "40-e2e: FAILED: tests/e2e/panel.sh marks no scenario to run under wine" >&2
  exit 1
fi
echo "== the interactive panel under wine: ${wine_cases[*]}"
wdir=$win
[[ $wdir = /* ]] || wdir=$JX_ROOT/$wdir
JX_WINE_HOST=$wdir/zvenhost.exe JX_FAKEMOD=$wdir/fakemod/zvenfake.dll ZVENHOST=$JX_ROOT/tests/e2e/wine-host.sh \
  JX_PANEL_WAIT=90 timeout -k 10 1200 bash tests/e2e/panel.sh "${wine_cases[@]}"

#!/usr/bin/env bash
# The end-to-end cases once more with the x86-64 Windows build under wine,
# compared byte for byte with the Linux build's outputs (ctest ran the Linux
# side already). Needs the builds of stages 10 and 30; JX_WIN_TESTS=OFF skips.
set -euo pipefail
JX_ROOT=${JX_ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$JX_ROOT"
linux=build/linux
win=${JX_WIN_BUILD:-build/win}-x64
if [ "${JX_WIN_TESTS:-ON}" = OFF ]; then
  echo "40-e2e: wine comparison skipped (JX_WIN_TESTS=OFF)"
  exit 0
fi
cmake --build "$win" -j "${JX_JOBS:-$(nproc)}" --target zvenhost zvenfake jxzven
timeout -k 10 1800 bash tests/e2e/compare.sh "$linux" "$win"

# The panel's scenarios whose screens show no letters beyond ASCII, with the
# Windows host in wine's terminal console (host/README.md says why the others
# run on Linux only).
echo "== the interactive panel under wine"
wdir=$win
[[ $wdir = /* ]] || wdir=$JX_ROOT/$wdir
JX_WINE_HOST=$wdir/zvenhost.exe JX_FAKEMOD=$wdir/fakemod/zvenfake.dll ZVENHOST=$JX_ROOT/tests/e2e/wine-host.sh \
  JX_PANEL_WAIT=90 timeout -k 10 1200 bash tests/e2e/panel.sh open view_page help_contents cancel_listing \
  sigterm_is_sane crash_is_sane info_totals filter_errors

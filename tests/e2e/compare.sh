#!/usr/bin/env bash
# Runs the end-to-end cases with the Linux build and with the x86-64 Windows
# build under wine, and compares every output byte for byte: listings, pages,
# check reports and dialog transcripts, every exit code and the messages that
# name no file, must be the same on both.
#
#   compare.sh LINUX_BUILD_DIR WINDOWS_BUILD_DIR [CASE...]
#
# WINDOWS_BUILD_DIR holds zvenhost.exe, jxzven.dll and fakemod/zvenfake.dll.
# JX_COMPARE_WINE names the script that runs them (default
# scripts/wine-env.sh, x86-64; scripts/wine32-env.sh runs i686 programs), with
# its own prefix. JX_COMPARE_BATCH=1 runs the Windows side as one zvenhost
# batch, for a wine that is slow to start.
set -uo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
if [ $# -lt 2 ]; then
  echo "usage: $0 LINUX_BUILD_DIR WINDOWS_X64_BUILD_DIR [CASE...]" >&2
  exit 2
fi
linux=$(cd "$1" && pwd) || exit 2
win=$(cd "$2" && pwd) || exit 2
shift 2
for f in "$linux/zvenhost" "$win/zvenhost.exe" "$win/jxzven.dll" "$win/fakemod/zvenfake.dll"; do
  [ -e "$f" ] || { echo "compare: $f is missing" >&2; exit 2; }
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

status=0
echo "== Linux"
JX_BUILD_DIR=$linux JX_E2E_OUT=$out/linux bash "$ROOT/tests/e2e/run.sh" "$@" || status=1
echo "== wine"
runner=${JX_COMPARE_WINE:-$ROOT/scripts/wine-env.sh}
ZVENHOST="bash $runner run $win/zvenhost.exe" JX_FAKEMOD=$win/fakemod/zvenfake.dll JX_E2E_OUT=$out/wine \
  JX_E2E_BATCH=${JX_COMPARE_BATCH:-} bash "$ROOT/tests/e2e/run.sh" "$@" || status=1

echo "== Linux against wine"
same=0
linux_only=0
# Most messages name files of their own system; these hold none, so their
# words are compared too.
same_err=(set_never_touches_store.typo.err)
for f in "$out/linux"/*.out "$out/linux"/*.rc "${same_err[@]/#/$out/linux/}"; do
  name=$(basename "$f")
  # The usage text names the module file of its own system.
  [[ "$name" = host_args.help.* || "$name" = host_args.help_ru.* || "$name" = host_args.help_list.* ]] && continue
  # The batch report repeats each command line, which names the module file
  # of its own build and a temporary store.
  [[ "$name" = host_batch.report.* ]] && continue
  # The warning of a missing dictionary names it by its full path.
  [[ "$name" = reports_ru.nodict.out ]] && continue
  # Cases that only run here (console keys) have no wine output.
  [ -e "$out/wine/$name" ] || { linux_only=$((linux_only + 1)); continue; }
  if cmp -s "$f" "$out/wine/$name"; then
    same=$((same + 1))
  else
    echo "  differs: $name"
    diff <(cat -A "$f") <(cat -A "$out/wine/$name") | head -10 | sed 's/^/    /'
    status=1
  fi
done
echo "  $same outputs the same; $linux_only more from cases that run on Linux alone"
# A run that compared nothing passes nothing.
if [ "$same" = 0 ]; then
  echo "  FAIL no output was compared"
  status=1
fi
exit $status

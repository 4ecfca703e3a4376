#!/usr/bin/env bash
# Runs the Windows zvenhost.exe under wine as if it were the Linux program, for
# the panel scenarios: panel.sh starts this script in place of the host.
#
# JX_WINE_HOST  the zvenhost.exe to run (x86-64)
#
# The host's temporary folders go to wine's own temporary folder, not to
# TMPDIR. What this run leaves there is moved into TMPDIR afterwards, so the
# scenarios' check for folders left behind sees it as it does on Linux.
JX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
. "$JX_ROOT/scripts/wine-env.sh"
case_tmp=${TMPDIR:-}
# wine keeps its server's socket under TMPDIR: that is no leftover of ours.
export TMPDIR=$WINEPREFIX/.jx-tmp
mkdir -p "$TMPDIR"
jx_wine_init >/dev/null || exit 1
wtemp=$WINEPREFIX/drive_c/users/${USER:-$(id -un)}/Temp
[ -d "$wtemp" ] || wtemp=$(ls -d "$WINEPREFIX"/drive_c/users/*/Temp 2>/dev/null | head -1)
before=$(ls -A "$wtemp" 2>/dev/null)
# The terminal console of wine shows text through the locale: C.UTF-8 shows
# box lines as they are.
# It runs as a child, so that the leftovers can be moved when it ends; a
# signal sent to this script is passed on to it.
LANG=C.UTF-8 LC_ALL=C.UTF-8 "$JX_WINE64" "$JX_WINE_HOST" "$@" <&0 &
child=$!
trap 'kill -TERM "$child" 2>/dev/null' TERM
trap 'kill -INT "$child" 2>/dev/null' INT
while :; do
  wait "$child"
  rc=$?
  kill -0 "$child" 2>/dev/null || break
done
if [ -n "$case_tmp" ] && [ -d "$wtemp" ]; then
  comm -13 <(printf '%s\n' "$before" | sort) <(ls -A "$wtemp" | sort) | while IFS= read -r name; do
    [ -n "$name" ] && mv "$wtemp/$name" "$case_tmp/" 2>/dev/null
  done
fi
exit "$rc"

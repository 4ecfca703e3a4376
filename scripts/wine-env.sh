#!/usr/bin/env bash
# Runs x86-64 Windows programs under wine64 in a private prefix that looks like
# a Russian Windows (OEM code page 866, ANSI 1251), without a display.
#
# Sourced:  . scripts/wine-env.sh; jx_wine_init; jx_wine prog.exe args...
# Called:   bash scripts/wine-env.sh init
#           bash scripts/wine-env.sh run prog.exe args...
#           bash scripts/wine-env.sh stop
#
# JX_WINEPREFIX chooses the prefix (default build/wine in the source tree);
# JX_WINE_TIMEOUT bounds every wine start in seconds (default 300).
# Only the 64-bit loader is used: this machine cannot run 32-bit code.

JX_ROOT=${JX_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
export WINEPREFIX=${JX_WINEPREFIX:-$JX_ROOT/build/wine}
export WINEDEBUG=-all
export WINEARCH=win64
# No Mono or Gecko download prompts on the first start, no window on screen.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# The locale only selects wine's code pages; no glibc locale needs to exist.
# Wine takes them from LC_ALL (LANG alone is not enough when the locale is not
# installed); it is given to wine only, so the shell does not try to load it.
JX_WINE_LOCALE=(env LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8)
unset DISPLAY WAYLAND_DISPLAY
JX_WINE64=${JX_WINE64:-/usr/lib/wine/wine64}
JX_WINESERVER=${JX_WINESERVER:-/usr/lib/wine/wineserver}
JX_WINE_TIMEOUT=${JX_WINE_TIMEOUT:-300}

# Creates the prefix once (about 10 s), bounded by the timeout.
jx_wine_init() {
  if [ ! -x "$JX_WINE64" ]; then
    echo "wine-env: $JX_WINE64 is missing (install wine64)" >&2
    return 1
  fi
  if [ -f "$WINEPREFIX/system.reg" ] && [ -f "$WINEPREFIX/.jx-ready" ]; then
    return 0
  fi
  mkdir -p "$WINEPREFIX"
  local start=$SECONDS
  if ! timeout -k 10 "$JX_WINE_TIMEOUT" "${JX_WINE_LOCALE[@]}" "$JX_WINE64" wineboot --init </dev/null >"$WINEPREFIX/.jx-boot.log" 2>&1; then
    echo "wine-env: creating the prefix $WINEPREFIX failed or timed out; log:" >&2
    tail -n 20 "$WINEPREFIX/.jx-boot.log" >&2
    return 1
  fi
  # wineboot returns before the registry is written out; the server flushes it
  # when it ends.
  timeout -k 5 60 "$JX_WINESERVER" -w || true
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "wine-env: the prefix $WINEPREFIX has no registry after the first start" >&2
    return 1
  fi
  touch "$WINEPREFIX/.jx-ready"
  echo "wine-env: prefix $WINEPREFIX ready in $((SECONDS - start)) s" >&2
}

# Runs one x86-64 Windows program, bounded by the timeout; the program's exit
# code is the result (124 on timeout).
jx_wine() {
  jx_wine_init || return 1
  timeout -k 10 "$JX_WINE_TIMEOUT" "${JX_WINE_LOCALE[@]}" "$JX_WINE64" "$@" </dev/null
}

# Waits for this prefix's wine server to end (it lingers a few seconds).
jx_wine_stop() {
  timeout -k 5 30 "$JX_WINESERVER" -w 2>/dev/null || true
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  cmd=${1:-}
  shift || true
  case $cmd in
    init) jx_wine_init ;;
    run) jx_wine "$@" ;;
    stop) jx_wine_stop ;;
    *) echo "usage: $0 init | run prog.exe [args...] | stop" >&2; exit 2 ;;
  esac
fi

#!/usr/bin/env bash
# Runs x86-64 Windows programs under wine64 in a private prefix that looks like
# a Russian Windows (OEM code page 866, ANSI 1251), without a display.
#
# Sourced:  . scripts/wine-env.sh; jx_wine_init; jx_wine prog.exe args...
# Called:   bash scripts/wine-env.sh init
#           bash scripts/wine-env.sh run prog.exe args...
#           bash scripts/wine-env.sh console prog.exe args...  (with a console)
#           bash scripts/wine-env.sh stop
#
# JX_WINEPREFIX chooses the prefix (default build/wine in the source tree);
# JX_WINE_TIMEOUT bounds every wine start in seconds (default 300).
# Only the 64-bit loader is used here: this kernel cannot run 32-bit code,
# which scripts/wine32-env.sh runs under emulation.

JX_ROOT=${JX_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
export WINEPREFIX=${JX_WINEPREFIX:-$JX_ROOT/build/wine}
export WINEDEBUG=-all
export WINEARCH=win64
# No Mono or Gecko download prompts on the first start, no window on screen.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# The Russian locale gives wine its code pages (and its LC_ALL name alone is
# enough for that), but wine also converts file names through the locale's
# character set: without a real UTF-8 locale no file name beyond ASCII can be
# created. When the system has no ru_RU.UTF-8, one is compiled once into the
# prefix folder and found through LOCPATH. It is given to wine only, so the
# shell does not try to load it.
JX_WINE_LOCALE=(env LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8)
jx_wine_locale() {
  local dir=$WINEPREFIX/.jx-locale
  if locale -a 2>/dev/null | grep -qix 'ru_RU\.utf-\?8'; then
    return 0
  fi
  if [ ! -f "$dir/ru_RU.UTF-8/LC_CTYPE" ]; then
    if command -v localedef >/dev/null && [ -f /usr/share/i18n/locales/ru_RU ]; then
      mkdir -p "$dir"
      localedef -i ru_RU -f UTF-8 "$dir/ru_RU.UTF-8" >/dev/null 2>&1 || true
    fi
  fi
  if [ -f "$dir/ru_RU.UTF-8/LC_CTYPE" ]; then
    JX_WINE_LOCALE=(env LOCPATH="$dir" LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8)
  else
    echo "wine-env: no ru_RU.UTF-8 locale (Debian package 'locales'): file names beyond ASCII will fail" >&2
  fi
}
JX_WINE64=${JX_WINE64:-/usr/lib/wine/wine64}
JX_WINESERVER=${JX_WINESERVER:-/usr/lib/wine/wineserver}
JX_WINE_TIMEOUT=${JX_WINE_TIMEOUT:-300}

# Starts the prefix's wine server to stay a while after its last program.
# Debian's wineserver wrapper, which wine starts by itself, gives the server
# -p0: it ends as the last program does, so each program of a series met a
# server on its way out, and now and then lost it ("wine client error:0:
# recvmsg: ..."). A server started here serves the whole series; starting one
# when one runs already changes nothing.
JX_WINESERVER_BIN=${JX_WINESERVER_BIN:-/usr/lib/wine/wineserver64}
jx_wine_server() {
  [ -x "$JX_WINESERVER_BIN" ] || return 0
  "$JX_WINESERVER_BIN" -p"${JX_WINE_LINGER:-20}" </dev/null >/dev/null 2>&1 || true
}

# Creates the prefix once (about 10 s), bounded by the timeout.
jx_wine_init() {
  if [ ! -x "$JX_WINE64" ]; then
    echo "wine-env: $JX_WINE64 is missing (install wine64)" >&2
    return 1
  fi
  mkdir -p "$WINEPREFIX"
  jx_wine_locale
  if [ -f "$WINEPREFIX/system.reg" ] && [ -f "$WINEPREFIX/.jx-ready" ]; then
    jx_wine_server
    return 0
  fi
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
  jx_wine_server
  echo "wine-env: prefix $WINEPREFIX ready in $((SECONDS - start)) s" >&2
}

# Runs one x86-64 Windows program, bounded by the timeout; the program's exit
# code is the result (124 on timeout).
jx_wine() {
  jx_wine_init || return 1
  timeout -k 10 "$JX_WINE_TIMEOUT" "${JX_WINE_LOCALE[@]}" "$JX_WINE64" "$@" </dev/null
}

# Runs one x86-64 console program with a console of its own: input comes from
# a pseudo-terminal (so WriteConsoleInput, PeekConsoleInput and the other
# console calls work as on Windows), output goes to a file that is shown when
# the program ends. The program's exit code is the result (124 on timeout).
jx_wine_console() {
  jx_wine_init || return 1
  command -v script >/dev/null || { echo "wine-env: 'script' (util-linux) is missing" >&2; return 1; }
  local log rc=0 cmd
  log=$(mktemp "${TMPDIR:-/tmp}/jx-wine.XXXXXX")
  cmd=$(printf '%q ' "${JX_WINE_LOCALE[@]}" "$JX_WINE64" "$@")
  SHELL=/bin/bash timeout -k 10 "$JX_WINE_TIMEOUT" script -qec "$cmd >$(printf %q "$log") 2>&1" /dev/null </dev/null >/dev/null || rc=$?
  cat "$log"
  rm -f "$log"
  return "$rc"
}

# Waits for this prefix's wine server to end (it lingers JX_WINE_LINGER
# seconds after the last program).
jx_wine_stop() {
  timeout -k 5 60 "$JX_WINESERVER" -w 2>/dev/null || true
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  cmd=${1:-}
  shift || true
  case $cmd in
    init) jx_wine_init ;;
    run) jx_wine "$@" ;;
    console) jx_wine_console "$@" ;;
    stop) jx_wine_stop ;;
    *) echo "usage: $0 init | run|console prog.exe [args...] | stop" >&2; exit 2 ;;
  esac
fi

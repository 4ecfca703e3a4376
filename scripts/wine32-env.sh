#!/usr/bin/env bash
# Runs 32-bit (i686) Windows programs, the kind the shipped module is: 32-bit
# wine under qemu-i386 user-mode emulation (this kernel cannot execute 32-bit
# code), in a prefix that looks like a Russian Windows (OEM code page 866,
# ANSI 1251), without a display.
#
# Sourced:  . scripts/wine32-env.sh; jx_wine32_init; jx_wine32 prog.exe args...
# Called:   bash scripts/wine32-env.sh init
#           bash scripts/wine32-env.sh run prog.exe args...
#           bash scripts/wine32-env.sh console prog.exe args...  (with a console)
#           bash scripts/wine32-env.sh stop
#
# JX_WINE32_PREFIX chooses the prefix (default build/wine32 in the source
# tree); JX_WINE32_TIMEOUT bounds every start in seconds (default 1200);
# JX_QEMU_RESERVE is the guest address space qemu sets aside (see below).
#
# wineboot cannot start a second emulated process, so the prefix is never
# booted: its system folder only links wine's own 32-bit DLLs and programs,
# and the registry starts empty. The x86-64 stages keep their own prefix
# (scripts/wine-env.sh).

# The locale handling (and the Russian locale compiled on demand) is the
# x86-64 side's; everything else is set anew below.
# shellcheck source=wine-env.sh
. "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
export WINEPREFIX=${JX_WINE32_PREFIX:-$JX_ROOT/build/wine32}
export WINEARCH=win32
# The 64-bit server serves 32-bit clients; the emulated loader must not exec
# itself again (qemu would not follow).
export WINESERVER=/usr/lib/wine/wineserver64
export WINELOADERNOEXEC=1
JX_QEMU=${JX_QEMU:-qemu-i386}
JX_WINE32=${JX_WINE32:-/usr/lib/wine/wine}
JX_WINE32_DLLS=${JX_WINE32_DLLS:-/usr/lib/i386-linux-gnu/wine/i386-windows}
JX_WINE32_TIMEOUT=${JX_WINE32_TIMEOUT:-1200}
# qemu gives a 32-bit program the whole 4 GB by default, and wine, at every
# start, probes that space for room in steps that qemu answers by walking its
# page table: about 45 s of processor time. The program's own 2 GB and 128 MB
# above them for wine's libraries are enough, and cut a start to about 7 s.
JX_QEMU_RESERVE=${JX_QEMU_RESERVE:-0x88000000}

jx_wine32_init() {
  local tool
  for tool in "$JX_QEMU" "$JX_WINE32" "$WINESERVER"; do
    if ! command -v "$tool" >/dev/null; then
      echo "wine32-env: $tool is missing (scripts/deps.sh installs qemu-user and wine32:i386)" >&2
      return 1
    fi
  done
  if ! ls "$JX_WINE32_DLLS"/kernel32.dll >/dev/null 2>&1; then
    echo "wine32-env: no 32-bit wine DLLs in $JX_WINE32_DLLS (install wine32:i386)" >&2
    return 1
  fi
  local sys=$WINEPREFIX/drive_c/windows/system32
  mkdir -p "$sys"
  jx_wine_locale
  if [ ! -e "$sys/kernel32.dll" ] || [ ! -f "$WINEPREFIX/.jx-ready" ]; then
    ln -sf "$JX_WINE32_DLLS"/*.dll "$JX_WINE32_DLLS"/*.exe "$sys/"
    touch "$WINEPREFIX/.jx-ready"
  fi
  JX_WINESERVER_BIN=$WINESERVER jx_wine_server
}

# Runs one i686 Windows program, bounded by the timeout; the program's exit
# code is the result (124 on timeout).
jx_wine32() {
  jx_wine32_init || return 1
  timeout -k 10 "$JX_WINE32_TIMEOUT" "${JX_WINE_LOCALE[@]}" "$JX_QEMU" -R "$JX_QEMU_RESERVE" -L / \
    "$JX_WINE32" "$@" </dev/null
}

# The same with a console of its own (see jx_wine_console in wine-env.sh).
jx_wine32_console() {
  jx_wine32_init || return 1
  command -v script >/dev/null || { echo "wine32-env: 'script' (util-linux) is missing" >&2; return 1; }
  local log rc=0 cmd
  log=$(mktemp "${TMPDIR:-/tmp}/jx-wine32.XXXXXX")
  cmd=$(printf '%q ' "${JX_WINE_LOCALE[@]}" "$JX_QEMU" -R "$JX_QEMU_RESERVE" -L / "$JX_WINE32" "$@")
  SHELL=/bin/bash timeout -k 10 "$JX_WINE32_TIMEOUT" script -qec "$cmd >$(printf %q "$log") 2>&1" /dev/null </dev/null >/dev/null ||
    rc=$?
  cat "$log"
  rm -f "$log"
  return "$rc"
}

jx_wine32_stop() {
  timeout -k 5 30 "$WINESERVER" -w 2>/dev/null || true
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  cmd=${1:-}
  shift || true
  case $cmd in
    init) jx_wine32_init ;;
    run) jx_wine32 "$@" ;;
    console) jx_wine32_console "$@" ;;
    stop) jx_wine32_stop ;;
    *) echo "usage: $0 init | run|console prog.exe [args...] | stop" >&2; exit 2 ;;
  esac
fi

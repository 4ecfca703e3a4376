#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks for building and testing jxzven.
#   deps.sh          the Linux build, tests, benchmarks, Windows builds, 64-bit wine
#   deps.sh --build  only what the Linux build of the module and zvenhost needs
#   deps.sh test     everything, and what only the tests need: 32-bit wine (an i386
#                    package), qemu's user-mode emulation, which runs it on a
#                    kernel without 32-bit support, and strace, which shows how
#                    temporary files are made
set -euo pipefail
build=(cmake g++ make libcli11-dev nlohmann-json3-dev libncurses-dev)
pkgs=("${build[@]}" pkg-config tmux libgtest-dev libgmock-dev googletest libbenchmark-dev
      clang libclang-rt-dev valgrind zip unzip locales util-linux python3
      g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-win32 wine64)
SUDO=""; [ "$(id -u)" = 0 ] || SUDO=sudo
[ "${1:-}" = --build ] && pkgs=("${build[@]}")
if [ "${1:-}" = test ]; then
  pkgs+=(qemu-user wine32:i386 strace chromium)
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    echo "deps: adding the i386 architecture for 32-bit wine"
    $SUDO dpkg --add-architecture i386
  fi
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "deps: installing ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

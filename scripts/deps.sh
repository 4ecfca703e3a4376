#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks for building and testing jxzven.
set -euo pipefail
pkgs=(cmake g++ make pkg-config libncurses-dev tmux libgtest-dev libgmock-dev googletest libbenchmark-dev
      clang libclang-rt-dev valgrind zip unzip locales util-linux python3 nlohmann-json3-dev
      g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-win32 wine64)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "deps: installing ${missing[*]}"
  SUDO=""; [ "$(id -u)" = 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

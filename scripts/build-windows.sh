#!/usr/bin/env bash
# Cross-builds jxzven for Windows and packs what a FAR Manager user installs:
#   out/jxzven/               jxzven.dll (i686, Release, stripped, with its
#                             version resource), zvenhost.exe (i686: the host
#                             emulator, to try the DLL without FAR; the same
#                             version resource), the
#                             language and help files, zven3.ini, the user
#                             guides, samples
#   out/jxzven-<version>.zip  that folder
#   out/jxzven-x64/           the same with the x86-64 DLL and, when the host
#                             emulator exists, zvenhost.exe (for runs under wine)
# Every DLL's export and import tables are checked as part of its link.
#
# Environment: JX_WIN_BUILD build directory prefix (default build/win: gives
# build/win-i686 and build/win-x64), JX_OUT output folder (default out),
# JX_DIST the shipped files (default dist), JX_VERSION the version in the zip
# name (default: dist/VERSION, else git describe), JX_JOBS parallel jobs,
# JX_WIN_TESTS=OFF skips building the Windows unit tests in the x86-64 tree.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${JX_JOBS:-$(nproc)}
build=${JX_WIN_BUILD:-build/win}
out=${JX_OUT:-out}
dist=${JX_DIST:-dist}
[[ $build = /* ]] || build=$root/$build
[[ $out = /* ]] || out=$root/$out
[[ $dist = /* ]] || dist=$root/$dist

fail() { echo "build-windows: FAILED: $*" >&2; exit 1; }
step() { echo "build-windows: $1 ($((SECONDS - t0)) s)"; t0=$SECONDS; }
t0=$SECONDS

for tool in i686-w64-mingw32-g++-win32 x86_64-w64-mingw32-g++-win32 zip; do
  command -v "$tool" >/dev/null || fail "$tool is missing (bash scripts/deps.sh installs it)"
done

version=${JX_VERSION:-}
if [ -z "$version" ] && [ -f "$dist/VERSION" ]; then
  version=$(tr -d ' \r\n' <"$dist/VERSION")
fi
if [ -z "$version" ]; then
  version=$(git -C "$root" describe --tags --always --dirty 2>/dev/null || echo 0)
fi
[[ $version =~ ^[A-Za-z0-9._+-]+$ ]] || fail "version '$version' is not fit for a file name"

# configure <arch> <dir> [cmake options...]
configure() {
  local arch=$1 dir=$2
  shift 2
  cmake -S "$root" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-$arch.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DJX_WERROR=ON "$@" >/dev/null
}

configure i686 "$build-i686"
cmake --build "$build-i686" -j "$jobs"
[ -f "$build-i686/jxzven.dll" ] || fail "the i686 build made no jxzven.dll (are the exports in jxzven/ written?)"
[ -f "$build-i686/zvenhost.exe" ] || fail "the i686 build made no zvenhost.exe"
step "i686 build"

configure x86_64 "$build-x64" -DJX_WIN_TESTS="${JX_WIN_TESTS:-ON}"
cmake --build "$build-x64" -j "$jobs"
[ -f "$build-x64/jxzven.dll" ] || fail "the x86-64 build made no jxzven.dll"
step "x86-64 build"

# What ships beside the DLL. The host reads the language and help files raw on
# the OEM console and scans only the DLL's folder, so they sit at the top.
shipped=()
for f in "$dist"/*.lng "$dist"/*.hlf "$dist"/zven3.ini; do
  [ -f "$f" ] && shipped+=("$f")
done
guide=()
for f in "$dist"/*.txt "$dist"/*.md "$dist"/*.html "$dist"/*.pdf; do
  [ -f "$f" ] && guide+=("$f")
done
ls "$dist"/*.lng >/dev/null 2>&1 || fail "no language file (*.lng) in $dist"
ls "$dist"/*.hlf >/dev/null 2>&1 || fail "no help file (*.hlf) in $dist"
[ -f "$dist/zven3.ini" ] || fail "no zven3.ini in $dist"
((${#guide[@]})) || fail "no user guide (*.txt, *.md, *.html or *.pdf) in $dist"
for f in "$dist"/*.lng "$dist"/*.hlf; do
  head -c 3 "$f" | cmp -s - <(printf '\xef\xbb\xbf') && fail "$f starts with a byte-order mark"
  head -n 1 "$f" | grep -q '^\.Language=[A-Za-z]\+,' || fail "$f does not start with a .Language=<Name>,<Description> line"
done

# pack <dir> <dll> [more files...]
pack() {
  local dir=$1 dll=$2
  shift 2
  rm -rf "$dir"
  mkdir -p "$dir"
  cp "$dll" "${shipped[@]}" "${guide[@]}" "$@" "$dir/"
  if [ -d "$dist/samples" ] && [ -n "$(ls -A "$dist/samples")" ]; then
    cp -r "$dist/samples" "$dir/"
  fi
}

pack "$out/jxzven" "$build-i686/jxzven.dll" "$build-i686/zvenhost.exe"
i686-w64-mingw32-strip "$out/jxzven/zvenhost.exe"
i686-w64-mingw32-objdump -h "$out/jxzven/jxzven.dll" | grep -q '\.debug' && fail "the shipped DLL is not stripped"
# The version resources hold dist/VERSION as UTF-16 text.
if [ -f "$dist/VERSION" ]; then
  rcversion=$(tr -d ' \r\n' <"$dist/VERSION")
  for f in jxzven.dll zvenhost.exe; do
    tr -d '\0' <"$out/jxzven/$f" | LC_ALL=C grep -aF "ProductVersion$rcversion" >/dev/null ||
      fail "the shipped $f has no version resource with $rcversion"
  done
fi
# The guide lists what the folder holds; a file it does not name is a file
# the user is not told about.
for f in "$out/jxzven"/*; do
  grep -qF "$(basename "$f")" "$dist/INSTALL.txt" || fail "INSTALL.txt does not name $(basename "$f")"
done
rm -f "$out"/jxzven-*.zip
(cd "$out" && zip -qr -X "jxzven-$version.zip" jxzven)
step "packed $out/jxzven-$version.zip ($(stat -c %s "$out/jxzven-$version.zip") bytes; DLL $(stat -c %s "$out/jxzven/jxzven.dll") bytes)"

extra=()
[ -f "$build-x64/zvenhost.exe" ] && extra+=("$build-x64/zvenhost.exe")
pack "$out/jxzven-x64" "$build-x64/jxzven.dll" "${extra[@]}"
step "packed $out/jxzven-x64${extra:+ with zvenhost.exe}"

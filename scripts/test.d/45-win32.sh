#!/usr/bin/env bash
# The shipped 32-bit module, executed: the i686 jxzven.dll exactly as packed in
# out/jxzven, beside the files it ships with, driven by the i686 zvenhost.exe
# under 32-bit wine in qemu-i386 emulation (scripts/wine32-env.sh). The
# tests that drive the module through its exports and host services run as
# one 32-bit program, then every end-to-end case runs through zvenhost batch
# and its outputs and exit codes are compared byte for byte with the Linux
# build's. Needs stages 10 and 30; JX_WIN_TESTS=OFF skips (exit code 77:
# scripts/test.sh counts the stage as skipped).
#
# Each emulated start costs seconds of processor time before the program
# runs, so the stage starts few processes: one for the unit tests, one batch
# for the end-to-end cases (and one more after each command that ends the
# host's process on purpose: a crash, a fatal misbehaviour).
set -euo pipefail
# JX_WIN32_TESTS=OFF skips this stage alone (about two minutes on a quiet
# machine, most of it the i686 build of the tests).
if [ "${JX_WIN32_TESTS:-ON}" = OFF ]; then
  echo "45-win32: skipped (JX_WIN32_TESTS=OFF)"
  exit 77
fi
JX_ROOT=${JX_ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$JX_ROOT"
export JX_ROOT
jobs=${JX_JOBS:-$(nproc)}
build=${JX_WIN_BUILD:-build/win}-i686
out=${JX_OUT:-out}
run=build/win32-run
t0=$SECONDS
step() { echo "45-win32: $1 ($((SECONDS - t0)) s)"; t0=$SECONDS; }
fail() { echo "45-win32: FAILED: $*" >&2; exit 1; }

if [ "${JX_WIN_TESTS:-ON}" = OFF ]; then
  echo "45-win32: skipped (JX_WIN_TESTS=OFF)"
  exit 77
fi

# The tests that need console input cannot run here: 32-bit wine under the
# emulation cannot start a second process, conhost.exe among them, so the
# program has no console to read keys from. They run in stage 30 (x86-64).
no_console='Progress.Esc*:Progress.EachCheckedStepConsumesOneRecordAndOtherRecordsAreLost:PeekKey.*:PanelTest.EscDuringTheListing'

cmake -S "$JX_ROOT" -B "$build" -DJX_WIN_TESTS=ON >/dev/null
timeout -k 10 2400 cmake --build "$build" -j "$jobs" --target zvenhost zvenfake jxzven test_module ||
  fail "the i686 build of zvenhost, the stand-in module and the module tests"
[ -f "$out/jxzven/jxzven.dll" ] || fail "no $out/jxzven/jxzven.dll (stage 30 packs it)"
step "i686 host, stand-in module and tests built"

# The host beside the shipped folder, as a user's FAR finds the module.
rm -rf "$run"
mkdir -p "$run"
cp -r "$out/jxzven/." "$run/"
cp "$build/zvenhost.exe" "$run/"
cp -r "$build/fakemod" "$run/"

# shellcheck source=../wine32-env.sh
. scripts/wine32-env.sh
jx_wine32_init || fail "32-bit wine prefix"

# They run without a terminal (standard input /dev/null): under the emulation,
# wine's console on a pseudo-terminal corrupts the program's memory at random
# (crashes in different tests from run to run, seen on a machine of 15 cores),
# while the same program with no terminal passes run after run.
status=0
jx_wine32 "$build/test_module.exe" --gtest_brief=1 "--gtest_filter=-$no_console" || status=$?
[ "$status" = 0 ] || { jx_wine32_stop; fail "the module's tests as a 32-bit program (exit code $status)"; }
step "module tests (exports, panel, settings, host operations) as a 32-bit program"

JX_COMPARE_WINE=$JX_ROOT/scripts/wine32-env.sh JX_COMPARE_BATCH=1 timeout -k 10 1800 \
  bash tests/e2e/compare.sh build/linux "$run" || status=$?
jx_wine32_stop
[ "$status" = 0 ] || fail "the 32-bit module's outputs differ from the Linux build's"
step "end-to-end cases with the shipped 32-bit module, the same as the Linux build's"

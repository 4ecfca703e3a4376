#!/usr/bin/env bash
# Hostile cases: what an operator's data meets on a shared machine and from
# files that were made to do harm. Each case names, in its first comment
# line, the risk it covers; together they are the table in host/README.md
# ("What zvenhost does with hostile input").
#
#   hostile.sh [CASE...]   runs the named cases, or all of them
#   hostile.sh --list      names the cases
#
# The cases live in tests/e2e/hostile/*.sh, one file per concern, each case
# a function case_NAME. They run the Linux host only: what they check
# (modes, links, signals, other users) is the host's own work on Linux.
#
# ZVENHOST      the host command (default $JX_BUILD_DIR/zvenhost)
# JX_BUILD_DIR  the build directory (default build/linux)
#
# Cases that need another user run the host as the user nobody through
# setpriv when this run is root, and say that they were skipped otherwise.
set -uo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
SAMPLE=$ROOT/dist/samples/payments.txt
NOTDOC=$ROOT/dist/samples/notzven.txt
PARTS=("$ROOT"/tests/e2e/hostile/*.sh)
mapfile -t CASES < <(sed -n 's/^case_\([a-z0-9_]*\)() {.*/\1/p' "${PARTS[@]}")

if [ "${1:-}" = --list ]; then
  printf '%s\n' "${CASES[@]}"
  exit 0
fi

# shellcheck source=tests/e2e/host-command.sh
source "$ROOT/tests/e2e/host-command.sh"
export TZ=UTC

WORK=$(mktemp -d)
chmod 0755 "$WORK"
trap 'rm -rf "$WORK"' EXIT
CASE=
FAILED=0

fail() {
  echo "  FAIL [$CASE] $*"
  FAILED=$((FAILED + 1))
}

# zh NAME ARGS...: one host run in $WORK with its own store; NAME.out,
# NAME.err and the exit code in RC. TMPDIR is the case's own folder, so
# what a run leaves behind can be seen (left_nothing).
zh() {
  local name=$1
  shift
  (cd "$WORK" && TMPDIR=$TMP exec "${HOST[@]}" "$@" --registry "$REG") \
    >"$WORK/$name.out" 2>"$WORK/$name.err" </dev/null
  RC=$?
}

# Another user: "${AS_NOBODY[@]}" before a command runs it as the ordinary
# user nobody, where can_switch says this run may (root with setpriv).
can_switch() { [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; }
AS_NOBODY=(setpriv --reuid=65534 --regid=65534 --clear-groups --)

rc_is() {
  [ "$RC" = "$2" ] || fail "$1: exit code $RC, expected $2; stderr: $(head -c 400 "$WORK/$1.err")"
}
says() {
  grep -qF -- "$3" "$WORK/$1.$2" || fail "$1: $2 lacks \"$3\"; it holds: $(head -c 400 "$WORK/$1.$2")"
}
quiet() {
  [ ! -s "$WORK/$1.err" ] || fail "$1: unexpected messages: $(head -c 400 "$WORK/$1.err")"
}
# left_nothing WHAT: the case's temporary folder is empty.
left_nothing() {
  local left
  left=$(ls -A "$TMP")
  [ -z "$left" ] || fail "$1 left in the temporary folder: $left"
}
skip() { echo "  (skipped: $*)"; }

for part in "${PARTS[@]}"; do
  # shellcheck disable=SC1090
  source "$part"
done

selected=("$@")
[ ${#selected[@]} = 0 ] && selected=("${CASES[@]}")
for c in "${selected[@]}"; do
  if ! declare -F "case_$c" >/dev/null; then
    echo "no case $c (hostile.sh --list names them)"
    exit 2
  fi
done
for c in "${selected[@]}"; do
  CASE=$c
  echo "== $c"
  rm -rf "${WORK:?}"/*
  TMP=$WORK/tmp
  REG=$WORK/registry
  mkdir -p "$TMP"
  chmod 0777 "$WORK" "$TMP"
  "case_$c"
done
chmod 0755 "$WORK"
if [ "$FAILED" != 0 ]; then
  echo "hostile: $FAILED failures"
  exit 1
fi
echo "hostile: all passed"

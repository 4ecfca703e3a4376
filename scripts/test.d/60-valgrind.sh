#!/usr/bin/env bash
# zvenhost over the shipped samples under valgrind memcheck, with the module
# and the host built for debugging and without sanitizers: the listing as
# text and as JSON, the page of every document (and one in edit mode), the
# check, the plugin info, the settings dialog storing a value, the command
# line, and a file the module refuses. Any invalid access, use of undefined
# memory or block lost for good fails the stage, and so does a run that ends
# with another code than the one it must.
set -euo pipefail
root=${JX_ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}
build=${JX_VALGRIND_BUILD:-$root/build/valgrind}
jobs=${JX_JOBS:-$(nproc)}
samples=$root/dist/samples

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DJX_SANITIZE=OFF -DJX_TESTS=OFF -DJX_BENCH=OFF \
  -DJX_HOST=ON >/dev/null
cmake --build "$build" -j "$jobs" --target zvenhost jxzven

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TZ=UTC

# vg NAME CODE ARGS...: one zvenhost run under memcheck (in folder $IN when
# set) that must end with CODE; its output in $work/NAME.out, and
# $work/NAME.failed when it failed. Runs may go in parallel.
vg() {
  local name=$1 want=$2 rc=0
  shift 2
  : >"$work/$name.run"
  (cd "${IN:-.}" && exec valgrind --tool=memcheck -q --error-exitcode=1 --leak-check=full \
      --errors-for-leak-kinds=definite,indirect --show-leak-kinds=definite,indirect --num-callers=40 \
      --log-file="$work/$name.vg" "$build/zvenhost" "$@" --registry "$work/registry") \
    >"$work/$name.out" 2>"$work/$name.err" </dev/null || rc=$?
  # The exit code 1 is also the host's "refused": the log tells the two apart.
  if [ -s "$work/$name.vg" ]; then
    { echo "60-valgrind: $name: memcheck findings:"; cat "$work/$name.vg"; } >"$work/$name.failed"
  elif [ "$rc" != "$want" ]; then
    { echo "60-valgrind: $name: exit code $rc, expected $want"; tail -20 "$work/$name.err"; } >"$work/$name.failed"
  fi
  return 0
}

vg list 0 list "$samples/payments.txt"
vg list_json 0 list "$samples/payments.txt" --json
count=$(grep -c '"user_data":' "$work/list_json.out" || true)
if [ "$count" -lt 1 ]; then
  echo "60-valgrind: the sample lists no documents"
  exit 1
fi
# The pages are many and independent: as many at once as there are cores.
for ((i = 0; i < count; i++)); do
  while (($(jobs -rp | wc -l) >= jobs)); do wait -n || true; done
  vg "view_$i" 0 view "$samples/payments.txt" "$i" --raw &
done
wait
vg edit 0 view "$samples/payments.txt" 0 --edit --raw
vg check 5 check "$samples/payments.txt" --verbose
vg check_json 5 check "$samples/payments.txt" --json
vg info 0 info
vg info_json 0 info --json
vg notzven 1 list "$samples/notzven.txt"
vg missing 3 list "$work/no such file.txt"
IN=$samples vg command 0 list --command payments.txt --set Allow_OPEN_COMMANDLINE=+

# The page's group: a narrower page stored, then read by the next run.
printf '%s\n' "menu 2" 'dialog set 3 " 40"' "dialog button 7" "cancel" >"$work/config.script"
vg config 0 config --script "$work/config.script"
vg view_stored 0 view "$samples/payments.txt" 0 --raw
if awk 'length($0) > 41 { bad = 1 } END { exit !bad }' "$work/view_stored.out"; then
  echo "60-valgrind: the stored page width was not used" >"$work/view_stored.failed"
fi

runs=$(find "$work" -name '*.run' | wc -l)
failed=$(find "$work" -name '*.failed' | wc -l)
if ((failed > 0)); then cat "$work"/*.failed; fi
echo "60-valgrind: $runs runs under memcheck, $failed failed"
[ "$failed" = 0 ]

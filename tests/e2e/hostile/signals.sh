# Signals: Ctrl+C, SIGTERM and SIGHUP in the middle of a run, and a crash.
# What a signal must never leave: a partial file under the final name, a
# temporary file or folder with the documents in it, the overlay of --set.

SIG_FAKEMOD=$BUILD/fakemod/zvenfake.so
SIG_FAKEDATA=$ROOT/tests/data/e2e/fakemod

# big_file PATH: a documents file that takes a report a good part of a
# second to read (about 200 MB: the sample's documents over and over).
big_file() {
  { sed -n 1p "$SAMPLE"; sed -n '2,12p' "$SAMPLE" | awk '{ l[NR] = $0 } END { for (i = 0; i < 55000; i++) for (k = 1; k <= NR; k++) print l[k] }'; } >"$1"
}

# zh_bg NAME ARGS...: zh in the background, one reading thread so the run
# lasts; its pid in PID. A batch's lines name their store themselves.
zh_bg() {
  local name=$1 reg=(--registry "$REG")
  shift
  [ "$1" = batch ] && reg=()
  (cd "$WORK" && JX_REPORT_WORKERS=1 TMPDIR=$TMP exec "${HOST[@]}" "$@" "${reg[@]}") \
    >"$WORK/$name.out" 2>"$WORK/$name.err" </dev/null &
  PID=$!
}

# read_some PID BYTES: until the process has read BYTES, or has ended.
read_some() {
  local i r
  for ((i = 0; i < 1000; i++)); do
    r=$(sed -n 's/^rchar: //p' "/proc/$1/io" 2>/dev/null)
    [ -n "$r" ] || return 0
    [ "$r" -ge "$2" ] && return 0
    sleep 0.01
  done
}

# ended NAME: waits for PID, 20 seconds at most (then it is killed and the
# case fails); its exit code in RC.
ended() {
  local i
  for ((i = 0; i < 200; i++)); do
    kill -0 "$PID" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$PID" 2>/dev/null; then
    fail "$1: still running 20 seconds after the signal"
    kill -KILL "$PID"
  fi
  { wait "$PID"; } 2>/dev/null
  RC=$?
}

# no_output NAME: nothing under the output's name, and no temporary file of
# it beside (in $WORK).
no_output() {
  [ ! -e "$WORK/out.csv" ] || fail "$1: the output out.csv was left"
  local left
  left=$(cd "$WORK" && ls -A | grep -E '^zvh|\.tmp$')
  [ -z "$left" ] || fail "$1: a temporary output was left beside it: $left"
}

case_signal_cancels_every_report() { # Ctrl+C ignored by check, export and diff, or a partial output left
  big_file "$WORK/big.txt"
  local row name cmd
  for row in "check|check big.txt" "export|export big.txt --csv --output out.csv" \
    "export_json|export big.txt --json --output out.csv" "diff|diff big.txt big.txt --output out.csv" \
    "list|list big.txt"; do
    name=${row%%|*}
    read -ra cmd <<<"${row#*|}"
    zh_bg "$name" "${cmd[@]}"
    read_some "$PID" 2000000
    kill -INT "$PID"
    ended "$name"
    rc_is "$name" 6
    says "$name" err "cancelled"
    [ "$(wc -l <"$WORK/$name.err")" = 1 ] || fail "$name: more than one line: $(cat "$WORK/$name.err")"
    no_output "$name"
    left_nothing "$name"
  done
  # A batch stops with its command; its folder of outputs goes.
  printf '%s\n' "check big.txt --registry $REG" "check big.txt --registry $REG" "info --registry $REG" >"$WORK/all.txt"
  zh_bg batch batch all.txt
  read_some "$PID" 2000000
  kill -INT "$PID"
  ended batch
  rc_is batch 6
  says batch out "cancelled"
  grep -q "^=== 2" "$WORK/batch.out" && fail "batch: went on after Ctrl+C"
  left_nothing batch
}

case_signal_second_interrupt() { # a second Ctrl+C, or a run stuck on a full pipe, leaves temporary files
  big_file "$WORK/big.txt"
  # Two presses in a row: the run ends at once, with its clean-up done.
  zh_bg twice export big.txt --csv --output out.csv
  read_some "$PID" 2000000
  kill -INT "$PID"
  kill -INT "$PID"
  ended twice
  rc_is twice 6
  no_output twice
  left_nothing twice
  # A run whose writes wait for a reader that never reads: it cannot reach
  # its next step, and is ended from beside it. The export to stdout goes
  # through a temporary file of its own.
  # Its own thread holds the output stream meanwhile.
  mkfifo "$WORK/pipe"
  local sig code
  for sig in INT TERM; do
    code=$([ $sig = INT ] && echo 6 || echo 143)
    (cd "$WORK" && TMPDIR=$TMP exec "${HOST[@]}" export big.txt --csv --registry "$REG") \
      >"$WORK/pipe" 2>"$WORK/stuck_$sig.err" </dev/null &
    PID=$!
    exec {hold}<"$WORK/pipe"
    read_some "$PID" 2000000
    sleep 0.2
    kill -$sig "$PID"
    ended "stuck_$sig"
    exec {hold}<&-
    rc_is "stuck_$sig" $code
    says "stuck_$sig" err "$([ $sig = INT ] && echo cancelled || echo "stopped by SIGTERM")"
    left_nothing "stuck_$sig"
  done
}

case_signal_term_and_hup() { # SIGTERM or SIGHUP leaves the export's temporary files or the --set overlay
  big_file "$WORK/big.txt"
  local sig code row name cmd
  for sig in TERM HUP; do
    code=$([ $sig = TERM ] && echo 143 || echo 129)
    for row in "export|export big.txt --csv --output out.csv" "set|check big.txt --set DocTxtGlobalWidth=50"; do
      name=${row%%|*}_$sig
      read -ra cmd <<<"${row#*|}"
      zh_bg "$name" "${cmd[@]}"
      read_some "$PID" 2000000
      # The run holds what the signal must not leave: the overlay's folder,
      # the export's temporary output.
      if [ "${row%%|*}" = set ]; then
        ls "$TMP" | grep -q '^ZVS-' || fail "$name: no overlay folder while it ran (the case proves nothing)"
      fi
      kill -$sig "$PID"
      ended "$name"
      rc_is "$name" $code
      says "$name" err "stopped by SIG$sig"
      no_output "$name"
      left_nothing "$name"
    done
  done
}

case_signal_stack_overflow() { # a stack overflow in the module never reaches the crash handler, and hangs or dies unsaid
  (cd "$WORK" && TMPDIR=$TMP exec "${HOST[@]}" list "$SIG_FAKEDATA/overflow.fake" --module "$SIG_FAKEMOD" \
    --module-dir "$SIG_FAKEDATA" --registry "$REG") >"$WORK/deep.out" 2>"$WORK/deep.err" </dev/null &
  PID=$!
  ended deep
  rc_is deep 4
  says deep err "the module crashed (segmentation fault)"
}

case_signal_crash_sweep() { # a crash hangs in the heap, or its leftovers stay for good, or another's are removed
  (cd "$WORK" && TMPDIR=$TMP exec "${HOST[@]}" list "$SIG_FAKEDATA/crash.fake" --module "$SIG_FAKEMOD" \
    --module-dir "$SIG_FAKEDATA" --set FakePrefix=fk --registry "$REG") >"$WORK/crash.out" 2>"$WORK/crash.err" \
    </dev/null &
  PID=$!
  ended crash
  rc_is crash 4
  says crash err "the module crashed (segmentation fault)"
  # The handler removes nothing: the overlay of the dead run stays, for the
  # next run to remove.
  local dead=$PID left
  left=$(ls "$TMP")
  grep -q "^ZVS-$dead-" <<<"$left" || fail "crash: no overlay of the crashed run to sweep: $left"
  # Beside it: a live process's folder, a file of the dead run, a link and a
  # name not of ours with the dead pid, and another user's folder of it.
  sleep 60 &
  local live=$!
  mkdir "$TMP/ZVH-$live-AAAAAAAAAAAA" "$TMP/ZVH-$dead-BBBBBBBBBBBB" "$TMP/ZVHX-$dead-CCCCCCCCCCCC"
  echo page >"$TMP/ZVH-$dead-BBBBBBBBBBBB/page"
  echo csv >"$TMP/zvh-$dead-DDDDDDDDDDDD"
  mkdir "$WORK/elsewhere"
  echo kept >"$WORK/elsewhere/file"
  ln -s "$WORK/elsewhere" "$TMP/ZHB-$dead-EEEEEEEEEEEE"
  local others=
  if can_switch; then
    mkdir "$TMP/ZVS-$dead-FFFFFFFFFFFF"
    chown 65534:65534 "$TMP/ZVS-$dead-FFFFFFFFFFFF"
    others=ZVS-$dead-FFFFFFFFFFFF
  else
    skip "another user's folder: this run cannot switch users"
  fi
  zh next check "$SAMPLE"
  rc_is next 5
  left=$(ls "$TMP" | sort | tr '\n' ' ')
  local want
  want=$(printf '%s\n' "ZHB-$dead-EEEEEEEEEEEE" "ZVH-$live-AAAAAAAAAAAA" "ZVHX-$dead-CCCCCCCCCCCC" $others | sort |
    tr '\n' ' ')
  [ "$left" = "$want" ] || fail "next: the temporary folder holds $left; expected $want"
  [ "$(cat "$WORK/elsewhere/file" 2>/dev/null)" = kept ] || fail "next: the sweep went through a link"
  # Beside an output: the dead run's temporary output goes when another
  # output is written there, a live one's stays.
  mkdir "$WORK/outs"
  echo partial >"$WORK/outs/zvh-$dead-GGGGGGGGGGGG"
  echo partial >"$WORK/outs/zvh-$live-HHHHHHHHHHHH"
  zh beside export "$SAMPLE" --csv --output outs/day.csv
  rc_is beside 0
  left=$(ls "$WORK/outs" | tr '\n' ' ')
  [ "$left" = "day.csv zvh-$live-HHHHHHHHHHHH " ] || fail "beside: the output's folder holds $left"
  kill "$live"
  wait "$live" 2>/dev/null
}

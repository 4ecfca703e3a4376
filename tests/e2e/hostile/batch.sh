# batch: what it reads as its file, and where it writes its outputs.

# zb NAME ARGS...: zvenhost batch ARGS in $WORK (a batch takes no --registry:
# each line names its own); NAME.out, NAME.err and the exit code in RC. The
# timeout only keeps a regression from hanging the run.
zb() {
  local name=$1
  shift
  (cd "$WORK" && TMPDIR=$TMP exec timeout 60 "${HOST[@]}" batch "$@") >"$WORK/$name.out" 2>"$WORK/$name.err" </dev/null
  RC=$?
}

case_batch_file_not_a_file() { # a device, a FIFO or a folder as the batch file would block or read without end
  mkfifo "$WORK/fifo"
  mkdir "$WORK/folder"
  local f
  for f in /dev/zero "$WORK/fifo" "$WORK/folder"; do
    zb in "$f"
    rc_is in 3
    [ ! -s "$WORK/in.out" ] || fail "in: $f: the batch wrote $(head -c 200 "$WORK/in.out")"
  done
  left_nothing in
}

case_batch_line_too_long() { # a file of one endless line (or none) is read whole into memory
  { echo "info --registry $REG"; head -c 70000 /dev/zero | tr '\0' x; echo; } >"$WORK/long.txt"
  truncate -s 5G "$WORK/zeros.txt"
  zb long long.txt
  rc_is long 2
  says long err "batch line 2: longer than 65536 bytes"
  [ ! -s "$WORK/long.out" ] || fail "long: a command ran before the batch was read"
  zb zeros zeros.txt
  rc_is zeros 2
  says zeros err "batch line 1: longer than 65536 bytes"
  # A line of the most it may hold is a line (a comment here).
  { printf '#'; head -c 65535 /dev/zero | tr '\0' x; printf '\r\ninfo --registry %s\n' "$REG"; } >"$WORK/most.txt"
  zb most most.txt --out out
  rc_is most 0
  grep -qF "command prefix" "$WORK/out/1.out" || fail "most: the command after the longest line did not run"
}

case_batch_out_link() { # a symlink planted at N.out makes the batch write through it into another file
  local who="the user nobody"
  mkdir -m 0777 "$WORK/out"
  printf 'check %s\n' "$SAMPLE" >"$WORK/one.txt"
  printf 'kept\n' >"$WORK/victim"
  chmod 0600 "$WORK/victim"
  if can_switch; then
    "${AS_NOBODY[@]}" ln -s "$WORK/victim" "$WORK/out/1.out"
    "${AS_NOBODY[@]}" ln -s "$WORK/victim" "$WORK/out/1.rc"
  else
    skip "planted by this user: cannot switch to another (root with setpriv)"
    who="this user"
    ln -s "$WORK/victim" "$WORK/out/1.out"
    ln -s "$WORK/victim" "$WORK/out/1.rc"
  fi
  zb link one.txt --out out
  rc_is link 5
  [ "$(cat "$WORK/victim")" = kept ] || fail "link: the file a link of $who pointed to was written"
  [ -f "$WORK/out/1.out" ] && [ ! -L "$WORK/out/1.out" ] || fail "link: 1.out is not a file of its own"
  [ ! -L "$WORK/out/1.rc" ] && [ "$(cat "$WORK/out/1.rc")" = 5 ] || fail "link: 1.rc is not the exit code"
  grep -qF "documents:" "$WORK/out/1.out" || fail "link: 1.out lacks the report"
}

case_batch_stale_outputs() { # the outputs of an earlier, longer run are taken for this run's
  printf 'check %s\n' "$SAMPLE" "$SAMPLE" "$SAMPLE" >"$WORK/three.txt"
  printf 'info --registry %s\n' "$REG" >"$WORK/one.txt"
  zb three three.txt --out out
  rc_is three 5
  # Names of other patterns are not the batch's own.
  : >"$WORK/out/notes.txt"
  : >"$WORK/out/02.out"
  : >"$WORK/out/2.out.bak"
  zb one one.txt --out out
  rc_is one 0
  local left
  left=$(cd "$WORK/out" && ls | sort | tr '\n' ' ')
  [ "$left" = "02.out 1.err 1.out 1.rc 2.out.bak notes.txt " ] || fail "one: the folder holds $left"
  [ "$(cat "$WORK/out/1.rc")" = 0 ] || fail "one: 1.rc is not this run's"
}

case_batch_output_memory() { # batch holds a command's whole output in memory (peak printed, not asserted)
  # JX_BATCH_DOCS=1000000 for the figure host/README.md gives.
  local docs=${JX_BATCH_DOCS:-20000} v
  {
    head -n 1 "$SAMPLE"
    sed -n '2,47p' "$SAMPLE" >"$WORK/docs"
    for ((v = 0; v < docs / 46 + 1; v++)); do cat "$WORK/docs"; done | head -n "$docs"
  } >"$WORK/big.txt"
  printf 'export big.txt --csv\n' >"$WORK/big.batch"
  if [ ! -x /usr/bin/time ]; then
    skip "no /usr/bin/time for the peak figure"
    return
  fi
  local mode peak
  for mode in export batch; do
    if [ $mode = export ]; then
      (cd "$WORK" && TMPDIR=$TMP exec /usr/bin/time -f %M -o "$WORK/peak" "${HOST[@]}" export big.txt --csv) \
        >"$WORK/$mode.out" 2>"$WORK/$mode.err" </dev/null
    else
      (cd "$WORK" && TMPDIR=$TMP exec /usr/bin/time -f %M -o "$WORK/peak" "${HOST[@]}" batch big.batch) \
        >"$WORK/$mode.out" 2>"$WORK/$mode.err" </dev/null
    fi
    RC=$?
    rc_is $mode 0
    peak=$(tail -n 1 "$WORK/peak")
    echo "  peak memory of ${mode/batch/batch (one line: export --csv)}${mode/export/ --csv} of $docs documents ($(wc -c <"$WORK/big.txt") bytes): $peak KB"
  done
  [ "$(sed '1d;$d' "$WORK/batch.out")" = "$(cat "$WORK/export.out")" ] || fail "batch: the report's output is not the export's"
  left_nothing batch
}

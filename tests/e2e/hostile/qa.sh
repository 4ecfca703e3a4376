# What a tester found beside the other concerns: links that another user
# plants where an operator names an output.

case_output_foreign_link() { # a symlink another user planted in /tmp at the name of an output made a root run write the file it points to
  if ! can_switch; then
    skip "needs root and setpriv to plant links as the user nobody"
    return
  fi
  mkdir "$WORK/shared"
  chmod 1777 "$WORK/shared"
  echo secret >"$WORK/victim"
  chmod 0600 "$WORK/victim"
  "${AS_NOBODY[@]}" ln -s "$WORK/victim" "$WORK/shared/report.csv"
  "${AS_NOBODY[@]}" ln -s "$WORK/made" "$WORK/shared/new.csv"
  "${AS_NOBODY[@]}" ln -s report.csv "$WORK/shared/chain.csv"
  local name
  for name in report new chain; do
    zh "$name" export "$SAMPLE" --csv --output "$WORK/shared/$name.csv"
    rc_is "$name" 3
    says "$name" err "is a symlink another user made in a folder every user may write to"
  done
  [ "$(cat "$WORK/victim")" = secret ] || fail "the file a planted link points to was written"
  [ ! -e "$WORK/made" ] || fail "a planted link made the run create the file it points to"
  left_nothing chain
  # A link of the user's own there, and another user's link in a folder
  # of one's own, are the user's choice: the output goes where they point.
  ln -s "$WORK/mine.csv" "$WORK/shared/own.csv"
  zh own export "$SAMPLE" --csv --output "$WORK/shared/own.csv"
  rc_is own 0
  [ -L "$WORK/shared/own.csv" ] && [ -s "$WORK/mine.csv" ] || fail "the user's own link was not written through"
  mkdir "$WORK/private"
  chmod 0777 "$WORK/private"
  "${AS_NOBODY[@]}" ln -s "$WORK/theirs.csv" "$WORK/private/link.csv"
  zh private export "$SAMPLE" --csv --output "$WORK/private/link.csv"
  rc_is private 0
  [ -s "$WORK/theirs.csv" ] || fail "a link in a folder that is not sticky was not written through"
}

case_batch_cancel_code() { # a batch that Ctrl+C stopped after a command with errors ended 5, so a caller took it for a whole run
  { sed -n 1p "$SAMPLE"; sed -n '2,12p' "$SAMPLE" | awk '{ l[NR] = $0 } END { for (i = 0; i < 20000; i++) for (k = 1; k <= NR; k++) print l[k] }'; } >"$WORK/big.txt"
  printf '%s\n' "check $SAMPLE --registry $REG" "check big.txt --registry $REG" "info --registry $REG" >"$WORK/all.txt"
  (cd "$WORK" && JX_REPORT_WORKERS=1 TMPDIR=$TMP exec "${HOST[@]}" batch all.txt --out out) \
    >"$WORK/batch.out" 2>"$WORK/batch.err" </dev/null &
  local pid=$! i
  for ((i = 0; i < 500; i++)); do
    [ -e "$WORK/out/2.out" ] && break
    sleep 0.01
  done
  kill -INT "$pid"
  wait "$pid"
  RC=$?
  rc_is batch 6
  [ "$(cat "$WORK/out/1.rc")" = 5 ] || fail "the first command's exit code is not 5: $(cat "$WORK/out/1.rc")"
  [ "$(cat "$WORK/out/2.rc" 2>/dev/null)" = 6 ] || fail "the stopped command's exit code is not 6"
  [ ! -e "$WORK/out/3.rc" ] || fail "the batch went on after Ctrl+C"
  left_nothing batch
}

case_name_windows_takes_for_another() { # an existing file named as a device (con, nul.txt) or with a trailing dot was "no such file"
  local name
  for name in con nul.txt "trail." "blank "; do
    cp "$SAMPLE" "$WORK/$name"
    zh named check "$name"
    rc_is named 5
    says named out "documents: 46"
    zh named list "$name"
    rc_is named 0
  done
}

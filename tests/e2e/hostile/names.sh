# File names: names the module's code pages cannot spell, and how messages
# name files.

case_name_outside_1251() { # a file whose name no code page of the module spells was "no such file"
  local name f
  for name in "plat✓.txt" "a?b:c.txt" "ĉeko.txt"; do
    mkdir -p "$WORK/dir✓"
    for f in "$WORK/$name" "$WORK/dir✓/$name"; do
      cp "$SAMPLE" "$f"
      zh list list "$f"
      rc_is list 0
      says list out "1250.00"
      zh check check "$f" --json
      rc_is check 5
      says check out '"documents"'
      zh view view "$f" 1
      rc_is view 0
      says view out "NU: 000102"
      rm -f "$f"
    done
  done
}

case_name_messages() { # messages named files as Z:\... paths and errors as "(error 5)"
  zh missing check missing✓.txt
  rc_is missing 3
  says missing err "missing✓.txt: no such file"
  zh listmissing list missing✓.txt
  rc_is listmissing 3
  says listmissing err "zvenhost: missing✓.txt: no such file"
  zh viewmissing view missing✓.txt 1
  rc_is viewmissing 3
  says viewmissing err "zvenhost: missing✓.txt: no such file"
  cp "$SAMPLE" "$WORK/in✓.txt"
  zh sameout export in✓.txt --csv --output in✓.txt
  rc_is sameout 2
  says sameout err "the output in✓.txt is the same file as the input in✓.txt;"
  zh module list "$SAMPLE" --module "$WORK/nomodule.so"
  rc_is module 3
  says module err "no module at $WORK/nomodule.so"
  echo "not a module" >"$WORK/bad.so"
  zh badmodule list "$SAMPLE" --module "$WORK/bad.so"
  rc_is badmodule 3
  says badmodule err "cannot load the module $WORK/bad.so: Exec format error"
  local run
  for run in missing listmissing viewmissing sameout module badmodule; do
    if grep -qF 'Z:\' "$WORK/$run.err" || grep -q '(error [0-9]*)' "$WORK/$run.err"; then
      fail "$run: $(cat "$WORK/$run.err")"
    fi
  done
  if ! can_switch; then
    skip "a file the user may not read: needs root and setpriv to run as the user nobody"
    return
  fi
  cp "$SAMPLE" "$WORK/private✓.txt"
  chmod 0600 "$WORK/private✓.txt"
  (cd "$WORK" && TMPDIR=$TMP "${AS_NOBODY[@]}" "${HOST[@]}" list "private✓.txt" --registry "$REG") \
    >"$WORK/private.out" 2>"$WORK/private.err" </dev/null
  RC=$?
  rc_is private 3
  says private err "zvenhost: cannot open private✓.txt: Permission denied"
  (cd "$WORK" && TMPDIR=$TMP "${AS_NOBODY[@]}" "${HOST[@]}" check "private✓.txt" --registry "$REG") \
    >"$WORK/private.out" 2>"$WORK/private.err" </dev/null
  RC=$?
  rc_is private 3
  says private err "private✓.txt cannot be opened for reading: Permission denied"
}

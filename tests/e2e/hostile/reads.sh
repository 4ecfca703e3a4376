# Bounded reads: what a command reads of a file before it refuses it.

case_reads_head_first() { # a huge file that is no documents file is read whole before any command refuses it
  # Sparse, so they cost no disk: zero bytes alone, and one endless line.
  truncate -s 5G "$WORK/zeros"
  printf 'not documents' >"$WORK/endless"
  truncate -s 5G "$WORK/endless"
  local f c
  for f in zeros endless; do
    for c in "check @" "export --csv @" "diff @ $SAMPLE" "diff $SAMPLE @" "list @" "view @ 1"; do
      # The timeout only keeps a regression from hanging the run.
      # shellcheck disable=SC2086
      (cd "$WORK" && TMPDIR=$TMP exec timeout 30 "${HOST[@]}" ${c//@/$f} --registry "$REG") \
        >"$WORK/big.out" 2>"$WORK/big.err" </dev/null
      RC=$?
      rc_is big 1
      says big err "$f is not a documents file: its first line does not begin with ZVEN3:"
    done
  done
  left_nothing big
}

case_reads_head_then_garbage() { # a documents file's first line followed by garbage is still read and reported, line by line
  { head -n 1 "$SAMPLE"; printf 'garbage, line %d\n' 1 2 3; } >"$WORK/garbage.txt"
  zh garbage check garbage.txt
  rc_is garbage 5
  says garbage out "line 2 (index 0)"
  says garbage out "parse error"
  says garbage out "documents: 3 (clean 0, with a parse error 3"
}

# Outputs: where a command writes its report or page, and what happens when
# that place is an input, a device, a link, a folder, a full disk or a pipe
# whose reader left.

# zo NAME STDOUT ARGS...: a host run as zh's, its standard output sent to
# STDOUT (a path, such as /dev/full), its messages to NAME.err.
zo() {
  local name=$1 out=$2
  shift 2
  (cd "$WORK" && TMPDIR=$TMP exec "${HOST[@]}" "$@" --registry "$REG") >"$out" 2>"$WORK/$name.err" </dev/null
  RC=$?
}

# no_temp_beside NAME: no temporary file of the output is left in $WORK.
no_temp_beside() {
  local left
  left=$(cd "$WORK" && ls -A | grep '^zvh-')
  [ -z "$left" ] || fail "$1 left beside its output: $left"
}

# own_device NAME MINOR: as root, a device of the case's own (1,MINOR: null
# 3, full 7) that stands for /dev/NAME, so that a host that replaced it
# could not take the machine's /dev/NAME with it; /dev/NAME otherwise (an
# ordinary user cannot replace that).
own_device() {
  if [ "$(id -u)" = 0 ] && mknod -m 0666 "$WORK/$1" c 1 "$2"; then
    echo "$WORK/$1"
  else
    echo "/dev/$1"
  fi
}

case_output_is_input() { # --output naming the input (its path, a hard link, a symlink) destroyed the operator's file
  cp "$SAMPLE" "$WORK/in.txt"
  cp "$SAMPLE" "$WORK/other.txt"
  ln "$WORK/in.txt" "$WORK/hard.txt"
  ln -s in.txt "$WORK/soft.txt"
  local o c
  for o in in.txt hard.txt soft.txt; do
    for c in "check in.txt" "export in.txt --csv" "diff in.txt other.txt" "diff other.txt in.txt"; do
      # shellcheck disable=SC2086
      zh same $c --output $o
      rc_is same 2
      says same err "is the same file as the input"
      cmp -s "$SAMPLE" "$WORK/in.txt" || fail "$c --output $o changed the input"
    done
  done
  [ -L "$WORK/soft.txt" ] || fail "the symlink is gone"
  # The standard output appended to the input is the same risk.
  (cd "$WORK" && TMPDIR=$TMP exec "${HOST[@]}" export in.txt --csv --registry "$REG") >>"$WORK/in.txt" 2>"$WORK/same.err"
  RC=$?
  rc_is same 2
  cmp -s "$SAMPLE" "$WORK/in.txt" || fail "export >> in.txt changed the input"
  no_temp_beside same
  left_nothing same
}

case_output_dash() { # --output - created a file named "-" instead of writing to the standard output
  zh dash export "$SAMPLE" --csv --output -
  rc_is dash 0
  says dash out "index,line,signature"
  [ ! -e "$WORK/-" ] || fail "a file named - was written"
}

case_output_not_a_file() { # a device, a FIFO or /dev/fd/N as --output was replaced by a regular file (as root: /dev/null)
  local null
  null=$(own_device null 3)
  zh null export "$SAMPLE" --csv --output "$null"
  rc_is null 0
  [ -c "$null" ] || fail "$null is no longer a character device"
  mkfifo "$WORK/fifo"
  # A bounded reader: a FIFO replaced by a file would leave it waiting.
  timeout 20 cat "$WORK/fifo" >"$WORK/fifo.got" &
  local reader=$!
  zh fifo export "$SAMPLE" --csv --output fifo
  rc_is fifo 0
  wait "$reader"
  [ -p "$WORK/fifo" ] || fail "the FIFO was replaced"
  grep -q "index,line,signature" "$WORK/fifo.got" || fail "the FIFO's reader got no report"
  # Process substitution: /dev/fd/N names a pipe.
  (cd "$WORK" && TMPDIR=$TMP exec "${HOST[@]}" export "$SAMPLE" --csv --registry "$REG" \
    --output >(cat >"$WORK/subst.got")) >"$WORK/subst.out" 2>"$WORK/subst.err"
  RC=$?
  rc_is subst 0
  sleep 0.2
  grep -q "index,line,signature" "$WORK/subst.got" || fail "process substitution got no report"
  no_temp_beside fifo
}

case_output_symlink_kept() { # a symlink as --output was replaced by a file, so the link's target never got the report
  echo old >"$WORK/target.csv"
  ln -s target.csv "$WORK/link.csv"
  ln -s nowhere.csv "$WORK/dangling.csv"
  zh link export "$SAMPLE" --csv --output link.csv
  rc_is link 0
  zh dangling export "$SAMPLE" --csv --output dangling.csv
  rc_is dangling 0
  [ -L "$WORK/link.csv" ] && [ -L "$WORK/dangling.csv" ] || fail "a symlink was replaced"
  grep -q "index,line,signature" "$WORK/target.csv" || fail "the link's target did not get the report"
  grep -q "index,line,signature" "$WORK/nowhere.csv" || fail "the dangling link's target was not written"
  no_temp_beside link
}

case_output_mode_kept() { # replacing a file dropped its mode and owner
  echo old >"$WORK/kept.csv"
  chmod 0640 "$WORK/kept.csv"
  [ "$(id -u)" = 0 ] && chown 65534:65534 "$WORK/kept.csv"
  local before
  before=$(stat -c '%a %u %g' "$WORK/kept.csv")
  zh kept export "$SAMPLE" --csv --output kept.csv
  rc_is kept 0
  [ "$(stat -c '%a %u %g' "$WORK/kept.csv")" = "$before" ] ||
    fail "kept.csv was $before, is $(stat -c '%a %u %g' "$WORK/kept.csv")"
  # A new file is made as the user's umask says, not private as its
  # temporary file was.
  (umask 022 && zh new export "$SAMPLE" --csv --output new.csv)
  [ "$(stat -c %a "$WORK/new.csv")" = 644 ] || fail "new.csv is $(stat -c %a "$WORK/new.csv"), not 644"
  # Other names (hard links) keep the old contents, and the run says so.
  ln "$WORK/kept.csv" "$WORK/kept2.csv"
  echo old >"$WORK/kept.csv"
  zh links export "$SAMPLE" --csv --output kept.csv
  rc_is links 0
  says links err "other name(s) (hard links); they keep the old contents"
  [ "$(cat "$WORK/kept2.csv")" = old ] || fail "the other name changed"
}

case_output_folder() { # a folder as --output failed only after the whole export was written to a temporary file
  mkdir "$WORK/folder"
  local c
  for c in "export $SAMPLE --csv" "check $SAMPLE" "diff $SAMPLE $SAMPLE"; do
    # shellcheck disable=SC2086
    zh folder $c --output folder
    rc_is folder 3
    says folder err "cannot write folder: it is a folder"
    [ -z "$(ls -A "$WORK/folder")" ] || fail "$c wrote into the folder"
  done
  no_temp_beside folder
  left_nothing folder
}

case_output_full_disk() { # a full disk lost the output of view, info and --version with exit code 0, and list called it a closed pipe
  cp "$SAMPLE" "$WORK/in.txt"
  local c
  for c in "--version" "info" "list in.txt" "view in.txt 0" "check in.txt" "export in.txt --csv" "diff in.txt in.txt" \
    "--help"; do
    # shellcheck disable=SC2086
    zo full /dev/full $c
    rc_is full 3
    says full err "cannot write the standard output: No space left on device"
  done
  local full
  full=$(own_device full 7)
  zh fullfile export in.txt --csv --output "$full"
  rc_is fullfile 3
  says fullfile err "cannot write $full: No space left on device"
  [ -c "$full" ] || fail "$full is no longer a character device"
  left_nothing full
}

case_output_closed_pipe() { # a closed pipe was exit code 3 for check and export, 6 for list
  cp "$SAMPLE" "$WORK/in.txt"
  local c
  for c in "list in.txt" "check in.txt" "export in.txt --csv" "view in.txt 0" "--version"; do
    # The reader is gone before the first write.
    # shellcheck disable=SC2086
    { sleep 0.3; (cd "$WORK" && TMPDIR=$TMP exec "${HOST[@]}" $c --registry "$REG") 2>"$WORK/pipe.err" </dev/null
      echo $? >"$WORK/pipe.rc"; } | true
    RC=$(cat "$WORK/pipe.rc")
    rc_is pipe 6
    says pipe err "the output was closed"
  done
  left_nothing pipe
}

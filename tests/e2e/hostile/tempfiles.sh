# Temporary files and folders: made new, for the user alone, under names no
# other user can plant beforehand, and gone when the run ends.

case_temp_planted_names() { # a symlink or a file another user planted at a guessable temporary name made a root run overwrite a file, or let that user read the report
  if ! can_switch || [ ! -x /usr/bin/python3 ]; then
    skip "planting as another user needs root, setpriv and /usr/bin/python3"
    return
  fi
  echo secret >"$WORK/victim"
  chmod 0600 "$WORK/victim"
  # The names a run used to take: PATH.~PID-N.tmp beside the output and
  # zvh~PID-N.tmp in the temporary folder, for the next few hundred pids.
  local pid
  pid=$(sh -c 'echo $$')
  # One process plants them all, so the pids to come stay in the window.
  "${AS_NOBODY[@]}" /usr/bin/python3 -c '
import os, sys
work, tmp, pid = sys.argv[1], sys.argv[2], int(sys.argv[3])
for q in range(pid + 1, pid + 400):
    os.symlink(work + "/victim", "%s/linked.csv.~%d-0.tmp" % (work, q))
    os.symlink(work + "/victim", "%s/zvh~%d-0.tmp" % (tmp, q))
    fd = os.open("%s/open.csv.~%d-0.tmp" % (work, q), os.O_CREAT | os.O_WRONLY, 0o666)
    os.fchmod(fd, 0o666)
    os.close(fd)
' "$WORK" "$TMP" "$pid"
  [ -L "$WORK/linked.csv.~$((pid + 1))-0.tmp" ] || fail "the other user could not plant"
  zh linked export "$SAMPLE" --csv --output linked.csv
  rc_is linked 0
  zh open export "$SAMPLE" --csv --output open.csv
  rc_is open 0
  [ "$(cat "$WORK/victim")" = secret ] || fail "the file a planted link points to was written"
  [ -z "$(find "$WORK" -name 'open.csv.~*' -size +0)" ] || fail "a planted file got the report"
  [ -f "$WORK/linked.csv" ] && [ ! -L "$WORK/linked.csv" ] || fail "linked.csv is no plain file"
  grep -q "index,line,signature" "$WORK/open.csv" || fail "open.csv lacks the report"
  # A planted file renamed into place would stay the other user's.
  [ "$(stat -c %u "$WORK/open.csv")" = 0 ] || fail "open.csv belongs to the other user"
  rm -f "$TMP"/zvh~*
  left_nothing linked
}

case_temp_private_creation() { # temporary files were opened without exclusive creation, through symlinks, 0644; page folders were 0755
  if ! command -v strace >/dev/null; then
    skip "strace is not installed (scripts/deps.sh test installs it)"
    return
  fi
  cp "$SAMPLE" "$WORK/in.txt"
  printf '%s\n' "--version" >"$WORK/lines.batch"
  local runs=("export in.txt --csv --output out.csv" "view in.txt 0" "list in.txt --set PanelDocsColumnWidths=1"
    "batch lines.batch"
    # The module's own temporary file (MkTemp) for the editor of a dialog.
    "config --script $ROOT/tests/data/e2e/fakemod/config.script --module $BUILD/fakemod/zvenfake.so
      --module-dir $ROOT/tests/data/e2e/fakemod")
  local r
  : >"$WORK/trace"
  for r in "${runs[@]}"; do
    local store=(--registry "$REG")
    [[ $r = batch* ]] && store=()  # each line of a batch names its own
    # LeakSanitizer cannot work under ptrace: a sanitized build leaves it out.
    # shellcheck disable=SC2086
    (cd "$WORK" && TMPDIR=$TMP ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 exec strace -f -qq -o "$WORK/trace.one" \
      -e trace=openat,open,creat,mkdir,mkdirat "${HOST[@]}" $r "${store[@]}") >"$WORK/strace.out" \
      2>"$WORK/strace.err" </dev/null
    RC=$?
    rc_is strace 0
    cat "$WORK/trace.one" >>"$WORK/trace"
  done
  # What is made in the temporary folder itself or under a temporary name
  # beside the output, and every folder made there.
  local bad
  bad=$(awk -v tmp="$TMP" '
    function base(p) { sub(/.*\//, "", p); return p }
    function dir(p) { if (p !~ /\//) return "."; sub(/\/[^\/]*$/, "", p); return p }
    {
      if (!match($0, /"[^"]*"/)) next
      path = substr($0, RSTART + 1, RLENGTH - 2)
      rest = substr($0, RSTART + RLENGTH)
      b = base(path)
      temp = b ~ /^(zvh|ZVS|ZVH|ZHB)-[0-9]+-[0-9A-Z]+$/ && length(b) - match(b, /-[0-9A-Z]+$/) == 12
      if ($0 ~ /mkdir(at)?\(/) {
        if (dir(path) == tmp && !(temp && rest ~ /, 0700\)/)) print "folder: " $0
        if (temp) folders[substr(base(path), 1, 3)] = 1
        next
      }
      if (rest !~ /O_CREAT/) next
      if (dir(path) == tmp || temp) {
        if (!temp || rest !~ /O_EXCL/ || rest !~ /O_NOFOLLOW/ || rest !~ /, 0600\)/) print "file: " $0
        files[dir(path) == tmp ? "tmp" : "beside"] = 1
      }
    }
    END {
      if (!files["tmp"]) print "no temporary file was seen made in the temporary folder"
      if (!files["beside"]) print "no temporary file was seen made beside the output"
      if (!folders["ZVH"]) print "no page folder was seen made"
      if (!folders["ZVS"]) print "no folder for --set was seen made"
      if (!folders["ZHB"]) print "no batch folder was seen made"
    }' "$WORK/trace")
  [ -z "$bad" ] || fail "made without exclusive, private creation: $bad"
  left_nothing strace
}

case_temp_left_on_errors() { # temporary files were left behind by a run that failed
  cp "$SAMPLE" "$WORK/in.txt"
  zh fail1 export in.txt --csv --output no-such-folder/out.csv
  rc_is fail1 3
  zh fail2 export "$NOTDOC" --csv --output out.csv
  rc_is fail2 1
  zh fail3 export in.txt --csv --output "$(own_device full 7)"
  rc_is fail3 3
  (cd "$WORK" && TMPDIR=$TMP exec "${HOST[@]}" export in.txt --csv --registry "$REG") >/dev/full 2>"$WORK/fail4.err"
  [ -z "$(cd "$WORK" && ls -A | grep '^zvh-')" ] || fail "a temporary file was left beside the output"
  [ ! -e "$WORK/out.csv" ] || fail "a failed run wrote out.csv"
  left_nothing fail1
}

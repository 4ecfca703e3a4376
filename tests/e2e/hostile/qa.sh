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

# Column widths a setting can hold: what list and the panel draw from them.

# sane_list NAME: NAME.out is a whole text listing of the sample: rows no
# wider than its 80 columns, the amounts whole, the totals line at the end.
sane_list() {
  local LC_ALL=C.UTF-8 row wide=0 amount
  while IFS= read -r row; do
    [[ $row == [║╔╚]* ]] && [ ${#row} -gt 80 ] && wide=$((wide + 1))
  done <"$WORK/$1.out"
  [ "$wide" = 0 ] || fail "$1: $wide rows wider than 80 columns"
  for amount in 1250.00 34500.75 150000.00 123456.78; do
    grep -qE "[ │]$amount[ │]" "$WORK/$1.out" || fail "$1: the amount $amount is not shown whole"
  done
  says "$1" out "documents: 46"
}

# panel_ends NAME ARGS...: zvenhost panel ARGS on the sample in a tmux window
# draws its first screen and ends on F10.
panel_ends() {
  local name=$1 T=(tmux -L "jxwidths-$$-$1" -f /dev/null) i args=
  shift
  [ $# = 0 ] || printf -v args ' %q' "$@"
  "${T[@]}" new-session -d -s p -x 100 -y 30 \
    "cd $WORK && TMPDIR=$TMP timeout --foreground 10 ${HOST[*]} panel $SAMPLE --registry $REG$args; echo EXIT=\$? >$WORK/$name.rc; sleep 30"
  # The listing takes each key pressed while it runs as its look for Esc,
  # so F10 waits for the key bar with the progress box gone.
  local screen
  for ((i = 0; i < 100; i++)); do
    screen=$("${T[@]}" capture-pane -p -t p 2>/dev/null)
    grep -qF "10Quit" <<<"$screen" && ! grep -qF "Reading documents" <<<"$screen" && break
    sleep 0.1
  done
  "${T[@]}" capture-pane -p -t p >"$WORK/$name.screen" 2>/dev/null
  "${T[@]}" send-keys -t p F10
  for ((i = 0; i < 120; i++)); do
    [ -s "$WORK/$name.rc" ] && break
    sleep 0.1
  done
  "${T[@]}" kill-server 2>/dev/null
  [ "$(cat "$WORK/$name.rc" 2>/dev/null)" = EXIT=0 ] || fail "$name: the panel did not end on F10 ($(cat "$WORK/$name.rc" 2>/dev/null)); it showed: $(head -c 600 "$WORK/$name.screen")"
}

case_widths_saved_huge() { # saved widths whose sum overflows an int hang list and the panel while memory grows
  command -v tmux >/dev/null || { skip "tmux is missing"; return; }
  printf '%s\n' "menu 1" 'dialog set 9 "2147483647,2147483647,5,0,1"' "dialog button 16" cancel >"$WORK/save.script"
  zh save config --script "$WORK/save.script"
  rc_is save 0
  grep -aq "2147483647,2147483647,5,0,1" "$REG" || fail "the dialog did not save the widths"
  # The timeouts only keep a regression from hanging the run.
  (cd "$WORK" && exec timeout 10 "${HOST[@]}" list "$SAMPLE" --registry "$REG") >"$WORK/list.out" 2>"$WORK/list.err" </dev/null
  RC=$?
  rc_is list 0
  sane_list list
  panel_ends panel
}

case_widths_absurd() { # negative, endless and countless widths and columns make rows without bound
  command -v tmux >/dev/null || { skip "tmux is missing"; return; }
  local many nines set n=0
  many=$(printf '9,%.0s' {1..3000})
  nines=$(printf '9%.0s' {1..40})
  for set in "PanelDocsColumnWidths=-5,-2147483648,-1,0,x" "PanelDocsColumnWidths=9999,9999,9999,0,1" "PanelDocsColumnWidths=$nines,$nines,$nines,$nines,$nines" \
    "PanelDocsColumnWidths=13,13,5,0,1,${many}1" "PanelDocsColumnWidths=0,0,0,0,0" \
    "PanelDocsColumnTypes=N,C0,D,C4,C5,${many//9/Z}Z" "PanelDocsStatusWidths=$nines,$nines,$nines,$nines"; do
    n=$((n + 1))
    (cd "$WORK" && exec timeout 10 "${HOST[@]}" list "$SAMPLE" --registry "$REG" --set "$set") \
      >"$WORK/list$n.out" 2>"$WORK/list$n.err" </dev/null
    RC=$?
    rc_is "list$n" 0
    sane_list "list$n"
    panel_ends "panel$n" --set "$set"
  done
}

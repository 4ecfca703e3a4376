# The settings store: saves that fail, damaged stores, saves at once, links.

STORE_DATA=$ROOT/tests/data/e2e

# save_script FILE WIDTH DESCRIPTION: a config script that saves the
# document page's two widths (three digits each) with Save.
save_script() {
  printf 'menu 2\ndialog set 3 "%s"\ndialog set 5 "%s"\ndialog button 7\ncancel\n' "$2" "$3" >"$1"
}

# stored NAME STORE: the value NAME holds in the store file, as stored.
stored() { sed -n "s/^V $1 1 \\(.*\\)%00\$/\\1/p" "$2"; }

case_store_save_fails() { # a Save the store cannot take (a read-only folder) looked done: exit 0, no word
  if ! can_switch; then
    skip "needs root and setpriv to save as the user nobody"
    return
  fi
  mkdir "$WORK/ro"
  save_script "$WORK/first.script" 123 234
  (cd "$WORK" && "${HOST[@]}" config --script "$WORK/first.script" --registry "$WORK/ro/registry") >/dev/null
  cp "$WORK/ro/registry" "$WORK/store.before"
  chmod 0755 "$WORK/ro"
  chmod 0644 "$WORK/ro/registry"
  save_script "$WORK/save.script" 140 250
  (cd "$WORK" && TMPDIR=$TMP "${AS_NOBODY[@]}" "${HOST[@]}" config --script "$WORK/save.script" \
    --registry "$WORK/ro/registry") >"$WORK/save.out" 2>"$WORK/save.err" </dev/null
  RC=$?
  rc_is save 3
  says save err "the settings were not saved to $WORK/ro/registry: Permission denied"
  cmp -s "$WORK/ro/registry" "$WORK/store.before" || fail "the failed save changed the store"
  left_nothing save
}

case_store_damaged() { # a store with a good first line and a broken body was read as empty and moved aside
  printf 'JXZVEN-REGISTRY 1\nK HKEY_CURRENT_USER\\Software\\Far\\Plugins\\JX-ZVEN\nV DocTxtGlobalWidth 1 %%G0\nEND\n' \
    >"$REG"
  cp "$REG" "$WORK/store.before"
  save_script "$WORK/save.script" 140 250
  local c
  for c in "config --script $WORK/save.script" "info" "list $SAMPLE" "check $SAMPLE"; do
    # shellcheck disable=SC2086
    zh damaged $c
    rc_is damaged 2
    says damaged err "the settings store $REG is damaged: its line 3 does not read; it is left as it is"
  done
  # The per-user store is refused the same way.
  mkdir -p "$WORK/cfg/jxzven"
  cp "$REG" "$WORK/cfg/jxzven/registry"
  (cd "$WORK" && XDG_CONFIG_HOME=$WORK/cfg "${HOST[@]}" config --script "$WORK/save.script") \
    >"$WORK/default.out" 2>"$WORK/default.err" </dev/null
  RC=$?
  rc_is default 2
  says default err "the settings store $WORK/cfg/jxzven/registry is damaged: its line 3 does not read"
  cmp -s "$REG" "$WORK/store.before" || fail "the damaged store was changed"
  cmp -s "$WORK/cfg/jxzven/registry" "$WORK/store.before" || fail "the damaged per-user store was changed"
  [ -z "$(find "$WORK" -name '*.bad')" ] || fail "a copy was kept aside: $(find "$WORK" -name '*.bad')"
}

case_store_saves_at_once() { # two config runs that saved at once mixed their values
  local round i width desc pids
  for round in 1 2 3 4 5 6 7 8; do
    rm -f "$REG"
    pids=()
    for i in $(seq 10 49); do
      save_script "$WORK/save$i.script" "1$i" "2$i"
      (cd "$WORK" && "${HOST[@]}" config --script "$WORK/save$i.script" --registry "$REG") \
        >"$WORK/save$i.out" 2>"$WORK/save$i.err" </dev/null &
      pids+=($!)
    done
    for i in "${!pids[@]}"; do
      wait "${pids[i]}" || fail "round $round: a save ended with exit code $?: $(head -c 300 "$WORK/save$((i + 10)).err")"
    done
    width=$(stored DocTxtGlobalWidth "$REG")
    desc=$(stored DocTxtTagDescriptWidth "$REG")
    [ "${width#1}" = "${desc#2}" ] && [ -n "$width" ] ||
      fail "round $round: the store holds the width of one save and the description width of another: $width, $desc"
    grep -q '^END$' "$REG" || fail "round $round: the store is not whole"
  done
}

case_store_symlink() { # a store reached through a symlink was replaced by a file, its target never updated
  mkdir "$WORK/real"
  save_script "$WORK/save.script" 140 250
  (cd "$WORK" && "${HOST[@]}" config --script "$WORK/save.script" --registry "$WORK/real/store") >/dev/null
  ln -s real/store "$REG"
  save_script "$WORK/again.script" 160 270
  zh linked config --script "$WORK/again.script"
  rc_is linked 0
  [ -L "$REG" ] || fail "the link to the store was replaced"
  [ "$(stored DocTxtGlobalWidth "$WORK/real/store")" = 160 ] || fail "the link's target was not updated"
  # A link to a store not made yet: the save makes the target.
  rm "$REG"
  ln -s real/new "$REG"
  zh fresh config --script "$WORK/again.script"
  rc_is fresh 0
  [ -L "$REG" ] && [ "$(stored DocTxtGlobalWidth "$WORK/real/new")" = 160 ] ||
    fail "the save through a dangling link did not make its target"
}

case_store_unreadable() { # a store the user may not read was taken for empty
  if ! can_switch; then
    skip "needs root and setpriv to run as the user nobody"
    return
  fi
  save_script "$WORK/save.script" 140 250
  zh first config --script "$WORK/save.script"
  chmod 0600 "$REG"
  (cd "$WORK" && TMPDIR=$TMP "${AS_NOBODY[@]}" "${HOST[@]}" info --registry "$REG") \
    >"$WORK/info.out" 2>"$WORK/info.err" </dev/null
  RC=$?
  rc_is info 3
  says info err "cannot read the settings store $REG: Permission denied"
}

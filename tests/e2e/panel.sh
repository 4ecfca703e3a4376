#!/usr/bin/env bash
# End-to-end scenarios of the interactive panel: the real zvenhost runs in a
# tmux window, keys are sent to it and the window's text is read back.
#
#   panel.sh [CASE...]     runs the named cases, or all of them; a name that
#                          is no case fails the run before any case runs
#   panel.sh --list        names the cases
#   panel.sh --list-wine   names the cases that also run with the Windows host
#                          under wine (stage 40)
#
# A case is a function case_NAME, listed in the order it is written; one
# whose first line ends in "# under wine too" is a wine case as well.
#
# ZVENHOST      the host command (default $JX_BUILD_DIR/zvenhost)
# JX_BUILD_DIR  the build directory (default build/linux)
# JX_PANEL_WAIT seconds to wait for the host's first screen and other slow
#               steps (default 20; a host started under wine needs more)
#
# Every wait polls the window until the text it waits for shows, up to a
# generous limit: a slow machine makes a case slower, never wrong.
set -uo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
SAMPLE=$ROOT/dist/samples/payments.txt
WINE_MARK='# under wine too'
mapfile -t CASES < <(sed -n 's/^case_\([a-z0-9_]*\)() {.*/\1/p' "${BASH_SOURCE[0]}")
mapfile -t WINE_CASES < <(sed -n "s/^case_\([a-z0-9_]*\)() { $WINE_MARK\$/\1/p" "${BASH_SOURCE[0]}")

# names ARRAY: one name a line; nothing for none.
names() {
  local -n list=$1
  [ ${#list[@]} = 0 ] || printf '%s\n' "${list[@]}"
}
case ${1:-} in
  --list) names CASES; exit 0 ;;
  --list-wine) names WINE_CASES; exit 0 ;;
esac

command -v tmux >/dev/null || { echo "tmux is missing (scripts/deps.sh installs it)"; exit 1; }
full() { if [ -e "$1" ] && [[ "$1" != /* ]]; then echo "$PWD/$1"; else echo "$1"; fi; }
BUILD=$(full "${JX_BUILD_DIR:-$ROOT/build/linux}")
HOST=$(full "${ZVENHOST:-$BUILD/zvenhost}")
export TZ=UTC

WORK=$(mktemp -d)
# The host's temporary folders go to a folder of this run's own, so what a
# case leaves behind is told apart from other programs' folders.
export TMPDIR=$WORK/tmp
mkdir -p "$TMPDIR"
# One tmux server per case, on a socket of its own.
T=()
trap '[ ${#T[@]} -gt 0 ] && "${T[@]}" kill-server 2>/dev/null; rm -rf "$WORK"' EXIT
CASE=
FAILED=0
FAKEMOD=$(full "${JX_FAKEMOD:-$BUILD/fakemod/zvenfake.so}")
FAKEDATA=$ROOT/tests/data/e2e/fakemod

fail() {
  echo "  FAIL [$CASE] $*"
  echo "  ---- the window:"
  screen | sed 's/^/  | /'
  FAILED=$((FAILED + 1))
}

screen() { "${T[@]}" capture-pane -p -t panel 2>/dev/null; }

# start ARGS...: zvenhost panel ARGS in a fresh 100 by 30 window; after it
# ends, the window shows its exit code and the terminal's settings.
STARTS=0
start() {
  # A case may start the host again: the window before goes, and the new one
  # has a server of its own (one on the same socket may not be gone yet).
  [ ${#T[@]} -gt 0 ] && "${T[@]}" kill-server 2>/dev/null
  STARTS=$((STARTS + 1))
  T=(tmux -L "jxpanel-$$-$CASE-$STARTS" -f /dev/null)
  local args
  printf -v args ' %q' "$@"
  # The shell outlives a run ended by Ctrl+C (its trap is not inherited).
  "${T[@]}" new-session -d -s panel -x 100 -y 30 \
    "trap : INT; cd $WORK && sh -c 'echo \$\$ >$WORK/$CASE.pid; exec \"\$0\" \"\$@\"' $HOST panel$args --registry $WORK/$CASE.store; echo EXIT=\$?; stty -a | tr ' ;' '\n\n' | grep -x -e echo -e -echo -e icanon -e -icanon | tr '\n' ' '; echo; tput cnorm >/dev/null; sleep 600"
}

keys() { "${T[@]}" send-keys -t panel "$@"; }

# waitfor TEXT [SECONDS]: until the window shows TEXT (a fixed string).
waitfor() {
  local limit=$((${2:-${JX_PANEL_WAIT:-20}} * 10))
  for ((i = 0; i < limit; i++)); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "never showed: $1"
  return 1
}

# gone TEXT [SECONDS]: until the window no longer shows TEXT.
gone() {
  local limit=$((${2:-20} * 10))
  for ((i = 0; i < limit; i++)); do
    screen | grep -qF -- "$1" || return 0
    sleep 0.1
  done
  fail "still shows: $1"
  return 1
}

# shows TEXT / lacks TEXT: the window shows TEXT, or no longer does, within
# a few seconds (the screen is redrawn a row at a time, so a check made just
# after another text appeared may catch it half drawn).
shows() { waitfor "$1" 5; }
lacks() { gone "$1" 5; }

# The end of every run: the exit code, and echo and line editing back on.
ended_sane() {
  waitfor "EXIT=$1" || return
  waitfor "icanon" 5 || return
  screen | grep -qE "^icanon echo( |$)" || fail "the terminal was left without echo or line editing"
}

# resize W H: the window to W by H, until the key bar stands on its new last
# row (the panel has taken the new size).
resize() {
  "${T[@]}" resize-window -t panel -x "$1" -y "$2"
  for ((i = 0; i < 100; i++)); do
    [ "$(screen | sed -n "$2p" | cut -c1-2)" = "1H" ] && return 0
    sleep 0.1
  done
  fail "the key bar is not on the new last row"
  return 1
}

# cursor: the cursor's column and row (both from 0) and 1 when it shows.
cursor() { "${T[@]}" display-message -p -t panel '#{cursor_x} #{cursor_y} #{cursor_flag}'; }

# focus LABEL: Tabs through the open dialog until the item labelled LABEL has
# the focus, at most 30 of them. The focused item holds the cursor: a check
# box or radio button in its mark, "[ ] LABEL", an edit field on the row of
# its label, after it.
focus() {
  local label=$1 x y shown row at n i
  # Columns are counted in characters, and the frame's are not ASCII.
  local LC_ALL=C.UTF-8
  for ((n = 0; ; n++)); do
    read -r x y shown <<<"$(cursor)"
    if [ "$shown" = 1 ]; then
      row=$(screen | sed -n "$((y + 1))p")
      at=${row:x-1}
      [[ $at == [[\(]?[]\)]" $label"* || ${row:0:x} == *"$label "* ]] && return 0
    fi
    ((n < 30)) || break
    # The next item, once the host has moved the cursor there.
    keys Tab
    for ((i = 0; i < 50; i++)); do
      [ "$(cursor)" != "$x $y $shown" ] && break
      sleep 0.1
    done
  done
  fail "no dialog item labelled \"$label\" took the focus in 30 Tabs"
  return 1
}

# panel_group: F9, then the Panel group of the settings.
panel_group() {
  keys F9
  waitfor "Document page" || return
  keys Down Enter
  waitfor "Full screen panel"
}

# save_full_screen: in the Panel group's dialog, turn "Full screen panel" on
# and Save through the keys (the check box, found by its label, then the
# default button), close the menu; the panel is read again in its new mode
# (keys sent while the module lists are taken by its progress check), one
# panel over the whole width, and the store holds the setting.
save_full_screen() {
  focus "Full screen panel" || return
  keys Space
  waitfor "[x] Full screen panel" || return
  keys Enter
  gone "Full screen panel" || return
  keys Escape
  gone "Document page" || return
  for ((i = 0; i < 100; i++)); do
    screen | head -1 | grep -qF "╗╔" || break
    sleep 0.1
  done
  screen | head -1 | grep -qF "╗╔" && fail "the panel did not take the whole width"
  grep -aq "PanelDocsFullScreen" "$WORK/$CASE.store" || fail "Save was not reached: the store lacks the setting"
}

case_open() { # under wine too
  start "$SAMPLE"
  waitfor "000101. 01(5)" || return
  shows "payments.txt"
  shows "Document"
  shows "10Quit"
  keys F10
  ended_sane 0
}

case_view_page() { # under wine too
  start "$SAMPLE"
  waitfor "000101. 01(5)" || return
  keys Down Down Down
  waitfor "║000103. 01(5)      12874.00" || return
  keys F3
  waitfor "NU: 000103" || return
  shows "ANSI 1251"
  keys F8
  waitfor "OEM 866" || return
  keys Escape
  gone "NU: 000103" || return
  shows "000101. 01(5)"
  keys F10
  ended_sane 0
  local left
  left=$(find "$TMPDIR" -mindepth 1 -maxdepth 1 2>/dev/null | wc -l)
  [ "$left" = 0 ] || fail "$left temporary folder(s) left"
}

case_settings_save() {
  start "$SAMPLE"
  waitfor "000101. 01(5)" || return
  # Half the screen: the other panel's frame stands beside it.
  screen | head -1 | grep -qF "╗╔" || fail "the panel is not on half the screen"
  panel_group || return
  save_full_screen || return
  keys F10
  ended_sane 0
}

# big_file: $WORK/big.txt, enough documents that the listing runs for a
# while (made once a run).
big_file() {
  local big=$WORK/big.txt
  [ -s "$big" ] && return
  head -1 "$SAMPLE" >"$big"
  local doc
  doc=$(sed -n 2p "$SAMPLE")
  for ((i = 0; i < 18; i++)); do printf '%s\n' "$doc"; done >"$WORK/chunk"
  for ((i = 0; i < 14; i++)); do cat "$WORK/chunk" "$WORK/chunk" >"$WORK/chunk2"; mv "$WORK/chunk2" "$WORK/chunk"; done
  cat "$WORK/chunk" >>"$big"
}

case_cancel_listing() { # under wine too
  big_file
  start "$WORK/big.txt"
  waitfor "█" 30 || return
  keys Escape
  waitfor "cancelled" || return
  lacks "000101. 01(5)"
  keys Enter
  ended_sane 6
  shows "the listing was cancelled"
}

case_help_contents() { # under wine too
  start "$SAMPLE"
  waitfor "000101. 01(5)" || return
  keys F1
  # F1 shows the host's keys first; their first link is the module's help.
  waitfor "Keys of zvenhost's panel" || return
  keys Tab Enter
  # The frame names whose help it is, as the file manager's does.
  waitfor " Help - JX ZVEN documents " || return
  shows "The module opens a text file"
  keys Escape
  gone " Help - JX ZVEN documents " || return
  keys F10
  ended_sane 0
}

case_switch_language() {
  start "$SAMPLE"
  waitfor "Document" || return
  keys F2
  # The screen is redrawn a row at a time: each text is waited for.
  waitfor "Документ" || return
  waitfor "Сумма" || return
  gone "  Document  " || return
  # The host's own texts follow: the key bar and the info panel.
  waitfor "10Выход" || return
  keys C-l
  waitfor "Документов" || return
  keys C-l F2
  waitfor "  Document  " || return
  waitfor "10Quit" || return
  keys F10
  ended_sane 0
}

case_resize_and_quit() {
  start "$SAMPLE"
  waitfor "000101. 01(5)" || return
  resize 80 24 || return
  [ "$(screen | sed -n 24p | cut -c1-6)" = "1Help " ] || fail "the key bar is not on the new last row"
  screen | sed -n 22p | grep -q "^╚═*╝╚═*╝$" || fail "the panels' lower frame does not fit 80 columns"
  keys F10
  ended_sane 0
}

case_ctrl_c_is_sane() { # under wine too
  start "$SAMPLE"
  waitfor "000101. 01(5)" || return
  keys C-c
  # Cancelled, as every command is by Ctrl+C: exit code 6 and a line.
  ended_sane 6
  shows "zvenhost: cancelled"
}

case_sigterm_is_sane() { # under wine too
  start "$SAMPLE"
  waitfor "000101. 01(5)" || return
  kill -TERM "$(cat "$WORK/$CASE.pid")"
  ended_sane 143
}

case_crash_is_sane() { # under wine too
  start "$FAKEDATA/crash.fake" --module "$FAKEMOD" --module-dir "$FAKEDATA"
  ended_sane 4
  shows "the module crashed"
}

# check's figures for the sample: "documents clean parse tags sum_clean sum_errors";
# the arguments are check's filters.
check_figures() {
  local out
  out=$("$HOST" check "$SAMPLE" "$@" 2>/dev/null)
  local counts sums
  counts=$(sed -n 's/^documents: \([0-9]*\) (clean \([0-9]*\), with a parse error \([0-9]*\), with tag errors \([0-9]*\))$/\1 \2 \3 \4/p' <<<"$out")
  sums=$(sed -n 's/^sum of clean documents: \(.*\)$/\1/p; s/^sum of documents with errors: \(.*\)$/\1/p' <<<"$out" | tr '\n' ' ')
  echo "$counts $sums"
}

# The info panel's figures are check's own.
case_info_totals() { # under wine too
  local f
  read -ra f <<<"$(check_figures)"
  [ ${#f[@]} = 6 ] || { fail "check gave no totals: ${f[*]}"; return; }
  start "$SAMPLE"
  waitfor "000101. 01(5)" || return
  keys C-l
  waitfor "Documents" || return
  local label i=0
  for label in "Documents" "Clean" "With a parse error" "With tag errors" "Sum of the clean" "Sum with errors"; do
    screen | grep -qE "$label +${f[$i]} +║" || fail "the info panel's $label is not check's ${f[$i]}"
    i=$((i + 1))
  done
  # The amounts the parser could not read are shown, not passed over.
  shows "Amounts not readable"
  keys C-l
  gone "Sum with errors" || return
  keys F10
  ended_sane 0
}

# F7 shows the documents with errors only, as many as check counts, and says so.
case_filter_errors() { # under wine too
  local f
  read -ra f <<<"$(check_figures)"
  [ ${#f[@]} = 6 ] || { fail "check gave no totals: ${f[*]}"; return; }
  start "$SAMPLE"
  waitfor "000101. 01(5)" || return
  keys F7
  waitfor "Filter: with errors, $((f[0] - f[1])) of ${f[0]}" || return
  lacks "000101. 01(5)"
  shows "7All"
  keys F7
  gone "Filter:" || return
  waitfor "000101. 01(5)" || return
  keys F10
  ended_sane 0
}

# export_figures PYTHON: "documents sum_clean sum_errors" of the sample's
# documents, read from export --csv, for which the Python expression over
# a row r (its columns by name, tags the list of the tag values) is true.
export_figures() {
  "$HOST" export "$SAMPLE" --csv 2>/dev/null | python3 -c '
import csv, sys
from decimal import Decimal
rows = list(csv.reader(sys.stdin.read().lstrip("\ufeff").splitlines(True)))
head, n, clean, errors = rows[0], 0, Decimal("0.00"), Decimal("0.00")
for row in rows[1:]:
    r = dict(zip(head, row))
    tags = row[14:]
    if not eval(sys.argv[1]):
        continue
    n += 1
    amount = Decimal(r["amount"]) if r["amount"] else Decimal(0)
    if r["errors"] or r["parse_error"]:
        errors += amount
    else:
        clean += amount
print(n, clean, errors)' "$1"
}

# waitprompt LABEL: until the screen's last row is the prompt LABEL.
waitprompt() {
  for ((i = 0; i < 50; i++)); do
    [[ $(screen | tail -n 1) == "$1"* ]] && return 0
    sleep 0.1
  done
  fail "no prompt $1"
  return 1
}

# prompt TEXT: the prompt open at the bottom cleared, TEXT typed and entered.
prompt() {
  for ((i = 0; i < 60; i++)); do keys BSpace; done
  keys -l "$1"
  keys Enter
}

# frame_shows N CLEAN ERRORS: a frame line names N ("N of" or "N selected")
# with both sums, or the filter's count and its sums on the lower frame.
frame_shows() {
  local i rows
  for ((i = 0; i < 50; i++)); do
    rows=$(screen | grep -E "^[╟╚]" | tr '\n' ' ')
    if grep -qE "(^| )$1 (of|selected)" <<<"$rows" && grep -qF " $2 " <<<"${rows//[,:]/ }" &&
      grep -qF " $3 " <<<"${rows//[,:]/ }"; then
      return 0
    fi
    sleep 0.1
  done
  fail "the frame does not show $1 with $2 and $3"
  return 1
}

# Gray+ selects by a condition, Gray- deselects, Gray* turns the selection
# round, Ins takes one item: the lower frame counts the selected documents
# with check's sums kept apart, and Ctrl+Shift+F5 writes them as export --csv
# writes the same documents.
case_select_sums() { # under wine too
  local f c
  read -ra f <<<"$(check_figures --type 02)"
  read -ra c <<<"$(check_figures)"
  start "$SAMPLE"
  waitfor "000101. 01(5)" || return
  keys +
  waitprompt "Select:" || return
  prompt "type=02"
  frame_shows "${f[0]}" "${f[4]}" "${f[5]}" || return
  keys C-S-F5
  waitprompt "Export to CSV file:" || return
  prompt "$WORK/selected.csv"
  waitfor "${f[0]} document(s) written" || return
  keys Enter
  "$HOST" export "$SAMPLE" --csv --type 02 >"$WORK/expected.csv" 2>/dev/null
  cmp -s "$WORK/selected.csv" "$WORK/expected.csv" || fail "the exported selection is not export --csv --type 02"
  # A file that cannot be written is a box with the reason, and nothing of it stays.
  keys C-S-F5
  waitprompt "Export to CSV file:" || return
  prompt "$WORK/no-such-folder/x.csv"
  waitfor "Nothing was written" || return
  keys Enter
  ls "$WORK/no-such-folder" >/dev/null 2>&1 && fail "the folder was made"
  # Nor is the documents file written over.
  local before
  before=$(md5sum <"$SAMPLE")
  keys C-S-F5
  waitprompt "Export to CSV file:" || return
  prompt "$SAMPLE"
  waitfor "is the documents file itself" || return
  keys Enter
  [ "$(md5sum <"$SAMPLE")" = "$before" ] || fail "the documents file changed"
  # The clean ones of type 02 are left, then all the others.
  keys -
  waitprompt "Deselect:" || return
  prompt "errors"
  frame_shows "${f[1]}" "${f[4]}" "0.00" || return
  keys "*"
  frame_shows "$((c[0] - f[1]))" "$(python3 -c "from decimal import Decimal as D; print(D('${c[4]}') - D('${f[4]}'))")" "${c[5]}" || return
  keys "*"
  frame_shows "${f[1]}" "${f[4]}" "0.00" || return
  # Ins on the first document (000101, 1250.00) adds it.
  keys Home Down IC
  frame_shows "$((f[1] + 1))" "$(python3 -c "from decimal import Decimal as D; print(D('${f[4]}') + D('1250.00'))")" "0.00" || return
  keys F10
  ended_sane 0
}

# Shift+F7 filters on each kind of field: the frame shows the conditions,
# "N of M" and the sums, equal to the same documents of export --csv (or
# check's filters where it has them); a text that cannot be read says where
# and keeps the panel; Esc clears the filter.
case_filter_kinds() {
  local f
  start "$SAMPLE"
  waitfor "000101. 01(5)" || return
  local cases=(
    "type=01|r['type'] == '01'"
    "number=105|r['number'] == '105'"
    "date=01.12..05.12|'12-01' <= r['date'][5:] <= '12-05'"
    "date=03.12.2026|r['date'] == '2026-12-03'"
    "amount>=1000|r['amount'] != '' and Decimal(r['amount']) >= 1000"
    "amount=100..1000|r['amount'] != '' and 100 <= Decimal(r['amount']) <= 1000"
    "payer=K00017|r['payer'] == 'K00017'"
    "payee=R005*|r['payee'].startswith('R005')"
    "creator=0101|r['creator'] == '0101'"
    "errors|bool(r['errors'] or r['parse_error'])"
    "text=возврат|any('возврат' in t.lower() for t in tags)"
    "type=01 clean amount<5000|r['type'] == '01' and not (r['errors'] or r['parse_error']) and Decimal(r['amount']) < 5000"
    "!payer=K0*|not r['payer'].startswith('K0')"
  )
  local c cond expr
  for c in "${cases[@]}"; do
    cond=${c%%|*}
    expr=${c#*|}
    read -ra f <<<"$(export_figures "$expr")"
    [ "${f[0]}" -gt 0 ] || { fail "no document of the sample meets $cond"; return; }
    keys S-F7
    waitprompt "Filter:" || return
    prompt "$cond"
    frame_shows "${f[0]}" "${f[1]}" "${f[2]}" || { fail "for $cond"; return; }
  done
  # check's own filters give the same.
  read -ra f <<<"$(check_figures --type 09)"
  keys S-F7
  waitprompt "Filter:" || return
  prompt "type=09"
  frame_shows "${f[0]}" "${f[4]}" "${f[5]}" || return
  shows "Filter: type=09, ${f[0]} of 46"
  # A text that cannot be read: the prompt says where, the panel stays.
  keys S-F7
  waitprompt "Filter:" || return
  prompt "type=09 amount>=x"
  waitfor "^ at character 17: an amount is digits" || return
  keys Escape
  shows "Filter: type=09, ${f[0]} of 46"
  # Nothing matches: an empty panel, 0 of 46.
  keys S-F7
  waitprompt "Filter:" || return
  prompt "number=999999"
  shows "0 of 46"
  lacks "000101. 01(5)"
  keys Escape
  gone "Filter:" || return
  waitfor "000101. 01(5)" || return
  keys F10
  ended_sane 0
}

# Ctrl+Shift+F7 counts a field's values as check --group-by does; Enter on
# one filters the panel to it.
case_value_counts() { # under wine too
  start "$SAMPLE"
  waitfor "000101. 01(5)" || return
  keys C-S-F7
  waitfor "Count by field" || return
  keys Down Enter  # payer, the second of check's fields
  waitfor "Counts by payer: 46 of 46 documents" || return
  local line value n clean errors
  while read -r line; do
    [[ $line =~ ^\ \ ([^:]+):\ ([0-9]+)\ documents?,\ clean\ ([-0-9.]+),\ with\ errors\ ([-0-9.]+)$ ]] || continue
    value=${BASH_REMATCH[1]} n=${BASH_REMATCH[2]} clean=${BASH_REMATCH[3]} errors=${BASH_REMATCH[4]}
    screen | grep -qE "^║ ${value//[()]/.} +$n +$clean +$errors( |$)" || fail "the count of $value is not check's: $n $clean $errors"
  done < <("$HOST" check "$SAMPLE" --group-by payer 2>/dev/null | sed -n '/^by payer:/,$p')
  # Sorted by the count, the smallest first.
  keys C-F4
  waitfor "║ B00402 " || return
  [ "$(screen | sed -n 3p | awk '{print $2}')" = B00402 ] || fail "the fewest documents do not come first"
  keys C-F3 Home Down Down Down  # (none), B00401, B00402, K00017
  keys Enter
  local f
  read -ra f <<<"$(export_figures "r['payer'] == 'K00017'")"
  waitfor "Filter: payer=K00017, ${f[0]} of 46" || return
  frame_shows "${f[0]}" "${f[1]}" "${f[2]}" || return
  keys F10
  ended_sane 0
}

# F1 lists every key of the panel, the value counts and the viewer, with the
# conditions' syntax, in the language of the run; panel --help the same.
case_host_keys_help() {
  local k
  start "$SAMPLE" --lang ru
  waitfor "000101. 01(5)" || return
  keys F1
  waitfor "Клавиши панели zvenhost" || return
  local pages
  shows "Ins" || return
  pages=$(screen)
  keys PgDn
  shows "В просмотре (F3)" || return
  pages+=$(screen)
  for k in "Ins" "Gray+ (+)" "Gray- (-)" "Gray* (*)" "Shift+F7" "Ctrl+Shift+F7" "Ctrl+Shift+F5" "Ctrl+L" "F8" \
    "amount>=1000" "date=01.12..05.12"; do
    grep -qF -- "$k" <<<"$pages" || fail "F1 does not name $k"
  done
  keys Escape
  gone "Клавиши панели" || return
  # F1 in the viewer shows the same keys, as the file manager shows its own.
  keys Down F3
  waitfor "000101" || return
  keys F1
  waitfor "Клавиши панели zvenhost" || return
  keys Escape
  gone "Клавиши панели" || return
  keys Escape
  keys F10
  ended_sane 0
  local help
  help=$("$HOST" panel --help)
  for k in "Ins" "Gray* (*)" "Shift+F7" "Ctrl+Shift+F7" "Ctrl+Shift+F5" "F8" "amount>=1000"; do
    grep -qF -- "$k" <<<"$help" || fail "panel --help does not name $k"
  done
}

# F4 says that the page is a copy, then hands it to $EDITOR in the
# terminal's encoding (UTF-8 here) and removes it afterwards.
case_edit_page() {
  local editor=$WORK/editor.sh
  printf '%s\n' '#!/bin/sh' "echo \"\$1\" >$WORK/edited.name" "cp \"\$1\" $WORK/edited.copy" \
    'echo "a line the editor added" >>"$1"' >"$editor"
  chmod +x "$editor"
  LC_ALL=C.UTF-8 VISUAL= EDITOR=$editor start "$SAMPLE"
  waitfor "000101. 01(5)" || return
  keys Down Down Down
  waitfor "║000103. 01(5)      12874.00" || return
  keys F4
  waitfor "edits are not saved into the documents file" || return
  keys Enter
  for ((i = 0; i < 100; i++)); do
    [ -s "$WORK/edited.name" ] && break
    sleep 0.1
  done
  [ -s "$WORK/edited.name" ] || { fail "the editor was not run"; return; }
  waitfor "000103. 01(5)" || return
  grep -q "NU: 000103" "$WORK/edited.copy" || fail "the editor was not handed the page of item 3"
  grep -q "Сумма" "$WORK/edited.copy" || fail "the editor was not handed the page in UTF-8"
  local page
  page=$(cat "$WORK/edited.name")
  [ -e "$page" ] && fail "the page $page was left after the editor"
  keys F10
  ended_sane 0
}

# An editor that cannot be started, or ends with an error, is told in a
# box; Esc on the first box starts none.
case_edit_failures() {
  local failing=$WORK/failing.sh want editor
  printf '%s\n' '#!/bin/sh' 'exit 3' >"$failing"
  chmod +x "$failing"
  for editor in "$WORK/no-such-editor|could not be started" "$failing|ended with exit code 3"; do
    want=${editor#*|}
    editor=${editor%%|*}
    VISUAL= EDITOR=$editor start "$SAMPLE"
    waitfor "000101. 01(5)" || return
    keys Down F4
    waitfor "edits are not saved" || return
    keys Enter
    waitfor "$want" || return
    keys Enter
    gone "$want" || return
    keys F4
    waitfor "edits are not saved" || return
    keys Escape
    gone "edits are not saved" || return
    lacks "$want"
    keys F10
    ended_sane 0
  done
  local left
  left=$(find "$TMPDIR" -mindepth 1 -maxdepth 1 2>/dev/null | wc -l)
  [ "$left" = 0 ] || fail "$left temporary folder(s) left"
}

# A dialog larger than the window is cut to it; its keys still reach every
# item and Esc closes it.
case_small_dialog() {
  start "$SAMPLE"
  waitfor "000101. 01(5)" || return
  resize 40 12 || return
  panel_group || return
  # Cut at the window's edge, not squeezed: the box's right side is off screen.
  screen | grep -F "JX ZVEN documents" | grep -q "╗" && fail "the dialog was not cut at the window's edge"
  keys Escape
  gone "Full screen panel" || return
  waitfor "Document page" || return
  # Again, now Save through the keys: the check box and the default button.
  keys Enter
  waitfor "Full screen panel" || return
  save_full_screen || return
  keys F10
  ended_sane 0
}

# A header in Cyrillic shows as such in the panel's title.
case_cyrillic_title() {
  local file=$WORK/cyr.txt
  printf 'ZVEN3:\317\300\312\305\322 0017\r\n' >"$file"
  sed -n 2p "$SAMPLE" >>"$file"
  start "$file"
  waitfor "ZVEN3:ПАКЕТ 0017" || return
  keys F10
  ended_sane 0
}

# On 80 columns the status line's last column, of width 0, has the room the
# others leave: the tags and errors of the item under the cursor show whole.
case_status_line() {
  start "$SAMPLE"
  waitfor "000101. 01(5)" || return
  resize 80 25 || return
  keys / 0 0 0 1 0 8
  waitfor "Search: 000108" || return
  keys Escape
  gone "Search:" || return
  local row
  for ((i = 0; i < 50; i++)); do
    row=$(screen | sed -n 22p)
    grep -qF "18/1" <<<"$row" && break
    sleep 0.1
  done
  grep -qE "^║000108\. 01\(5\) +180\.00 08\.12 18/1 *║" <<<"$row" || fail "the status line does not show 000108 whole"
  keys F10
  ended_sane 0
}

# The panel's frame stands whole: every row of the two panels begins and
# ends with a side of its frame, each panel 50 columns wide.
frame_whole() {
  local LC_ALL=C.UTF-8 row n=0
  while IFS= read -r row; do
    n=$((n + 1))
    [[ $row =~ ^[║╔╚╟].{48}[║╗╝╢][║╔╚].{48}[║╗╝]$ ]] || { fail "row $n of the panels is broken: $row"; return 1; }
  done < <(screen | sed -n 1,27p)
}

# With the full screen panel on, the info panel takes the other half and the
# panel's frame stays whole.
case_full_screen_info() {
  start "$SAMPLE" --set PanelDocsFullScreen=+
  waitfor "000101. 01(5)" || return
  keys C-l
  waitfor "Sum with errors" || return
  frame_whole || return
  keys C-l
  gone "Sum with errors" || return
  screen | head -1 | grep -qF "╗╔" && fail "the panel did not take the whole width again"
  keys F10
  ended_sane 0
}

# The quick search's prompt stands alone on the status line.
case_search_prompt() {
  start "$SAMPLE"
  waitfor "000101. 01(5)" || return
  keys Down / 0 0 0 1
  waitfor "Search: 0001" || return
  keys BSpace
  waitfor "Search: 000 " || return
  screen | sed -n 27p | grep -qE "^║ Search: 000 +║║" || fail "pieces of the status line show beside the prompt"
  keys Escape
  gone "Search:" || return
  keys F10
  ended_sane 0
}

# A resize while the module shows its progress moves the box: no old box is
# left in its old place (the stand-in module draws its box until Esc).
case_resize_during_listing() {
  start "$FAKEDATA/progress.fake" --module "$FAKEMOD" --module-dir "$FAKEDATA"
  waitfor "Listing..." || return
  "${T[@]}" resize-window -t panel -x 60 -y 20
  for ((i = 0; i < 50; i++)); do
    [ "$(screen | wc -l)" = 20 ] && break
    sleep 0.1
  done
  sleep 0.5
  local boxes
  boxes=$(screen | grep -c "Listing\.\.\.")
  [ "$boxes" = 1 ] || fail "$boxes progress boxes show after the resize"
  keys Escape
  waitfor "cancelled" || return
  keys Enter
  ended_sane 6
}

# The viewer's title is the item's name as the file writes it (Windows-1251),
# and Shift+F7 past the last match says so.
case_viewer_title_and_search() {
  local file=$WORK/pp.txt
  head -1 "$SAMPLE" >"$file"
  sed -n 2p "$SAMPLE" | sed 's/|VO2:01|/|VO2:\xcf\xcf|/' >>"$file"
  start "$file"
  waitfor "000101. ПП(5)" || return
  keys Down F3
  waitfor "NU: 000101" || return
  screen | head -1 | grep -q "^000101\. ПП(5) " || fail "the viewer's title is not the item's name"
  keys F7
  waitfor "Search for:" || return
  keys N U Enter
  gone "Search for:" || return
  keys S-F7
  waitfor '"NU" is not found after the line' || return
  keys Enter
  gone "is not found" || return
  keys Escape F10
  ended_sane 0
}

# The info panel says how many documents its two error rows count twice.
case_info_overlap() {
  local f
  read -ra f <<<"$(check_figures)"
  [ ${#f[@]} = 6 ] || { fail "check gave no totals: ${f[*]}"; return; }
  local both=$((f[2] + f[3] - (f[0] - f[1])))
  [ "$both" -gt 0 ] || { fail "the sample has no document with both kinds of error"; return; }
  start "$SAMPLE"
  waitfor "000101. 01(5)" || return
  keys C-l
  waitfor "Documents" || return
  screen | grep -qE "With both \(counted twice\) +$both +║" || fail "the info panel does not count $both twice"
  keys F10
  ended_sane 0
}

# A file saved as UTF-8 gets check's hint in the frame; with a byte-order
# mark the module refuses it, and the refusal says why.
case_utf8_file() {
  local file=$WORK/utf8.txt
  iconv -f cp1251 -t utf-8 "$SAMPLE" >"$file"
  start "$file"
  waitfor "000101. 01(5)" || return
  shows "Looks like UTF-8; documents are Windows-1251"
  keys F10
  ended_sane 0
  printf '\xef\xbb\xbf' >"$WORK/bom.txt"
  cat "$SAMPLE" >>"$WORK/bom.txt"
  start "$WORK/bom.txt"
  ended_sane 1
  shows "byte-order mark"
}

# A file delivered again while the panel shows it: the first key after an
# idle second says so in the frame, Ctrl+R reads it again, and the info
# panel's figures are then of the new file, check's own.
case_file_changed() {
  local file=$WORK/again.txt
  cp "$SAMPLE" "$file"
  start "$file"
  waitfor "000101. 01(5)" || return
  keys C-l
  waitfor "Sum with errors" || return
  sed -i 2d "$file"
  sleep 1.2
  keys Down
  waitfor "File changed on disk: Ctrl+R reads it again" || return
  shows "000101. 01(5)"
  keys C-r
  gone "File changed on disk" || return
  gone "000101. 01(5)" || return
  local docs
  docs=$("$HOST" check "$file" 2>/dev/null | sed -n 's/^documents: \([0-9]*\) .*/\1/p')
  waitfor "Documents" || return
  screen | grep -qE "Documents +$docs +║" || fail "the info panel's documents are not check's $docs of the new file"
  # A file that is gone is said in a box; the panel stays.
  mv "$file" "$file.gone"
  keys C-r
  waitfor "no such file" || return
  keys Enter
  gone "no such file" || return
  shows "000102. 01(5)"
  keys F10
  ended_sane 0
}

# Esc while the panel is read again (Ctrl+R, F2) keeps the panel as it was,
# in its language, and a box says so (the stand-in module draws its
# progress box on every listing after the first until Esc).
case_esc_during_reread() {
  start "$FAKEDATA/again.fake" --module "$FAKEMOD" --module-dir "$FAKEDATA"
  waitfor "second" || return
  local key box
  # F2 lists in the other language.
  for key in "C-r|Listing..." "F2|Читаю..."; do
    box=${key#*|}
    key=${key%%|*}
    keys Down "$key"
    waitfor "$box" || return
    keys Escape
    waitfor "Reading the file again was cancelled" || return
    keys Enter
    gone "was cancelled" || return
    shows "second"
    shows "10Quit"
  done
  keys F10
  ended_sane 0
}

# traced_host N: a host command that writes zvenhost's trace to
# $WORK/$CASE.N.trace (which the host writes out when the panel ends), for
# a case that counts the module's calls.
traced_host() {
  printf '%s\n' '#!/bin/sh' "exec \"$HOST\" \"\$@\" --trace 2>>\"$WORK/$CASE.$1.trace\"" >"$WORK/$CASE.host$1"
  chmod +x "$WORK/$CASE.host$1"
  echo "$WORK/$CASE.host$1"
}

# listings N: how many times the module listed the panel in run N.
listings() { grep -c "GetFindData answered" "$WORK/$CASE.$1.trace"; }

# F9 then Esc, or a Save that changes nothing of the listing, reads nothing
# again; a Save that turns the full screen panel on does.
case_setup_reads_only_changes() {
  local real=$HOST traced
  traced=$(traced_host 1)
  local HOST=$traced
  start "$SAMPLE"
  waitfor "000101. 01(5)" || return
  keys F9
  waitfor "Document page" || return
  keys Escape
  gone "Document page" || return
  # The Panel group saved as it is.
  panel_group || return
  keys Enter
  gone "Full screen panel" || return
  keys Escape
  gone "Document page" || return
  keys F10
  ended_sane 0
  [ "$(listings 1)" = 1 ] || fail "the panel was listed $(listings 1) times for no change"
  HOST=$real
  traced=$(traced_host 2)
  HOST=$traced
  start "$SAMPLE"
  waitfor "000101. 01(5)" || return
  panel_group || return
  save_full_screen || return
  keys F10
  ended_sane 0
  [ "$(listings 2)" = 2 ] || fail "the panel was listed $(listings 2) times, not again after the change"
}

# keybar_is WORDS...: the key bar (the last row) reads WORDS, one per key
# from F1, "-" for a key without a label.
keybar_is() {
  local want="" i=1 w got
  for w in "$@"; do
    [ "$w" = - ] && w=
    want+="$i$w "
    i=$((i + 1))
  done
  for ((n = 0; n < 50; n++)); do
    got=$(screen | tail -1 | tr -s ' ')
    [ "$got" = "${want% }" ] && return 0
    sleep 0.1
  done
  fail "the key bar reads \"$got\", not \"${want% }\""
  return 1
}

case_viewer_keys_ru() {
  # Under --lang ru the viewer's and the help viewer's key bars and the help
  # frame's titles are Russian, and F2 brings English back to them.
  start "$SAMPLE" --lang ru
  waitfor "000101. 01(5)" || return
  keys Down F3
  waitfor "NU: 000101" || return
  keybar_is Помощь - Выход - - - Поиск Код866 - Выход || return
  keys F8
  keybar_is Помощь - Выход - - - Поиск Код1251 - Выход || return
  keys F1
  waitfor " Помощь - zvenhost " || return
  keybar_is Помощь - - - - - - - - Выход || return
  keys Tab Enter
  waitfor " Помощь - Документы JX ZVEN " || return
  keys Escape
  gone " Помощь - " || return
  keys Escape
  gone "NU: 000101" || return
  keys F2
  waitfor "10Quit" || return
  keys F3
  waitfor "NU: 000101" || return
  keybar_is Help - Quit - - - Search OEM - Quit || return
  keys Escape F10
  ended_sane 0
}

# written FILE: until FILE holds something, 10 seconds at most.
written() {
  for ((i = 0; i < 100; i++)); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

# Ctrl+C while the editor runs is the editor's key: the host under it goes
# on, and takes its panel back when the editor ends.
case_ctrl_c_in_editor() {
  local editor=$WORK/editor.sh
  printf '%s\n' '#!/bin/sh' "trap 'echo int >>$WORK/editor.ints' INT" "echo \"\$1\" >$WORK/edited.name" \
    "i=0; while [ ! -e $WORK/editor.go ] && [ \$i -lt 600 ]; do sleep 0.1; i=\$((i + 1)); done" >"$editor"
  chmod +x "$editor"
  VISUAL= EDITOR=$editor start "$SAMPLE"
  waitfor "000101. 01(5)" || return
  keys Down F4
  waitfor "edits are not saved" || return
  keys Enter
  written "$WORK/edited.name" || { fail "the editor was not run"; return; }
  keys C-c
  written "$WORK/editor.ints" || fail "the editor was not given the Ctrl+C"
  sleep 0.5
  kill -0 "$(cat "$WORK/$CASE.pid")" 2>/dev/null || { fail "Ctrl+C ended the host under the editor"; return; }
  touch "$WORK/editor.go"
  # The page goes when the editor ends; then the panel is back.
  local page
  page=$(cat "$WORK/edited.name")
  for ((i = 0; i < 100; i++)); do
    [ -e "$page" ] || break
    sleep 0.1
  done
  [ -e "$page" ] && fail "the page was left after the editor"
  waitfor "10Quit" || return
  keys F10
  ended_sane 0
}

# SIGHUP (the terminal gone) while a page copy is shown: the terminal is
# given back, the copy's folder goes, and the run ends by the signal.
case_sighup_removes_page() {
  start "$SAMPLE"
  waitfor "000101. 01(5)" || return
  keys Down F3
  waitfor "NU: 000101" || return
  ls "$TMPDIR" | grep -q '^ZVH-' || fail "no page copy while the viewer showed it (the case proves nothing)"
  kill -HUP "$(cat "$WORK/$CASE.pid")"
  ended_sane 129
  shows "stopped by SIGHUP"
  local left
  left=$(ls -A "$TMPDIR")
  [ -z "$left" ] || fail "left in the temporary folder: $left"
}

# Esc on the terminal cancels a report as it cancels a listing: exit code
# 6, and no output under its name.
case_esc_cancels_report() {
  local big=$WORK/big.txt
  { sed -n 1p "$SAMPLE"; sed -n '2,12p' "$SAMPLE" |
    awk '{ l[NR] = $0 } END { for (i = 0; i < 55000; i++) for (k = 1; k <= NR; k++) print l[k] }'; } >"$big"
  T=(tmux -L "jxpanel-$$-$CASE" -f /dev/null)
  "${T[@]}" new-session -d -s panel -x 100 -y 30 \
    "cd $WORK && JX_REPORT_WORKERS=1 $HOST export $big --csv --output $WORK/out.csv --registry $WORK/$CASE.store; echo EXIT=\$?; sleep 600"
  keys Escape
  waitfor "EXIT=6" || return
  shows "zvenhost: cancelled"
  [ -e "$WORK/out.csv" ] && fail "the cancelled export left out.csv"
  local left
  left=$(ls -A "$TMPDIR" "$WORK" | grep -E '^zvh')
  [ -z "$left" ] || fail "left: $left"
}

# figures_whole FILE W LISTARGS FIGURE...: the window (W columns wide),
# with the items list LISTARGS gives (the panel's filter), shows every
# figure whole or marked as cut ("}" or "{"): each cell of the left panel's
# rows is a whole text of its item (its name, amount, date, count or mark),
# the item's amount whole in its row while the amount column shows, and each
# number on the frame lines, the status line and the info panel one of the
# FIGUREs or a whole text of the item under the cursor (the first one).
figures_whole() {
  local file=$1 width=$2 listargs=$3
  shift 3
  # shellcheck disable=SC2086
  "$HOST" list "$file" --json $listargs --registry "$WORK/$CASE.store" >"$WORK/$CASE.json" 2>/dev/null
  screen >"$WORK/$CASE.screen"
  local faults
  faults=$(python3 - "$WORK/$CASE.screen" "$WORK/$CASE.json" "$width" "$@" <<'PY'
import json, re, sys
rows = open(sys.argv[1], encoding="utf-8").read().split("\n")
items = json.load(open(sys.argv[2], encoding="utf-8"))["items"]
half, figures = int(sys.argv[3]) // 2, set(sys.argv[4:])
def values(it):
    c = it["columns"]
    return {it["name"], c[0].strip(), c[4], c[5].strip(), ""}
date = re.compile(r"^\d\d\.\d\d(\.\d\d)?$")
number = re.compile(r"(?<![\d{.])\d[\d.]*\d|(?<![\d{.])\d(?![\d.])")
bottom = max(i for i, r in enumerate(rows) if r.startswith("╚"))
left = [r[:half] for r in rows[:bottom + 1]]
right = [r[half:] for r in rows[:bottom + 1]]
amounts = "Amount" in left[1]
for r in range(3, bottom - 2):
    it = items[r - 3]
    cells = [c.strip() for c in left[r][1:-1].split("│")]
    marked = any("}" in c or "{" in c for c in cells)
    for c in cells:
        if c in values(it) or date.match(c) or "}" in c or "{" in c:
            continue
        print(f"row of {it['name']}: the cell '{c}' is none of its texts")
    if amounts and not marked and it["columns"][0].strip() not in cells:
        print(f"row of {it['name']}: its amount {it['columns'][0].strip()} is not shown whole")
cursor = items[0]
whole = figures | {t for v in values(cursor) for t in number.findall(v)}
lines = [left[bottom - 2], left[bottom - 1], left[bottom]] + right[1:]
for line in lines:
    for t in number.findall(line):
        if t not in whole and not date.match(t) and not re.search(re.escape(t) + "[}]", line):
            print(f"the number {t} is cut or none of the figures: {line.strip()}")
PY
)
  [ -z "$faults" ] || fail "$faults"
}

# sample_figures: check's figures of the sample, the documents with both kinds
# of error, the filter F7's count; the window shows no other number.
sample_figures() {
  local out
  out=$("$HOST" check "$SAMPLE" 2>/dev/null | grep -E "^(documents|sum of|amounts not readable)")
  local -a f
  mapfile -t f < <(grep -oE "[0-9][0-9.]*" <<<"$out" | sed 's/\.$//')
  # documents clean parse tags sum_clean sum_errors unreadable
  echo "${f[*]} $((f[2] + f[3] - (f[0] - f[1]))) $((f[0] - f[1])) 0.00"
}

# At 50x14 and 40x12 no amount, sum or count shows cut without a mark: in
# the panel's rows, the status line, the filter's frame and the info panel.
case_narrow_figures() {
  local figs
  figs=$(sample_figures)
  start "$SAMPLE"
  waitfor "000101. 01(5)" || return
  local size w h
  for size in "50 14" "40 12"; do
    read -r w h <<<"$size"
    resize "$w" "$h" || return
    keys Home Down
    waitfor "1250.00" || return
    figures_whole "$SAMPLE" "$w" "" $figs
    keys C-l F7
    waitfor "of 46" || return
    waitfor "Documents" || return
    keys Home Down
    waitfor "180.00" || return
    figures_whole "$SAMPLE" "$w" --errors $figs
    keys F7 C-l
    gone "of 46" || return
    # The value counts drop a column of figures whole, never a piece of one.
    keys C-S-F7
    waitfor "Count by field" || return
    keys Down Enter
    waitfor "Counts by payer" || return
    screen | sed -n 2p | grep -qE "^║ Value +Docs( +Clean sum( +With errors( +Not read)?)?)? +║$" ||
      fail "the value counts cut a column at $w columns"
    screen | grep -qE "^║ K00017 +12( +208013\.25( +5275\.00( +1)?)?)? +║$" || fail "the counts of K00017 are cut at $w columns"
    keys Escape
    gone "Counts by payer" || return
  done
  keys F10
  ended_sane 0
}

# A filter's count of a million documents shows whole at 80x25, on the frame
# and in the info panel: "1000 of 1000000".
case_million_filter_count() {
  local file=$WORK/million.txt
  python3 - "$file" <<'PY'
import sys
with open(sys.argv[1], "wb") as f:
    f.write(b"ZVEN3:T\r\n")
    for i in range(1000000):
        f.write(b"NMO1 0101|NU6:%06d|DT6:021226|VO2:%s|SU3:100|EE:\r\n" % (i % 1000000, b"01" if i < 1000 else b"09"))
PY
  start "$file"
  waitfor "000000." 60 || return
  resize 80 25 || return
  keys S-F7
  waitprompt "Filter:" || return
  prompt "type=01"
  waitfor "1000 of 1000000" 30 || return
  keys C-l
  waitfor "Filter: 1000 of 1000000" 30 || return
  screen | grep -E "^╟" | grep -qF " 1000 of 1000000" || fail "the frame does not show the count whole"
  keys F10
  ended_sane 0
}

# Every case function is listed: one written in another form would never run.
defined=$(declare -F | grep -c ' case_')
if [ "$defined" != "${#CASES[@]}" ]; then
  echo "$defined case functions, ${#CASES[@]} listed: write each as \"case_NAME() {\" at the start of a line" >&2
  exit 2
fi
selected=("$@")
[ ${#selected[@]} -eq 0 ] && selected=("${CASES[@]}")
for c in "${selected[@]}"; do
  if ! declare -F "case_$c" >/dev/null; then
    echo "unknown case $c (panel.sh --list names them)" >&2
    exit 2
  fi
done
for c in "${selected[@]}"; do
  CASE=$c
  echo "case $c"
  before=$FAILED
  "case_$c"
  rc=$?
  # A step that broke without a word (a command not found, say) fails too.
  [ "$rc" != 0 ] && [ "$FAILED" = "$before" ] && fail "the case ended with status $rc and no failure named"
  [ ${#T[@]} -gt 0 ] && "${T[@]}" kill-server 2>/dev/null
  T=()
done
[ "$FAILED" = 0 ] && echo "all ${#selected[@]} passed" || echo "$FAILED failure(s)"
[ "$FAILED" = 0 ]

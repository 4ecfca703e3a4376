#!/usr/bin/env bash
# End-to-end tests: the built module driven through its ten exports by the
# host emulator zvenhost, and zvenhost itself driven by its stand-in module.
#
#   run.sh [CASE...]   runs the named cases, or all of them
#   run.sh --list      names the cases
#
# ZVENHOST       the host command, words split at blanks (default
#                $JX_BUILD_DIR/zvenhost); under wine for example
#                "bash scripts/wine-env.sh run build/win64/zvenhost.exe"
# JX_BUILD_DIR   the build directory (default build/linux)
# JX_FAKEMOD     the stand-in module (default $JX_BUILD_DIR/fakemod/zvenfake.so)
# JX_E2E_OUT     keep every output there (CASE.NAME.out, .err, .rc), so the
#                outputs of two builds can be compared byte for byte
# JX_E2E_UPDATE  1: write the outputs as the new expected files
# JX_E2E_BATCH   1: every host run of the selected cases in one process
#                (zvenhost batch), for a host that is slow to start. The cases
#                then go twice: first they only write their commands down
#                (making the files they need as they go), then the batch runs,
#                then they check its outputs. A command that ends the process
#                (a crash, a fatal misbehaviour) gets the rest run by another.
#
# Expected outputs live in tests/data/e2e. Outputs hold no paths, so they are
# the same on every machine and under wine; list texts show local dates, so
# the zone is fixed.
set -uo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
DATA=$ROOT/tests/data/e2e
FAKEDATA=$DATA/fakemod
SAMPLES=$ROOT/dist/samples
SAMPLE=$SAMPLES/payments.txt
NOTDOC=$SAMPLES/notzven.txt

CASES=(
  host_list host_view host_config host_lng host_missing_message host_misbehaviour host_crash
  host_command_line host_args host_batch
  sample_list sample_list_text list_totals_ignore_widths sample_view sample_check sample_tag_errors
  dictionary_exact_lengths notdoc_refused missing_file
  command_line_enabled command_line_refused set_is_for_one_run set_switch_word_is_on config_width config_apply_only
  info_default lang_ru module_dir_dictionary module_dir_without_lng esc_cancels_listing all_bytes
  small_files
  control_chars_escaped set_never_touches_store set_killed_leaves_store registry_not_a_store
  inputs_not_files version view_by_number options_of_the_command reports_ru many_files
)

if [ "${1:-}" = --list ]; then
  printf '%s\n' "${CASES[@]}"
  exit 0
fi

# shellcheck source=tests/e2e/host-command.sh
source "$ROOT/tests/e2e/host-command.sh"
FAKEMOD=$(full "${JX_FAKEMOD:-$BUILD/fakemod/zvenfake.so}")
UNDER_WINE=0
[[ "${ZVENHOST:-}" == *wine* ]] && UNDER_WINE=1
export TZ=UTC

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
OUT=${JX_E2E_OUT:-}
[ -n "$OUT" ] && mkdir -p "$OUT"

CASE=
FAILED=0
REG=

# plan: commands written down for the batch; check: outputs taken from it;
# run: each command a process of its own.
PHASE=run
[ "${JX_E2E_BATCH:-}" = 1 ] && PHASE=plan
PLANNED=()   # the batch's commands, each with the folder it runs in
NAMES=()     # CASE.NAME of each
TAKEN=0

fail() {
  [ "$PHASE" = plan ] && return
  echo "  FAIL [$CASE] $*"
  FAILED=$((FAILED + 1))
}

# A word of a batch line: quoted, with \ and " escaped.
batch_word() {
  local w=${1//\\/\\\\}
  printf '"%s"' "${w//\"/\\\"}"
}

# zh NAME ARGS...: one host run (in folder $IN when set); NAME.out, NAME.err
# and the exit code in RC.
zh() {
  local name=$1 line w
  shift
  if [ "$PHASE" = plan ]; then
    line="cd $(batch_word "$(cd "${IN:-.}" && pwd)")"$'\n'
    # A run without arguments is one empty word, so the line is not skipped.
    [ $# -eq 0 ] && line+='""'
    for w in "$@"; do line+="$(batch_word "$w") "; done
    PLANNED+=("$line")
    NAMES+=("$CASE.$name")
    : >"$WORK/$name.out"
    : >"$WORK/$name.err"
    RC=0
    return
  elif [ "$PHASE" = check ]; then
    TAKEN=$((TAKEN + 1))
    local at=$WORK/batch/$TAKEN
    if [ "${NAMES[TAKEN - 1]:-}" != "$CASE.$name" ]; then
      fail "$name: the batch's command $TAKEN was ${NAMES[TAKEN - 1]:-none} (a case chose its runs by an output)"
    fi
    cp "$at.out" "$WORK/$name.out" 2>/dev/null || : >"$WORK/$name.out"
    cp "$at.err" "$WORK/$name.err" 2>/dev/null || : >"$WORK/$name.err"
    RC=$(cat "$at.rc" 2>/dev/null || echo "none (the batch did not run it)")
  else
    (cd "${IN:-.}" && exec "${HOST[@]}" "$@") >"$WORK/$name.out" 2>"$WORK/$name.err" </dev/null
    RC=$?
  fi
  if [ -n "$OUT" ]; then
    cp "$WORK/$name.out" "$OUT/$CASE.$name.out"
    cp "$WORK/$name.err" "$OUT/$CASE.$name.err"
    echo "$RC" >"$OUT/$CASE.$name.rc"
  fi
}

# The stand-in module with its own language and help files.
fake() { zh "$1" "${@:2}" --module "$FAKEMOD" --module-dir "$FAKEDATA" --registry "$REG"; }
# The built module beside zvenhost, with a store of this case.
real() { zh "$1" "${@:2}" --registry "$REG"; }

rc_is() {
  [ "$RC" = "$2" ] || fail "$1: exit code $RC, expected $2; stderr: $(head -c 400 "$WORK/$1.err")"
}

# same NAME FILE: the output is byte for byte the expected file.
same() {
  local expected=$DATA/$2
  [ "$PHASE" = plan ] && return
  if [ "${JX_E2E_UPDATE:-}" = 1 ]; then
    cp "$WORK/$1.out" "$expected"
    return
  fi
  if [ ! -f "$expected" ]; then
    fail "$1: no expected file $2"
  elif ! cmp -s "$WORK/$1.out" "$expected"; then
    fail "$1: output differs from $2"
    diff <(cat -A "$expected") <(cat -A "$WORK/$1.out") | head -20 | sed 's/^/    /'
  fi
}

# says NAME STREAM TEXT: the stream (out/err) holds the text.
says() {
  grep -qF -- "$3" "$WORK/$1.$2" || fail "$1: $2 lacks \"$3\"; it holds: $(head -c 400 "$WORK/$1.$2")"
}

quiet() {
  [ ! -s "$WORK/$1.err" ] || fail "$1: unexpected messages: $(head -c 400 "$WORK/$1.err")"
}

# ------------------------------------------------------------ zvenhost alone

case_host_list() {
  fake list list "$FAKEDATA/items.fake" --json
  rc_is list 0; quiet list; same list host_list.json
  fake text list "$FAKEDATA/items.fake"
  rc_is text 0; same text host_list.txt
}

case_host_view() {
  # The page as F3 and F4 ask for it: a fresh folder without trailing "\",
  # the host's copy of the item, OPM_SILENT with OPM_VIEW or OPM_EDIT.
  fake view view "$FAKEDATA/items.fake" 1 --raw
  rc_is view 0; same view host_view.page
  fake edit view "$FAKEDATA/items.fake" 1 --raw --edit
  rc_is edit 0; says edit out "opmode 9, move 0, dest ends with \\: no"
  fake range view "$FAKEDATA/items.fake" 9
  rc_is range 2; says range err "the listing has 2 items"
}

case_host_config() {
  # Menu, help, masked edit, check box, editor button (rectangle and box item
  # from the dialog, MkTemp, the editor), buttons and message boxes; what was
  # stored is what the next run reads.
  fake config config --script "$FAKEDATA/config.script"
  rc_is config 0; quiet config; same config host_config.out
  fake view view "$FAKEDATA/items.fake" 0
  rc_is view 0; says view out "value line A\x0cline B"
  fake mask config --script "$FAKEDATA/badmask.script"
  rc_is mask 4; says mask err "does not take"
}

case_host_lng() {
  # Messages: escapes, blanks around the quotes, the language chosen by name.
  fake en list "$FAKEDATA/escapes.fake" --trace
  rc_is en 0
  says en err 'GetMsg(3) -> "Bytes"'
  says en err 'GetMsg(18) -> "Quote \"q\" back\\slash tab\tend \"double\" \\x stays, \"lone\" quote"'
  fake ru list "$FAKEDATA/items.fake" --lang ru --json
  rc_is ru 0; same ru host_list_ru.json
}

case_host_missing_message() {
  fake msg list "$FAKEDATA/escapes.fake" --lang ru
  rc_is msg 4; says msg err "fake_ru.lng: Message 18 not found"
}

case_host_misbehaviour() {
  local f
  for f in negcount nullitems; do
    fake "$f" list "$FAKEDATA/$f.fake"
    rc_is "$f" 4
  done
  says negcount err "GetFindData gave -1 items"
  says nullitems err "GetFindData gave 3 items but no array"
  fake zero list "$FAKEDATA/zero.fake"
  rc_is zero 4; says zero err "OpenFilePlugin answered 0"
  fake stop list "$FAKEDATA/stop.fake"
  rc_is stop 1; says stop err "the opening of stop.fake was stopped"
  fake cols list "$FAKEDATA/badcolumns.fake"
  rc_is cols 0; says cols err "6 custom columns but no CustomColumnData"
  fake refuse list "$FAKEDATA/refuse.fake"
  rc_is refuse 1; says refuse err "the module could not list the documents"
  # The interface's own terms are there for who asks for them.
  fake traced list "$FAKEDATA/refuse.fake" --trace
  rc_is traced 1; says traced err "(GetFindData answered 0)"
  fake ask list "$FAKEDATA/ask.fake"
  rc_is ask 0; says ask out "button -1"
  fake answered list "$FAKEDATA/ask.fake" --script "$FAKEDATA/ask.script"
  rc_is answered 0; says answered out "button 1"
}

case_host_crash() {
  # The run ends, but the setting given for it goes back all the same.
  fake crash list "$FAKEDATA/crash.fake" --set FakePrefix=fk
  rc_is crash 4; says crash err "the module crashed"
  fake after info
  rc_is after 0; says after out "command prefix: none"
}

case_host_command_line() {
  fake off list --command items.fake
  rc_is off 1; says off err "registers no command prefix"
  # Trailing blanks go, leading ones stay; the name is taken against the
  # active panel's folder, which is the current folder.
  IN=$FAKEDATA fake on list --command " items.fake  " --set FakePrefix=fk --json
  rc_is on 0; same on host_list.json
  fake after info
  rc_is after 0; says after out "command prefix: none"
}

case_host_args() {
  zh help --help
  rc_is help 0; says help out "usage: zvenhost"
  # The help and the parser's complaints follow --lang; a command's help
  # is its own.
  zh help_ru --lang ru --help
  rc_is help_ru 0; says help_ru out "вызов: zvenhost КОМАНДА"
  says help_ru out "  --set NAME=VALUE    настройка только для этого запуска"
  zh help_list list --help
  rc_is help_list 0; says help_list out "usage: zvenhost list FILE [--json]"
  if grep -q "^  view " "$WORK/help_list.out"; then fail "help_list: a command's help shows the other commands"; fi
  zh help_opt_ru list x --nonsense --lang ru
  rc_is help_opt_ru 2; says help_opt_ru err "list не принимает --nonsense (см. --help)"
  zh index_ru view x abc --lang ru
  rc_is index_ru 2; says index_ru err "INDEX должен быть числом от 0: abc"
  zh nocmd
  rc_is nocmd 2
  zh unknown frob
  rc_is unknown 2
  zh extra list a b
  rc_is extra 2
  zh opt list a --nonsense
  rc_is opt 2
  zh lang info --lang de
  rc_is lang 2
  zh set info --set novalue
  rc_is set 2
  zh nomodule info --module "$WORK/none.so"
  rc_is nomodule 3; says nomodule err "no module at"
}

case_host_batch() {
  if [ "$PHASE" != run ]; then
    echo "  (skipped in a batch: a batch does not run batches)"
    return
  fi
  local dir=$WORK/batch-$CASE mod
  mod="--module $(batch_word "$FAKEMOD") --module-dir $(batch_word "$FAKEDATA") --registry $(batch_word "$REG")"
  mkdir -p "$dir/in a dir"
  cp "$FAKEDATA/items.fake" "$dir/in a dir/"
  # Relative names against the folder of "cd"; a --set that comes back
  # before the next command; a crash that ends the process before the last.
  printf '%s\n' "# the day's files" "" "cd $(batch_word "$dir/in a dir")" "list items.fake --json $mod" \
    "info --set FakePrefix=fk $mod" "  info $mod" "list $(batch_word "$FAKEDATA/crash.fake") $mod" "info $mod" \
    >"$dir/all.txt"
  zh out batch "$dir/all.txt" --out "$dir/out"
  # A crash ends the batch at once: the crash handler writes its one line
  # (into the command's messages) and no file, so the crashed command has no
  # .rc and the batch says nothing more.
  rc_is out 4
  [ ! -s "$WORK/out.out" ] || fail "out: --out still wrote on stdout"
  cmp -s "$dir/out/1.out" "$FAKEDATA/../host_list.json" || fail "out: the first listing differs from host_list.json"
  grep -qF 'command prefix: "fk"' "$dir/out/2.out" || fail "out: the --set did not reach the second command"
  grep -qF "command prefix: none" "$dir/out/3.out" || fail "out: the --set of the second command stayed"
  [ "$(cat "$dir/out/1.rc" "$dir/out/2.rc" "$dir/out/3.rc")" = $'0\n0\n0' ] ||
    fail "out: exit codes $(cat "$dir"/out/*.rc | tr '\n' ' ')"
  grep -qF "the module crashed" "$dir/out/4.err" || fail "out: the crash is not in the fourth command's messages"
  [ ! -e "$dir/out/5.rc" ] || fail "out: the command after the crash ran"
  # Without --out: one report, each command's output and exit code in turn.
  printf '%s\n' "info $mod" "list $(batch_word "$FAKEDATA/none.fake") $mod" >"$dir/report.txt"
  zh report batch "$dir/report.txt"
  rc_is report 3
  says report out "=== 1 (line 1): info --module"
  says report out "=== 1: exit 0"
  says report out "--- messages"
  says report out "=== 2: exit 3"
  printf '%s\n' "info" 'list "open quote' >"$dir/bad.txt"
  zh bad batch "$dir/bad.txt"
  rc_is bad 2; says bad err "batch line 2: a quote is not closed"
  [ ! -s "$WORK/bad.out" ] || fail "bad: a command ran before the batch was read"
  # The run options belong to each line, not to the batch.
  zh setopt batch "$dir/report.txt" --set FakePrefix=fk
  rc_is setopt 2; says setopt err "batch takes no option --set"
  [ ! -s "$WORK/setopt.out" ] || fail "setopt: a command ran"
}

# --------------------------------------------------------- the built module

case_sample_list() {
  real list list "$SAMPLE" --json
  rc_is list 0; quiet list; same list sample_list.json
}

case_sample_list_text() {
  real list list "$SAMPLE"
  rc_is list 0; quiet list; same list sample_list.txt
}

case_list_totals_ignore_widths() {
  # The totals are the host's own reading: an amount column too narrow for
  # its amounts (drawn as asterisks) changes no figure of the line under it.
  real wide list "$SAMPLE"
  rc_is wide 0
  real narrow list "$SAMPLE" --set PanelDocsColumnWidths=13,6,5,0,1
  rc_is narrow 0; quiet narrow
  [ "$(tail -n 1 "$WORK/narrow.out")" = "$(tail -n 1 "$WORK/wide.out")" ] ||
    fail "narrow: the totals line follows the column widths: $(tail -n 1 "$WORK/narrow.out")"
  grep -qF '****' "$WORK/narrow.out" || fail "narrow: no amount is drawn as asterisks, so nothing was narrowed"
}

case_sample_view() {
  real view view "$SAMPLE" 20 --raw
  rc_is view 0; same view sample_20.page
  real edit view "$SAMPLE" 20 --raw --edit
  rc_is edit 0; same edit sample_20.page
  real text view "$SAMPLE" 0
  rc_is text 0; same text sample_0.txt
}

case_sample_check() {
  real check check "$SAMPLE"
  rc_is check 5; same check sample_check.txt
  real json check "$SAMPLE" --json --verbose
  rc_is json 5; same json sample_check.json
}

# tagerrors NAME: "index<TAB>CODE:reason+reason,..." for each document that
# check's text report NAME lists with tag errors, in the form of
# tests/data/dist/payments.expect.
tagerrors() {
  awk '
    function flush() { if (idx != "" && errs != "") print idx "\t" errs; idx = ""; errs = ""; code = "" }
    /^line [0-9]+ \(index [0-9]+\):/ { flush(); idx = $4; sub(/\):$/, "", idx); next }
    idx != "" && /^  [^ ]+ - / {
      c = $1; r = "?"
      if (index($0, "неизвестный тэг")) r = "unknown"
      else if (index($0, "не допускает данного тэга")) r = "sig"
      else if (index($0, "не соответствует маске")) r = "mask"
      else if (index($0, "не является целым числом копеек")) r = "sum"
      if (c == code) errs = errs "+" r; else errs = errs (errs == "" ? "" : ",") c ":" r
      code = c; next }
    /^[^ ]/ { flush() }
    END { flush() }' "$WORK/$1.out"
}

case_sample_tag_errors() {
  # Every tag error of the sample is the one its maker meant, and no clean
  # document of it is marked.
  real check check "$SAMPLE"
  rc_is check 5
  [ "$PHASE" = plan ] && return
  local want got
  want=$(grep -v '^#' "$ROOT/tests/data/dist/payments.expect" | awk -F '\t' '$5 != "-" { print $1 "\t" $5 }')
  got=$(tagerrors check)
  [ "$got" = "$want" ] ||
    fail "check: tag errors differ from payments.expect: $(diff <(echo "$want") <(echo "$got") | grep '^[<>]' | tr '\n' ' ')"
}

case_dictionary_exact_lengths() {
  # The shipped dictionary holds the values its comments call exact to that
  # length: a date one digit short (01122 reads as 1 December 2002 under 6d),
  # a time one digit short, a due date one character short or long.
  local doc=$WORK/lengths.txt
  printf '%s\r\n' 'ZVEN3:' \
    'NPP1 OP0001|NU6:000001|DT5:01122|EE:' \
    'NPP1 OP0001|NU6:000002|DT6:011226|TM11:01122609301|EE:' \
    'NPT1 OP0001|NU6:000003|DT6:011226|SR5:01122|EE:' \
    'NPT1 OP0001|NU6:000004|DT6:011226|SR7:0112260|EE:' \
    'NPP1 OP0001|NU6:000005|DT7:0112260|TM13:0112260930150|EE:' \
    'NPT1 OP0001|NU6:000006|DT6:011226|SR6:      |TM12:011226093015|EE:' >"$doc"
  real check check "$doc"
  rc_is check 5
  [ "$PHASE" = plan ] && return
  local got
  got=$(tagerrors check | tr '\t\n' ': ')
  [ "$got" = "0:DT:mask 1:TM:mask 2:SR:mask 3:SR:mask 4:DT:mask,TM:mask " ] ||
    fail "check: tag errors $got; expected a mask error for each value of the wrong length and none for the last document"
}

case_notdoc_refused() {
  real no list "$NOTDOC"
  rc_is no 1; says no err "notzven.txt is not a documents file: its first line does not begin with ZVEN3:"
  grep -q "OpenFilePlugin" "$WORK/no.err" && fail "the refusal speaks of exports"
  [ ! -s "$WORK/no.out" ] || fail "a refused file printed a panel"
}

case_missing_file() {
  real missing list "$WORK/no-such-file.txt"
  rc_is missing 3; says missing err "no such file"
}

case_command_line_enabled() {
  IN=$SAMPLES real cmd list --command payments.txt --set Allow_OPEN_COMMANDLINE=+ --json
  rc_is cmd 0; same cmd sample_list.json
  IN=$SAMPLES real missing list --command no-such-file.txt --set Allow_OPEN_COMMANDLINE=+
  rc_is missing 1; says missing err "the module did not open the file of the command line"
}

case_command_line_refused() {
  IN=$SAMPLES real cmd list --command payments.txt
  rc_is cmd 1; says cmd err "registers no command prefix"
}

case_set_is_for_one_run() {
  real on info --set Allow_OPEN_COMMANDLINE=+
  rc_is on 0; says on out 'command prefix: "zven:"'
  real off info
  rc_is off 0; says off out "command prefix: none"
}

case_set_switch_word_is_on() {
  # The module takes any text but an empty one as on: the words people write
  # for "off" turn a switch on, and zvenhost says so, whatever their case and
  # blanks; "+", an empty value and a setting that is no switch pass quietly.
  real zero list "$SAMPLE" --set Allow_OPEN_FILE=0
  rc_is zero 0
  says zero err "--set Allow_OPEN_FILE=0: the module takes any text but an empty one as on"
  says zero err "--set Allow_OPEN_FILE= turns it off"
  real words info --set "allow_open_diskmenu= Off " --set Allow_OPEN_EDITOR=false --set Allow_OPEN_VIEWER=NO \
    --set Allow_OPEN_COMMANDLINE=+ --set CommandPrefix=no
  rc_is words 0; says words out 'command prefix: "no"'
  local w
  for w in "allow_open_diskmenu= Off " Allow_OPEN_EDITOR=false Allow_OPEN_VIEWER=NO; do
    says words err "--set $w: the module takes"
  done
  [ "$(grep -c 'the module takes' "$WORK/words.err")" = 3 ] ||
    fail "words: a warning for a value that does turn a switch on, or for a setting that is no switch"
  real off list "$SAMPLE" --set Allow_OPEN_FILE= --lang ru
  rc_is off 1
  grep -q -- "--set Allow_OPEN_FILE=" "$WORK/off.err" && fail "off: a warning for the empty value that does turn it off"
  real ru info --set Allow_OPEN_COMMANDLINE=0 --lang ru
  rc_is ru 0; says ru err "--set Allow_OPEN_COMMANDLINE=0: модуль считает включенным любой непустой текст"
}

case_config_width() {
  # The third group's dialog: the page width stored, then read by the next run.
  real config config --script "$DATA/config_width.script"
  rc_is config 0; quiet config; same config config_width.out
  real view view "$SAMPLE" 20 --raw
  rc_is view 0; same view sample_20_width40.page
}

case_config_apply_only() {
  # Accepted for the running host only: the next run reads the old width.
  real config config --script "$DATA/config_apply.script"
  rc_is config 0; says config out "dialog closed by [8]"
  real view view "$SAMPLE" 20 --raw
  rc_is view 0; same view sample_20.page
}

case_info_default() {
  real info info
  rc_is info 0; same info info_default.txt
  real json info --json
  rc_is json 0; same json info_default.json
}

case_lang_ru() {
  real list list "$SAMPLE" --json --lang ru
  rc_is list 0; same list sample_list_ru.json
}

# english_words NAME: the words of Latin letters alone, one with a small
# letter at least ("documents", "Help"), in NAME's output and messages, each
# line's file names, quoted values and what follows a parse error's colon
# left out. Tags and codes (SU, PF_DISABLEPANELS, ZVEN3), file names, masks
# and options hold capitals only, digits or signs, so they are no such word.
english_words() {
  cat "$WORK/$1.out" "$WORK/$1.err" | LC_ALL=C.UTF-8 awk '
    { line = $0
      gsub(/"[^"]*"/, " ", line); gsub(/«[^»]*»/, " ", line)
      sub(/(ошибка разбора|parse error): .*/, " ", line)
      n = split(line, w, /[ \t,;()]+/)
      for (i = 1; i <= n; i++) {
        t = w[i]; sub(/[:.?!]+$/, "", t)
        if (t ~ /^[A-Za-z]+$/ && t ~ /[a-z]/) print t
      } }' | sort -u | tr '\n' ' '
}

# no_english NAME: NAME says nothing in English.
no_english() {
  [ "$PHASE" = plan ] && return
  local words
  words=$(english_words "$1")
  [ -z "$words" ] || fail "$1: English words under --lang ru: $words"
}

case_reports_ru() {
  # The reports in text follow --lang: the Russian ones hold no English
  # label, and the English ones stay as they were (sample_check.txt, info_default.txt).
  local old=$WORK/old.txt new=$WORK/new.txt odd=$WORK/odd.txt
  # new: 000101's amount changed, 000102 gone, a document 000199 added.
  LC_ALL=C sed -e '2s/SU6:125000/SU6:125100/' -e '3d' -e '4{p;s/NU6:000103/NU6:000199/}' "$SAMPLE" >"$new"
  cp "$SAMPLE" "$old"
  # odd: every warning a file can earn (a document repeated more often than
  # warnings are listed, a zero byte, a control character, a line of UTF-8),
  # every group.
  { LC_ALL=C sed -n '1,/^EOF/p' "$SAMPLE" | LC_ALL=C sed '$d'
    for ((k = 0; k < 7; k++)); do LC_ALL=C sed -n 2p "$SAMPLE"; done
    printf 'NPP1 OP0001|NU6:000900|NP4:a\001\000b|EE:\r\n'
    printf 'NPP1 OP0001|NU6:000901|NP4:\xd0\xb0\xd0\xb1|EE:\r\n'; } >"$odd"
  real check check "$SAMPLE" --lang ru
  rc_is check 5; same check sample_check_ru.txt; no_english check
  real groups check "$odd" --lang ru --group-by type --group-by payer --group-by payee --group-by creator --group-by date
  rc_is groups 5; says groups out "предупреждение: "; no_english groups
  real nomatch check "$SAMPLE" --lang ru --type 77
  rc_is nomatch 0; says nomatch out "ни один документ"; no_english nomatch
  mkdir -p "$WORK/nodict"
  real nodict check "$SAMPLE" --lang ru --module-dir "$WORK/nodict"
  rc_is nodict 5; says nodict out "словаря"; no_english nodict
  real diff diff "$old" "$new" --lang ru
  rc_is diff 7; same diff sample_diff_ru.txt; no_english diff
  real diff_en diff "$old" "$new"
  rc_is diff_en 7; same diff_en sample_diff.txt
  real nodiff diff "$old" "$old" --lang ru
  rc_is nodiff 0; says nodiff out "одни и те же"; no_english nodiff
  real info info --lang ru
  rc_is info 0; same info info_ru.txt; no_english info
  # The check itself sees English.
  real en check "$odd" --group-by payer
  [ "$PHASE" = plan ] || [ -n "$(english_words en)" ] || fail "english_words finds no English word in English"
}

case_many_files() {
  # check and export over a folder of days: each file's report, a row per
  # file and the totals over all, one CSV with a file column (the same bytes
  # under wine).
  local month=$WORK/month
  mkdir -p "$month"
  cp "$SAMPLE" "$month/day01.txt"
  LC_ALL=C sed -e '2s/SU6:125000/SU6:125100/' "$SAMPLE" >"$month/day02.txt"
  cp "$NOTDOC" "$month/notes.txt"
  real mcheck check "$month" --group-by payer
  rc_is mcheck 5; says mcheck out "files: 2 checked, 0 not read, 1 skipped"
  real mjson check "$month" --json --lang ru
  rc_is mjson 5; says mjson out '"files_skipped":1'
  real mcsv export "$month" --csv
  rc_is mcsv 0; says mcsv out "file,index,line"
  real mhtml check "$month" --html "$WORK/month.html"
  rc_is mhtml 5
}

case_module_dir_dictionary() {
  # The dictionary comes from where the host says the module lives: an empty
  # one knows no tag.
  mkdir -p "$WORK/dir"
  cp "$ROOT/dist/jxzven_en.lng" "$WORK/dir/"
  : >"$WORK/dir/zven3.ini"
  real list list "$SAMPLE" --json --module-dir "$WORK/dir"
  rc_is list 0; says list out '"18/18"'
}

case_module_dir_without_lng() {
  mkdir -p "$WORK/empty"
  real nolng info --module-dir "$WORK/empty"
  rc_is nolng 3; says nolng err "no language file"
  # Here the folder is named by its Linux path, as the user gave it.
  [ "$UNDER_WINE" = 1 ] || says nolng err "no language file (*.lng) in $WORK/empty"
}

case_all_bytes() {
  # A file holding every byte value, with a dictionary whose descriptions hold
  # every upper byte of the OEM page: the descriptions are converted to the
  # page's code page, a line without signature goes into the listing as its
  # error text and comes back on the page, so every byte crosses between the
  # two code pages in both directions.
  mkdir -p "$WORK/allbytes"
  cp "$ROOT/dist/jxzven_en.lng" "$DATA/allbytes/zven3.ini" "$WORK/allbytes/"
  local file=$DATA/allbytes.txt i
  real list list "$file" --json --module-dir "$WORK/allbytes"
  rc_is list 0; quiet list; same list allbytes_list.json
  for i in 0 1 2; do
    real "view$i" view "$file" "$i" --raw --module-dir "$WORK/allbytes" --set DocTxtTagDescriptWidth=16
    rc_is "view$i" 0; same "view$i" "allbytes_$i.page"
  done
}

case_esc_cancels_listing() {
  if [ "$UNDER_WINE" = 1 ]; then
    echo "  (skipped under wine: its console input is not ours to fill)"
    return
  fi
  real esc list "$SAMPLE" --script "$DATA/esc.script"
  rc_is esc 6; says esc err "the listing was cancelled"
}

case_control_chars_escaped() {
  # A document whose value holds a terminal sequence, and a broken line that
  # holds one: text output shows them escaped; --raw keeps the page's bytes.
  local doc=$WORK/esc.txt line
  line=$(sed -n 2p "$SAMPLE" | tr -d '\r')
  {
    sed -n 1p "$SAMPLE"
    printf '%s\r\n' "${line%|EE:}|ZZ7:"$'\e[31mX\a'"|EE:"
    printf 'N\e]0;title\aP1 OP0001|EE:\r\n'
  } >"$doc"
  real view view "$doc" 0
  rc_is view 0; says view out '\x1b[31mX\x07'
  real check check "$doc"
  rc_is check 5; says check out '\x1b]0;title\x07'
  real list list "$doc"
  rc_is list 0
  local f
  for f in view check list; do
    if grep -q $'[\x01-\x09\x0b-\x1f\x7f]' "$WORK/$f.out"; then fail "$f: a control character reached the terminal"; fi
  done
  real raw view "$doc" 0 --raw
  rc_is raw 0; grep -q $'\e\[31m' "$WORK/raw.out" || fail "raw: the page's own bytes are gone"
}

case_set_never_touches_store() {
  # A store with a saved width; a run with --set reads it, the store stays.
  real config config --script "$DATA/config_width.script"
  rc_is config 0
  # A name the module never reads had no effect: said so, in the same words
  # on every system (the module's own reads are watched there too).
  real typo info --set Allow_OPEN_COMANDLINE=+ --set Allow_OPEN_COMMANDLINE=+
  rc_is typo 0; says typo out 'command prefix: "zven:"'
  grep -qx -- "zvenhost: --set Allow_OPEN_COMANDLINE: the module never read this setting, so it had no effect (a misspelt name?)" \
    "$WORK/typo.err" || fail "typo: the unread name is not told as expected: $(head -c 400 "$WORK/typo.err")"
  if [ "$PHASE" != plan ] && [ "$(wc -l <"$WORK/typo.err")" != 1 ]; then
    fail "typo: a setting the module read was called unread: $(head -c 400 "$WORK/typo.err")"
  fi
  if [ "$UNDER_WINE" = 1 ] || [ "$PHASE" != run ]; then
    real on info --set Allow_OPEN_COMMANDLINE=+
    rc_is on 0; says on out 'command prefix: "zven:"'; quiet on
    real off info
    rc_is off 0; says off out "command prefix: none"
    echo "  (the store's bytes: not under wine, where the store is the registry, nor in a batch)"
    return
  fi
  cp "$REG" "$WORK/store.before"
  real on info --set Allow_OPEN_COMMANDLINE=+
  rc_is on 0; says on out 'command prefix: "zven:"'; quiet on
  cmp -s "$REG" "$WORK/store.before" || fail "a --set run changed the store"
  # config with --set saves into the run's own copy and says so.
  real saved config --script "$DATA/config_width.script" --set "DocTxtGlobalWidth= 60"
  rc_is saved 0; says saved err "private copy of the store"
  cmp -s "$REG" "$WORK/store.before" || fail "config with --set changed the store"
  return 0
}

case_set_killed_leaves_store() {
  if [ "$UNDER_WINE" = 1 ]; then
    echo "  (skipped under wine: the store is the registry there)"
    return
  fi
  if [ "$PHASE" != run ]; then
    echo "  (skipped in a batch: each run is a process of its own, killed)"
    return
  fi
  real config config --script "$DATA/config_width.script"
  rc_is config 0
  cp "$REG" "$WORK/store.before"
  # A long listing, killed at different moments of the run.
  local big=$WORK/big.txt line i
  line=$(sed -n 2p "$SAMPLE")
  { sed -n 1p "$SAMPLE"; for i in $(seq 1 20000); do printf '%s\n' "$line"; done; } >"$big"
  mkdir -p "$WORK/tmp"
  for delay in 0 0.05 0.1 0.2 0.4; do
    TMPDIR=$WORK/tmp "${HOST[@]}" list "$big" --set DocTxtGlobalWidth=50 --set Allow_OPEN_COMMANDLINE=+ \
      --registry "$REG" >/dev/null 2>&1 </dev/null &
    local pid=$!
    sleep "$delay"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    cmp -s "$REG" "$WORK/store.before" || fail "killed after ${delay}s: the store changed"
  done
}

case_registry_not_a_store() {
  if [ "$UNDER_WINE" = 1 ]; then
    echo "  (skipped under wine: --registry names a registry branch there)"
    return
  fi
  printf 'my notes\n' >"$WORK/notes.txt"
  cp "$WORK/notes.txt" "$WORK/notes.orig"
  zh text info --registry "$WORK/notes.txt"
  rc_is text 2; says text err "not a settings store"
  cmp -s "$WORK/notes.txt" "$WORK/notes.orig" || fail "the text file was changed"
  zh cfg config --registry "$WORK/notes.txt" --script "$DATA/config_width.script"
  rc_is cfg 2
  cmp -s "$WORK/notes.txt" "$WORK/notes.orig" || fail "config changed the text file"
  zh nodir info --registry "$WORK/no/such/dir/registry"
  rc_is nodir 2; says nodir err "does not exist"
  [ ! -e "$WORK/no" ] || fail "--registry created a folder"
}

case_inputs_not_files() {
  # A folder is no file to diff; check takes one for its documents files,
  # and one that holds none is exit 3 too.
  zh dir diff "$WORK" "$SAMPLE"
  rc_is dir 3; says dir err "is a folder"
  mkdir -p "$WORK/nodocs"
  zh nodocs check "$WORK/nodocs"
  rc_is nodocs 3; says nodocs out "holds no documents file"
  if [ "$UNDER_WINE" = 1 ] || [ "$PHASE" != run ]; then
    echo "  (pipes and /dev/stdin: skipped under wine and in a batch)"
    return
  fi
  mkfifo "$WORK/fifo"
  timeout 10 "${HOST[@]}" check "$WORK/fifo" --registry "$REG" >"$WORK/fifo.out" 2>"$WORK/fifo.err" </dev/null
  RC=$?
  rc_is fifo 3; says fifo err "is not a regular file"
  # A pipe on stdin, named as /dev/stdin: refused before anything is read,
  # while the pipe is still open (a run that waited for its end would be
  # stopped by timeout, exit 124).
  timeout 10 "${HOST[@]}" check /dev/stdin --registry "$REG" >"$WORK/stdin.out" 2>"$WORK/stdin.err" \
    < <(cat "$SAMPLE"; sleep 3)
  RC=$?
  rc_is stdin 3; says stdin err "is not a regular file"
}

case_version() {
  zh ver --version
  rc_is ver 0; says ver out "zvenhost $(tr -d ' \r\n' <"$ROOT/dist/VERSION")"
}

case_view_by_number() {
  real num view "$SAMPLE" --number 102 --raw
  rc_is num 0
  real idx view "$SAMPLE" 1 --raw
  cmp -s "$WORK/num.out" "$WORK/idx.out" || fail "--number 102 is not the page of item 1"
  real none view "$SAMPLE" --number 999999
  rc_is none 2; says none err "no document numbered 999999"
}

case_options_of_the_command() {
  # Each command takes the options of its own row only.
  local args
  for args in "info --raw" "config --json" "view x 1 --json" "list x --verbose" "info --number 1"; do
    # shellcheck disable=SC2086
    zh opt $args
    rc_is opt 2
  done
}

# fx NAME BYTES EXIT TEXT COMMAND...: BYTES (a printf format) written to the
# file "NAME.txt" in $WORK/fx, the command run there ("@" stands for the
# file), then its exit code and a text its output holds.
fx() {
  local name=$1 bytes=$2 rc=$3 text=$4 out=${1// /_} a args=()
  shift 4
  mkdir -p "$WORK/fx"
  # shellcheck disable=SC2059
  printf "$bytes" >"$WORK/fx/$name.txt"
  # FX_TIME: the file's last write time, for the cases that depend on it.
  [ -z "${FX_TIME:-}" ] || touch -d "$FX_TIME" "$WORK/fx/$name.txt"
  for a in "$@"; do
    if [ "$a" = @ ]; then args+=("$WORK/fx/$name.txt"); else args+=("$a"); fi
  done
  IN=$WORK/fx real "$out" "${args[@]}"
  rc_is "$out" "$rc"; says "$out" out "$text"
}

case_small_files() {
  local H='ZVEN3:TEST\r\n' D='NPP1 OP0001|NU6:000901|DT6:011226|VO2:01|OC1:5' E='|EE:\r\n'
  local D2='NPP1 OP0001|NU6:000902|DT6:011226|SU3:200' D3='NPP1 OP0001|NU6:000903|DT6:011226|SU3:300'
  # Amounts past 32 bits: the text, and the item's size when it shows the amount.
  fx big "$H$D|SU11:30000000000$E" 0 '│ 300000000.00│' list @
  fx big_size "$H$D|SU11:30000000000$E" 0 '"size": 30000000000' list @ --json --set PanelDocsSizeAsSumma=+
  # An amount the mask takes but that is no whole number of kopecks: one more
  # tag error, "?" for the amount and check fails the document. A readable
  # amount tag after it gives the document no amount: its size is 0.
  fx blank_sum "$H$D|SU6:12 345$E" 0 '│            ?│01.12│7/1 ' list @
  fx blank_sum_size "$H$D|SU6:12 345|SU5:12345$E" 0 '"size": 0,' list @ --json --set PanelDocsSizeAsSumma=+
  fx blank_sum_check "$H$D|SU6:12 345$E" 5 'SU - сумма не является целым числом копеек' check @
  # A zero byte is a byte of its line: the documents after it are listed.
  fx zero_inside "$H$D|SU3:100$E$D2|NP3:a\000b$E$D3$E" 0 'documents: 3,' list @
  # Padding at the end of a file holds no document.
  fx zeros_at_end "$H$D|SU3:100$E\000\000\000" 0 'documents: 1,' list @
  fx ctrl_z_at_end "$H$D|SU3:100|EE:\032" 0 'documents: 1,' list @
  fx padding_at_end "$H$D|SU3:100$E\r\n\000\032\r\n\000" 0 'documents: 1,' list @
  # The header's Cyrillic (Windows-1251) reaches the title readable.
  fx cyrillic_title 'ZVEN3:\317\300\312\305\322 0017\r\n'"$D|SU3:100$E" 0 '[ZVEN3:ПАКЕТ 0017]' list @
  # A name with blanks, quoted on the command line as the host puts it there.
  FX_TIME='1 hour ago' fx "my docs" "$H$D|SU3:100$E" 0 'my docs.txt [ZVEN3:TEST]' list --command '"my docs.txt"' \
    --set Allow_OPEN_COMMANDLINE=+
  says my_docs out 'documents: 1, with a parse error: 0, with tag errors: 0, sum of amounts: 1.00'
  # A file the command line opens is known to the host only after the module
  # read it: one written just before (here: a time still to come) gets no
  # totals, and the reason is said.
  FX_TIME='1 hour' fx fresh "$H$D|SU3:100$E" 0 'the file was written just before the command line opened it' \
    list --command fresh.txt --set Allow_OPEN_COMMANDLINE=+
}

# ---------------------------------------------------------------------- run

# run_batch: the planned commands through zvenhost batch, into
# $WORK/batch/N.out, N.err and N.rc; when a command ends the process, the
# ones behind it go to a new process.
run_batch() {
  local from=0 total=${#PLANNED[@]} part n rc
  mkdir -p "$WORK/batch"
  while ((from < total)); do
    part=$WORK/part-$from
    rm -rf "$part"
    printf '%s\n' "${PLANNED[@]:from}" >"$part.txt"
    rc=0
    "${HOST[@]}" batch "$part.txt" --out "$part" </dev/null >"$part.log" 2>&1 || rc=$?
    n=0
    while [ -e "$part/$((n + 1)).rc" ]; do
      n=$((n + 1))
      for ext in out err rc; do mv "$part/$n.$ext" "$WORK/batch/$((from + n)).$ext"; done
    done
    # A command that ended the process (a crash) has its output and messages
    # but no .rc, since the crash handler writes no file: its exit code is the
    # batch process's own.
    if ((from + n < total)) && [ -e "$part/$((n + 1)).err" ] && ((rc != 0)); then
      n=$((n + 1))
      for ext in out err; do mv "$part/$n.$ext" "$WORK/batch/$((from + n)).$ext" 2>/dev/null; done
      echo "$rc" >"$WORK/batch/$((from + n)).rc"
    fi
    if ((n == 0)); then
      echo "  the batch ran no command from ${NAMES[from]} on (exit code $rc): $(head -c 400 "$part.log")"
      n=1
    elif ((from + n < total)); then
      echo "  (${NAMES[from + n - 1]} ended the batch's process; the rest runs in another)"
    fi
    from=$((from + n))
  done
}

# Every case function is in CASES: one left out would never run.
for f in $(declare -F | sed -n 's/^declare -f case_//p'); do
  [[ " ${CASES[*]} " == *" $f "* ]] || { echo "case_$f is not in CASES" >&2; exit 2; }
done
selected=("$@")
[ ${#selected[@]} -eq 0 ] && selected=("${CASES[@]}")
for CASE in "${selected[@]}"; do
  if ! declare -F "case_$CASE" >/dev/null; then
    echo "unknown case $CASE" >&2
    exit 2
  fi
done
if [ "$PHASE" = plan ]; then
  for CASE in "${selected[@]}"; do
    REG=$WORK/reg-$CASE-$$
    "case_$CASE"
  done
  run_batch
  PHASE=check
fi
for CASE in "${selected[@]}"; do
  before=$FAILED
  REG=$WORK/reg-$CASE-$$
  "case_$CASE"
  if [ "$FAILED" = "$before" ]; then echo "ok   $CASE"; else echo "FAIL $CASE"; fi
done
if [ "$PHASE" = check ] && [ "$TAKEN" != "${#PLANNED[@]}" ]; then
  echo "  FAIL the batch ran ${#PLANNED[@]} commands, the cases took $TAKEN"
  FAILED=$((FAILED + 1))
fi
[ "$FAILED" = 0 ]

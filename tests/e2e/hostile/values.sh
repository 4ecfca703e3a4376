# Values made to do harm where the documents go: a spreadsheet that runs a
# cell as a formula, a terminal that obeys the control sequences of a value,
# a file name or a line.

# values FILE TAG=VALUE...: a documents file whose one document holds the
# tags after the sample's head, each value given as printf's format (so
# \e, \t, \r and \230 stand for their bytes) and measured in bytes.
values() {
  local file=$1 head tags="" v
  shift
  head=$(sed -n 2p "$SAMPLE" | tr -d '\r')
  head=${head%%|*}
  for tv in "$@"; do
    # shellcheck disable=SC2059
    v=$(printf -- "${tv#*=}x")
    v=${v%x}
    tags+="|${tv%%=*}${#v}:$v"
  done
  {
    sed -n 1p "$SAMPLE"
    printf '%s%s|EE:\r\n' "$head" "$tags"
  } >"$file"
}

# on_tty NAME COMMAND...: COMMAND run with stdout and stderr a terminal
# (script's pseudo-terminal); what the terminal got in NAME.out.
on_tty() {
  local name=$1
  shift
  local cmd="" w
  for w in "$@"; do cmd+=" $(printf '%q' "$w")"; done
  (cd "$WORK" && TMPDIR=$TMP LC_ALL=C SHELL=/bin/bash script -qec "$cmd" /dev/null) >"$WORK/$name.out" 2>&1 </dev/null
  RC=$?
}
has_tty() { command -v script >/dev/null; }

# no_raw_controls NAME: fails when NAME.out holds a C0 control other than
# the line ends (the terminal's CR LF, the progress line's CR), DEL, or a C1
# control in UTF-8.
no_raw_controls() {
  if LC_ALL=C grep -aq $'[\x01-\x09\x0b\x0c\x0e-\x1f\x7f]\|\xc2[\x80-\x9f]' "$WORK/$1.out"; then
    fail "$1: a control character reached the terminal: $(LC_ALL=C grep -a $'[\x01-\x09\x0b\x0c\x0e-\x1f\x7f]\|\xc2[\x80-\x9f]' "$WORK/$1.out" | head -c 300 | od -c | head -5)"
  fi
}

case_formula_cells_guarded() { # a CSV cell that a spreadsheet runs as a formula (=HYPERLINK, +cmd|...)
  values "$WORK/f.txt" 'NP==HYPERLINK("http://x/?"&A1;"see")' "NS=+cmd|' /C calc'!A0" 'PN=-2+3' \
    'RN=@SUM(A1)' 'KH=\tTAB' 'IN=-0.05' 'KP=+12' 'OC=-7' 'DT=a=b'
  local enc
  for enc in utf-8-bom utf-8 cp1251; do
    zh "$enc" export f.txt --csv --encoding "$enc" --output "$enc.csv"
    rc_is "$enc" 0
    says "$enc" csv ",\"'=HYPERLINK(\"\"http://x/?\"\"&A1;\"\"see\"\")\","
    says "$enc" csv ",'+cmd|' /C calc'!A0,"
    says "$enc" csv ",'-2+3,"
    says "$enc" csv ",'@SUM(A1),"
    says "$enc" csv ",'"$'\t'"TAB,"
    # Plain numbers stay numbers; a sign inside a text is no formula.
    says "$enc" csv ",-0.05,+12,-7,"
    says "$enc" csv ",a=b,"
  done
  zh keep export f.txt --csv --keep-formulas --output keep.csv
  rc_is keep 0
  says keep csv ",\"=HYPERLINK("
  says keep csv ",+cmd|' /C calc'!A0,"
  grep -q ",'" "$WORK/keep.csv" && fail "keep: --keep-formulas still put an apostrophe"
  zh json export f.txt --json --output json.json
  rc_is json 0
  says json json '"value":"=HYPERLINK(\"http://x/?\"&A1;\"see\")"'
  says json json '"value":"\tTAB"'
  grep -q "\"'" "$WORK/json.json" && fail "json: an apostrophe in JSON"
}

# Sequences a terminal obeys: a title (OSC 0), clearing the screen, the
# clipboard (OSC 52), and the Windows-1251 byte 0x98, which decodes to the
# C1 control U+0098.
HOSTILE_SEQS='\e]0;owned\a/\e[2J/\e]52;c;ZXZpbA==\a/a\230b'

case_terminal_gets_escapes() { # a value's ESC and C1 sequences sent raw to the terminal (title, clear, clipboard)
  has_tty || { skip "no script(1) to give the host a terminal"; return; }
  values "$WORK/t.txt" "NP=$HOSTILE_SEQS" 'NS=\e[31mred'
  local c
  for c in "export t.txt --csv" "export t.txt --json" "export t.txt --csv --encoding cp1251" \
    "check t.txt" "check t.txt --json" "view t.txt 0" "view t.txt 0 --raw"; do
    # shellcheck disable=SC2086
    on_tty tty "${HOST[@]}" $c --registry "$REG"
    no_raw_controls tty
  done
  on_tty tty "${HOST[@]}" export t.txt --csv --registry "$REG"
  says tty out '\x1b]0;owned\x07/\x1b[2J/\x1b]52;c;ZXZpbA==\x07/a\x98b'
  on_tty tty "${HOST[@]}" export t.txt --json --registry "$REG"
  says tty out '\u001b]0;owned\u0007/\u001b[2J/\u001b]52;c;ZXZpbA==\u0007/a\x98b'
  on_tty tty "${HOST[@]}" view t.txt 0 --registry "$REG"
  says tty out 'a\x98b'
  # A file or a pipe gets the bytes as they stand.
  zh file export t.txt --csv --output file.csv
  rc_is file 0
  grep -aqF "$(printf '\e]0;owned\a/\e[2J/\e]52;c;ZXZpbA==\a/a\xc2\x98b')" "$WORK/file.csv" ||
    fail "file: the values' bytes are not in the CSV as they stand"
  zh pipe export t.txt --json
  grep -aqF "$(printf 'a\xc2\x98b')" "$WORK/pipe.out" || fail "pipe: U+0098 is not in the JSON as it stands"
}

case_messages_escape_names() { # a file name or a batch line that holds terminal sequences, quoted raw in a message
  has_tty || { skip "no script(1) to give the host a terminal"; return; }
  local name=$'no\e]0;owned\a\e[2Jfile.txt'
  on_tty msg "${HOST[@]}" check "$name" --registry "$REG"
  no_raw_controls msg
  says msg out 'no\x1b]0;owned\x07\x1b[2Jfile.txt'
  # To a file the message keeps the name's bytes.
  zh plain check "$name"
  rc_is plain 3
  says plain err "$name"
  # batch echoes each line it runs, and its command's messages and output.
  values "$WORK/t.txt" "NP=$HOSTILE_SEQS"
  printf 'check "%s" --registry %s\nexport t.txt --csv --registry %s\n' "$name" "$REG" "$REG" >"$WORK/b.txt"
  on_tty batch "${HOST[@]}" batch b.txt
  no_raw_controls batch
  says batch out 'check "no\x1b]0;owned\x07\x1b[2Jfile.txt"'
  says batch out 'a\x98b'
}

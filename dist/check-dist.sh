#!/usr/bin/env bash
# Checks what ships beside the module, each part against the shipped files'
# own tables: the language files have one message line for each id, labels
# that fit the settings dialog and no two labels of one dialog that read the
# same (all three as the module's settings table says); the
# files made from UTF-8 sources are exactly what src/texts.tsv makes of them;
# the help files have every topic that the module asks for, the same topics in
# both languages, no dangling link and no pre-formatted line wider than the
# help window; every mask of the dictionary takes its longest value and
# rejects it with a character appended; the sample documents file reads as
# tests/data/dist/payments.expect says, and the totals it states are what
# the module's reading gives.
# Exit status 0 when everything holds; every fault found is printed.
#
#   check-dist.sh [--host ZVENHOST]
# With --host (a built zvenhost, with jxzven.so beside it) it also checks
# every picture of the panel in the docs against what that host draws (see
# "pictures of the panel" below); the test command runs that as the test
# dist_pictures after the build.
set -uo pipefail
host=
if [ "${1:-}" = --host ]; then
  [ $# -eq 2 ] && [ -x "$2" ] || { echo "check-dist: --host needs a zvenhost program" >&2; exit 2; }
  host=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
elif [ $# -gt 0 ]; then
  echo "usage: check-dist.sh [--host ZVENHOST]" >&2
  exit 2
fi
cd "$(dirname "$0")"
export LC_ALL=C
root=$(cd .. && pwd)
faults=0
fault() { echo "check-dist: $*" >&2; faults=$((faults + 1)); }

# --- the settings table ---------------------------------------------------------
# Read from the module's own table (config/cfgtable.h) through a small tool,
# so that a new setting needs no change here.
tool=$(mktemp -d)
trap 'rm -rf "$tool"' EXIT
if ! ${CXX:-c++} -std=c++17 -I"$root" "$root/scripts/cfgtable.cpp" -o "$tool/cfgtable" ||
   ! "$tool/cfgtable" >"$tool/table"; then
  echo "check-dist: cannot read the settings table" >&2
  exit 1
fi
msgcount=$(awk -F '\t' '$1 == "messages" { print $2 }' "$tool/table")
# widest label that the settings dialog leaves room for, by message id: a
# check box's label width, one less for an edit label (a blank before its
# field), an editor button's width less its brackets
declare -A labelmax=()
groups=() lines=() topics=(Contents Configure)
while IFS=$'\t' read -r kind caption label edit name; do
  [ "$kind" = messages ] && continue
  case $kind in
    0) groups+=("$caption");;
    1) lines+=("$caption");;
    2|5) [ "$label" -gt 0 ] && labelmax[$caption]=$label;;
    3) labelmax[$caption]=$label;;
    4) labelmax[$caption]=$((label - 1));;
    6) [ "$edit" -gt 0 ] && labelmax[$caption]=$((edit - 4));;
  esac
  [ "$name" != - ] && topics+=("$name")
done <"$tool/table"
# One line per settings dialog: the caption ids of its rows (a group row
# starts a dialog), then the three buttons that every dialog has.
dialogs() {
  awk -F '\t' '$1 == "messages" { next }
                $1 == 0 { if (ids != "") print ids " 58 59 52"; ids = ""; next }
                { ids = ids (ids == "" ? "" : " ") $2 }
                END { if (ids != "") print ids " 58 59 52" }' "$tool/table"
}
[ -n "$(dialogs)" ] || fault "the settings table has no dialog"

# --- the version ----------------------------------------------------------------
# dist/VERSION is the one place the version is written: the build gives it to
# zvenhost --version and to the version resources (their templates take it
# from there, never a number of their own), the package is named by it, and
# a text that names a version of the package names this one.
version=$(tr -d '\r' <VERSION)
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || fault "VERSION holds «$version», not a version such as 1.2.3"
for rc in "$root"/cmake/*.rc.in; do
  [ -e "$rc" ] || continue
  bad=$(grep -E '^ *(FILEVERSION|PRODUCTVERSION)|"(FileVersion|ProductVersion)"' "$rc" |
        grep -vE '^ *(FILEVERSION|PRODUCTVERSION) +@JX_VERSION_COMMAS@ *$|"(File|Product)Version", +"@JX_VERSION@"')
  [ -z "$bad" ] || fault "${rc#"$root"/}: a version of its own instead of dist/VERSION's: $(echo $bad)"
done
while IFS= read -r hit; do
  [ "${hit##*[ -]}" = "$version" ] || [ "${hit##*[ -]v}" = "$version" ] ||
    fault "a text names another version than VERSION ($version): $hit"
done < <(cd "$root" && for f in README.md host/README.md dist/*.txt dist/src/*.utf8 dist/jxzven_en.hlf; do
           tr -d '\r' <"$f" | grep -noE '(Version|version|Версия|версия|Версии|версии|jxzven-|zvenhost) +v?[0-9]+(\.[0-9]+)+' | sed "s|^|$f:|"
         done)

# --- language files ------------------------------------------------------------

check_lng() {  # <file> <expected first line (bytes)>
  local f=$1 first
  first=$(head -n 1 "$f" | tr -d '\r')
  [ "$first" = "$2" ] || fault "$f: first line is not $2"
  local -a msgs=()
  local line n=0
  while IFS= read -r line; do
    n=$((n + 1))
    [ $n -eq 1 ] && continue
    line=${line%$'\r'}
    local t=${line#"${line%%[! $'\t']*}"}
    [ "${t:0:1}" = '"' ] || continue
    t=${t%"${t##*[! $'\t']}"}
    [ "${t: -1}" = '"' ] && [ ${#t} -ge 2 ] || fault "$f:$n: message line does not end with a quote"
    t=${t#\"}; t=${t%\"}
    msgs+=("$t")
  done <"$f"
  [ ${#msgs[@]} -eq "$msgcount" ] || fault "$f: ${#msgs[@]} message lines instead of $msgcount"
  local id len
  for id in "${!labelmax[@]}"; do
    local m=${msgs[$id]-}; len=${#m}
    [ "$len" -le "${labelmax[$id]}" ] || fault "$f: message $id is $len characters, at most ${labelmax[$id]} fit"
  done
  # titles, headings and lines: the panel's and the page's, then the table's
  for id in 0 1 2 3 4 5 6 7 8 9 10 11 12 15 16 17 18 19 20 "${groups[@]}" "${lines[@]}"; do
    case ${msgs[$id]-} in *'&'*) fault "$f: message $id must not carry a hot key";; esac
  done
  for id in 0 15 16 17 18 19 20 52 58 59 "${groups[@]}"; do
    [ -n "${msgs[$id]-}" ] || fault "$f: message $id is empty"
  done
  # two labels of one dialog must not read the same: the hot key mark, the
  # blanks around and a closing colon make no difference
  local ids seen label
  while read -r ids; do
    declare -A seen=()
    for id in $ids; do
      label=${msgs[$id]-}; label=${label//&/}
      label=$(printf '%s' "$label" | sed 's/^ *//; s/ *$//; s/:$//' | tr 'A-Z' 'a-z')
      [ -n "$label" ] || continue
      [ -z "${seen[$label]-}" ] || fault "$f: messages ${seen[$label]} and $id read the same in one dialog"
      seen[$label]=$id
    done
    unset seen
  done < <(dialogs)
  # the dialog title is message 0, " - " and a group title
  for id in "${groups[@]}"; do
    local m0=${msgs[0]-} mg=${msgs[$id]-}; len=$(( ${#m0} + 3 + ${#mg} ))
    [ $len -le 50 ] || fault "$f: title with group $id is $len characters"
  done
}
check_lng jxzven_en.lng '.Language=English,English'
check_lng jxzven_ru.lng "$(printf '%s' '.Language=Russian,Russian (Русский)' | LC_ALL=C.UTF-8 iconv -f UTF-8 -t CP866)"

# --- files made from UTF-8 sources ------------------------------------------------
# made here by the same script into a folder of its own, then compared
if CFGTABLE=$tool/table bash src/make-texts.sh --to "$tool/made"; then
  while IFS=$'\t' read -r src out cp; do
    case $src in ''|'#'*) continue;; esac
    cmp -s "$tool/made/$out" "$out" || fault "$out differs from what src/make-texts.sh makes of src/$src (run it)"
  done <src/texts.tsv
else
  fault "src/make-texts.sh failed"
fi

# --- line ends: the shipped files are Windows text files ----------------------
for f in *.lng *.hlf zven3.ini *.txt samples/*.txt; do
  [ "$(grep -c $'\r$' "$f")" -eq "$(wc -l <"$f")" ] || fault "$f: not every line ends in CR LF"
done

# --- help files ------------------------------------------------------------------
# topics: Contents, Configure and one per setting (from the table above)
check_hlf() {  # <file> <language name>
  local f=$1
  head -n 1 "$f" | tr -d '\r' | grep -q "^\.Language=$2," || fault "$f: first line is not .Language=$2,..."
  local have
  have=$(tr -d '\r' <"$f" | grep -E '^@[^@+-]' | sed 's/^@//' | tr 'A-Z' 'a-z')
  local t
  for t in "${topics[@]}"; do
    grep -qx "$(tr 'A-Z' 'a-z' <<<"$t")" <<<"$have" || fault "$f: no topic $t"
  done
  # every link leads to a topic of the file
  for t in $(tr -d '\r' <"$f" | sed 's/~~//g' | grep -o '~[^~]*~@[^@:][^@]*@' | sed 's/.*~@//; s/@$//' | sort -u); do
    grep -qx "$(tr 'A-Z' 'a-z' <<<"$t")" <<<"$have" || fault "$f: link to missing topic $t"
  done
  [ "$(awk 'length($0) >= 300' "$f" | wc -l)" -eq 0 ] || fault "$f: long lines"
  # #highlight# and ~link~ marks come in pairs on each line (## and ~~ are literal)
  local bad
  bad=$(tr -d '\r' <"$f" | awk '{ s = $0; gsub(/##/, "", s); if (gsub(/#/, "", s) % 2) print NR
                               s = $0; gsub(/~~/, "", s); if (gsub(/~/, "", s) % 2) print NR }')
  [ -z "$bad" ] || fault "$f: unpaired # or ~ on lines $(echo $bad)"
}
check_hlf jxzven_en.hlf English
check_hlf jxzven_ru.hlf Russian

# A setting is called the same in the dialog, in the help's settings list and
# in the title of its help topic: the language file's label without the hot
# key mark and a closing colon, followed in the help by the setting's name.
# dialoglabels <language file>: "name<TAB>label" for every setting, and
# "group<TAB>caption" for every group, in the help's spelling (#, ~ and @
# doubled), in UTF-8 (both files are OEM text).
dialoglabels() {
  tr -d '\r' <"$1" | iconv -f CP866 -t UTF-8 | awk -F '\t' -v table="$tool/table" '
    FILENAME != table { t = $0; sub(/^[ \t]+/, "", t)
                        if (substr(t, 1, 1) == "\"") { sub(/[ \t]+$/, "", t); msg[n++] = substr(t, 2, length(t) - 2) }
                        next }
    $1 == "messages" { next }
    { s = msg[$2]; gsub(/&/, "", s); sub(/^ +/, "", s); sub(/ +$/, "", s); sub(/:$/, "", s)
      gsub(/#/, "##", s); gsub(/~/, "~~", s); gsub(/@/, "@@", s) }
    $1 == 0 { print "group\t" s; next }
    $5 != "-" { print $5 "\t" s }' - "$tool/table"
}
for lang in en ru; do
  hlf=jxzven_$lang.hlf lng=jxzven_$lang.lng
  text=$(tr -d '\r' <"$hlf" | iconv -f CP866 -t UTF-8)
  while IFS=$'\t' read -r name label; do
    if [ "$name" = group ]; then
      grep -qxF " #$label#" <<<"$text" || fault "$hlf: the settings list has no group «$label» of $lng"
      continue
    fi
    title=$(awk -v t="@$name" 'got { print; exit } $0 == t { got = 1 }' <<<"$text")
    [ "$title" = "\$ #$label ($name)#" ] ||
      fault "$hlf: the topic $name is titled «$(sed 's/^\$ #//; s/#$//' <<<"$title")», the dialog's label in $lng is «$label»"
    grep -qxF "   ~$label~@$name@ ($name)" <<<"$text" ||
      fault "$hlf: the settings list does not name $name by the dialog's label «$label» of $lng"
  done < <(dialoglabels "$lng")
done
# both languages have the same topics, so a link of one resolves in the other
topics_of() { tr -d '\r' <"$1" | grep -E '^@[^@+-]' | tr 'A-Z' 'a-z' | sort; }
[ "$(topics_of jxzven_en.hlf)" = "$(topics_of jxzven_ru.hlf)" ] ||
  fault "jxzven_en.hlf and jxzven_ru.hlf have different topics: $(diff <(topics_of jxzven_en.hlf) <(topics_of jxzven_ru.hlf) | grep '^[<>]' | tr '\n' ' ')"

# A line that begins with a blank starts a paragraph of its own; when the next
# line does too (or the topic ends), the host shows it as it stands, and a
# table or picture breaks if it is wider than the help window: 70 columns of
# text on an 80-column console. Marks (#, ~, the link's @topic@) take no room.
helpwidth=70
for f in *.hlf; do
  bad=$(tr -d '\r' <"$f" | awk -v max=$helpwidth '
    function shown(s) { gsub(/~@[^@]*@/, "", s); gsub(/@@/, "@", s); gsub(/##/, "\001", s); gsub(/#/, "", s)
                        gsub(/~~/, "\001", s); gsub(/~/, "", s); return length(s) }
    NR > 1 && prev ~ /^ / && ($0 == "" || $0 ~ /^[ @$]/) && shown(prev) > max { print NR - 1 }
    { prev = $0 }
    END { if (prev ~ /^ / && shown(prev) > max) print NR }')
  [ -z "$bad" ] || fault "$f: pre-formatted lines wider than $helpwidth columns: $(echo $bad)"
done

# --- sample documents ---------------------------------------------------------------
ws=''
for i in $(seq 1 32); do ws+=$(printf "\\$(printf %03o "$i")"); done
ws+=' '
trimws() { local s=$1; while [ -n "$s" ] && [[ ${s:0:1} == ["$ws"] ]]; do s=${s:1}; done
           while [ -n "$s" ] && [[ ${s: -1} == ["$ws"] ]]; do s=${s:0:${#s}-1}; done; printf '%s' "$s"; }
readint() {  # prints the value, or fails
  local s=$1
  while [ "${s:0:1}" = ' ' ]; do s=${s:1}; done
  if [[ $s =~ ^[+-]?[0-9]+$ ]]; then
    local d=${s#[+-]}
    while [ ${#d} -gt 1 ] && [ "${d:0:1}" = 0 ]; do d=${d:1}; done
    [ ${#d} -le 10 ] || return 1
    local v=$((10#$d)); [ "${s:0:1}" = '-' ] && v=$((-v))
    [ $v -ge -2147483648 ] && [ $v -le 2147483647 ] || return 1
    echo $v
  elif [[ $s =~ ^(\$|x|X|0x|0X)([0-9a-fA-F]{1,8})$ ]]; then
    local v=$((16#${BASH_REMATCH[2]})); [ $v -gt 2147483647 ] && v=$((v - 4294967296)); echo $v
  else
    return 1
  fi
}
# An amount: the integer reading with decimal values in 64 bits (the hex
# forms keep their 32-bit meaning); prints the value, or fails.
readamount() {
  local s=$1
  while [ "${s:0:1}" = ' ' ]; do s=${s:1}; done
  if [[ $s =~ ^([+-]?)0*([0-9]+)$ ]]; then
    local sign=${BASH_REMATCH[1]} d=${BASH_REMATCH[2]} max=9223372036854775807
    [ "$sign" = - ] && max=9223372036854775808
    if [ ${#d} -gt 19 ] || { [ ${#d} -eq 19 ] && [[ $d > $max ]]; }; then return 1; fi
    [ "$sign" = - ] && echo "-$d" || echo "$d"
  else
    readint "$s"
  fi
}
# the summary field that a tag feeds, by section and key (a key with the
# signature in front first): "CODE/key" -> field
declare -A infotype=()
while IFS=$'\t' read -r sec key val; do
  infotype["$sec/$key"]=$val
done < <(tr -d '\r' <zven3.ini | awk '
  /^\[/ { sec = toupper(substr($0, 2, index($0, "]") - 2)); next }
  tolower($0) ~ /^[a-z0-9]*_infotype0 *=/ {
    k = tolower(substr($0, 1, index($0, "=") - 1)); v = toupper(substr($0, index($0, "=") + 1))
    gsub(/ /, "", k); gsub(/^ +| +$/, "", v); print sec "\t" k "\t" v }')
tr -d '\r' <zven3.ini | grep -iE '^[a-z0-9]*_infotype[1-9][0-9]* *= *sum *$' >/dev/null &&
  fault "zven3.ini: a sub-tag feeds the amount; this check reads amounts of whole tags only"
feedssum() {  # <code> <signature>
  local k1="${1^^}/${2,,}_infotype0" k2="${1^^}/_infotype0"
  [ "${infotype[$k1]-${infotype[$k2]-}}" = SUM ]
}
# prints result, tag count, message and amount (the last value of a tag
# that feeds the amount, as read; "-" when none) of one document line
readdoc() {
  local line=$1 sig
  sig=$(trimws "${line:1:3}")
  if [ ${#sig} -ne 3 ]; then printf 'NotZvenString\t0\t%s\n' "${line:--}"; return; fi
  local head=${line%%|*} p
  if [ "$head" = "$line" ]; then p=$(trimws "$line"); p=${#p}; else p=$(( ${#head} + 1 )); fi
  local tags=1 prev='' n=${#line} rest pre c hdr lt len amount=-
  while :; do
    if [ $p -gt $n ]; then printf 'BadEndOfZvenString\t%d\t%s\t%s\n' $tags "${prev:--}" $amount; return; fi
    if [ "${line:p-1:1}" != '|' ]; then printf 'BadTagLength\t%d\t%s\t%s\n' $tags "${prev:--}" $amount; return; fi
    rest=${line:p}; pre=${rest%%:*}
    if [ "$pre" = "$rest" ]; then printf 'BadTagLengthDefine\t%d\t%s\t%s\n' $tags "${prev:--}" $amount; return; fi
    c=$(( p + ${#pre} + 1 )); hdr=${line:p-1:c-p+1}
    if [ $c -eq $((p + 3)) ]; then len=0
    else
      if [ $c -lt $((p + 3)) ]; then lt=${line:p+2}; else lt=${line:p+2:c-p-3}; fi
      if ! len=$(readint "$lt") || [ "$len" -lt 0 ]; then
        printf 'BadTagLengthDefine\t%d\t%s\t%s\n' $tags "$hdr" $amount; return
      fi
    fi
    tags=$((tags + 1))
    if feedssum "${pre:0:2}" "$sig"; then amount=$(readamount "${line:c:len}") || amount=0; fi
    if [ "$hdr" = '|EE:' ]; then printf 'ok\t%d\t-\t%s\n' $tags $amount; return; fi
    prev=$hdr; p=$((c + len + 1))
  done
}
sample=samples/payments.txt expect=$root/tests/data/dist/payments.expect
if [ ! -f "$expect" ]; then
  fault "$expect is missing"
else
  head -c 6 "$sample" | grep -q '^ZVEN3:$' || fault "$sample does not begin with ZVEN3:"
  head -c 6 samples/notzven.txt | grep -q '^ZVEN3:$' && fault "samples/notzven.txt begins with ZVEN3:"
  got=$(
    i=-1
    while IFS= read -r line; do
      line=${line%$'\r'}
      if [ $i -ge 0 ]; then
        [ "${line:0:3}" = EOF ] && break
        printf '%d\t%s\n' $i "$(readdoc "$line")"
      fi
      i=$((i + 1))
    done <"$sample" | iconv -f CP1251 -t UTF-8)
  want=$(grep -v '^#' "$expect" | cut -f 1-4)
  if [ "$(cut -f 1-4 <<<"$got")" != "$want" ]; then
    fault "$sample does not read as $expect says:"
    diff <(echo "$want") <(cut -f 1-4 <<<"$got") | sed 's/^/  /' >&2
  fi
  # The totals that the sample states in its own lines: the count of document
  # lines and the sum of their amounts, as the module's check reports them.
  count=$(grep -c . <<<"$got")
  total=$(cut -f 5 <<<"$got" | awk '$1 != "-" { s += $1 } END { printf "%d", s }')
  printf -v total '%s%d.%02d' "$([ "$total" -lt 0 ] && echo -)" $(( ${total#-} / 100 )) $(( ${total#-} % 100 ))
  stated=$(tr -d '\r' <"$sample" | iconv -f CP1251 -t UTF-8)
  n=0
  while IFS=$'\t' read -r what figure; do
    n=$((n + 1))
    case $what in
      count) want=$count;;
      sum) want=$total;;
    esac
    [ "$figure" = "$want" ] || fault "$sample states $what $figure, its documents give $want"
  done < <(LC_ALL=C.UTF-8 sed -n 's/.*документов \([0-9]*\).*/count\t\1/p; s/.*сумма \(-\?[0-9]*\.[0-9][0-9]\).*/sum\t\1/p
                                  s/^Контрольная строка пакета: \([0-9]*\) строк.*/count\t\1/p' <<<"$stated")
  [ $n -ge 2 ] || fault "$sample states no count and sum of its documents"
fi

# --- dictionary --------------------------------------------------------------------------
bad=$(tr -d '\r' <zven3.ini | grep -i '_InfoType[0-9]*=' | sed 's/.*=//' | tr 'a-z' 'A-Z' |
      grep -vxE 'DOCNUMBER|DOCTYPE|DOCSUBTYPE|CRDATE|SUM|CRCLCODE|SDCLCODE|RCCLCODE')
[ -z "$bad" ] || fault "zven3.ini: unknown InfoType $bad"
# --- masks of the dictionary ----------------------------------------------------
# The masks as the module reads them (the value's characters are Windows 1251
# bytes; here only ASCII values are tried). R is the rest of the value.
validdate() {  # DDMMYY; a part may be one character short when the value ends
  local d m y max
  d=$(readint "${1:0:2}") && m=$(readint "${1:2:2}") && y=$(readint "${1:4:2}") || return 1
  [ "$m" -ge 1 ] && [ "$m" -le 12 ] && [ "$y" -ge 0 ] || return 1
  case $m in 4|6|9|11) max=30;; 2) max=$(( y % 4 == 0 ? 29 : 28 ));; *) max=31;; esac
  [ "$d" -ge 1 ] && [ "$d" -le "$max" ]
}
validtime() {  # hhmmss, the same way
  local h mi se
  h=$(readint "${1:0:2}") && mi=$(readint "${1:2:2}") && se=$(readint "${1:4:2}") || return 1
  [ "$h" -ge 0 ] && [ "$h" -le 23 ] && [ "$mi" -ge 0 ] && [ "$mi" -le 59 ] &&
    [ "$se" -ge 0 ] && [ "$se" -le 59 ]
}
checkfield() {  # <length> <fixed 0/1> <class>; takes the field off R
  local n=$1 fld
  [ "$n" -ge 0 ] || return 1
  if [ "$2" = 1 ]; then [ "$n" -le ${#R} ] || return 1; fld=${R:0:n}; R=${R:n}
  else [ ${#R} -le "$n" ] || return 1; fld=$R; R=''; fi
  case $3 in
    c|x) [[ $fld =~ ^[\ -~]*$ ]];;
    n|s) [[ $fld =~ ^[0-9]*$ ]];;
    i) [[ $fld =~ ^[0-9\ ]*$ ]];;
    m) [[ $fld =~ ^[0-9A-F]*$ ]];;
    d) [[ $fld =~ ^[0-9]+$ ]] && validdate "$fld";;
    g) [[ $fld =~ ^[0-9\ ]+$ ]] && { [ "${fld:0:6}" = '      ' ] && [ ${#fld} -eq 6 ] || validdate "$fld"; };;
    t) [[ $fld =~ ^[0-9]+$ ]] && validdate "$fld" && validtime "${fld:6}";;
  esac
}
matchmask() {  # <value> <mask>
  local m=$2 len='' fixed=0 i ch n
  R=$1
  for ((i = 0; i < ${#m}; i++)); do
    ch=${m:i:1}
    case $ch in
      '!') fixed=1;;
      [0-9]) len+=$ch;;
      '[') [ -n "$R" ] || return 0;;
      ']') ;;
      [cdgimnstx]) n=$(readint "$len") && [ -n "$len" ] || n=-1
                   checkfield "$n" $fixed "$ch" || return 1
                   len=''; fixed=0;;
      *) [ -n "$R" ] && [ "${R:0:1}" = "$ch" ] || return 1; R=${R:1};;
    esac
  done
  return 0
}
# The longest value a mask takes: every field filled to its length (a date
# where the class asks for one), every literal, the optional tail included.
longest() {
  local m=$1 len='' i ch n v='' fill
  for ((i = 0; i < ${#m}; i++)); do
    ch=${m:i:1}
    case $ch in
      '!'|'['|']') ;;
      [0-9]) len+=$ch;;
      [cdgimnstx]) n=$(readint "$len") && [ -n "$len" ] || n=0
                   case $ch in d|g) fill=010126;; t) fill=010126120000;; c|x) fill='';; *) fill='';; esac
                   while [ ${#fill} -lt "$n" ]; do case $ch in c|x) fill+=a;; *) fill+=1;; esac; done
                   v+=${fill:0:n}; len='';;
      *) v+=$ch;;
    esac
  done
  printf '%s' "$v"
}
# every section's masks, plain and for one signature: "[SECTION] KEY=MASK"
masks=$(tr -d '\r' <zven3.ini | awk '/^\[/ { sec = $0; next } tolower($0) ~ /^[a-z0-9]*_mask0=/ { print sec " " $0 }')
[ -n "$masks" ] || fault "zven3.ini: no masks found"
while read -r sec kv; do
  mask=${kv#*=} v=$(longest "${kv#*=}")
  if ! matchmask "$v" "$mask"; then
    fault "zven3.ini $sec $kv: the mask takes not even its longest value «$v» (a class letter without a length, a date field under 6?)"
  elif matchmask "$v${v: -1}" "$mask" || matchmask "${v}X" "$mask"; then
    fault "zven3.ini $sec $kv: the mask takes «$v» with a character appended; end it with a zero-length field, as «!9n0n»"
  fi
  [[ $mask =~ ^[\ -~]*$ ]] || fault "zven3.ini $sec $kv: a mask holds only ASCII characters (this file is OEM, documents are ANSI)"
done <<<"$masks"
# The lengths of value a mask takes, as the module reads it: "6", "10,12",
# "0-15", or "3-" when what is left after the mask goes unchecked. A date
# field takes a date one character short (6d takes 01122: the year is 2), a
# date and time field 11 characters.
masklengths() {
  awk -v m="$1" '
    function floor(c, lo) { return lo > c ? lo : c }
    BEGIN {
      open["0,0"] = 1; len = ""; fixed = 0
      for (i = 1; i <= length(m); i++) {
        ch = substr(m, i, 1)
        if (ch == "!") { fixed = 1; continue }
        if (ch ~ /[0-9]/) { len = len ch; continue }
        if (ch == "]") continue
        split("", nopen); split("", nex)
        if (ch == "[") {          # a value used up here matches at once
          for (k in open) { split(k, a, ","); c = a[1] + 0; lo = a[2] + 0
                            if (lo <= c) took[c] = 1; nopen[c "," floor(c + 1, lo)] = 1 }
          for (c in ex) took[c] = 1
        } else if (ch ~ /[cdgimnstx]/) {
          n = len == "" ? -1 : len + 0; least = ch ~ /[dg]/ ? 5 : ch == "t" ? 11 : 0
          if (n >= 0) {
            for (k in open) { split(k, a, ","); c = a[1] + 0; lo = a[2] + 0
              if (fixed) { if (n >= least) nopen[(c + n) "," floor(c + n, lo)] = 1 }
              else for (L = floor(c, lo); L <= c + n; L++) if (L - c >= least) nex[L] = 1 }
            for (c in ex) if ((n == 0 || !fixed) && least == 0) nex[c] = 1
          }
          len = ""; fixed = 0
        } else {                   # a literal
          for (k in open) { split(k, a, ","); c = a[1] + 1; nopen[c "," floor(c, a[2] + 0)] = 1 }
        }
        split("", open); for (k in nopen) open[k] = 1
        split("", ex); for (k in nex) ex[k] = 1
      }
      rest = -1
      for (k in open) { split(k, a, ","); if (rest < 0 || a[2] + 0 < rest) rest = a[2] + 0 }
      for (c in ex) took[c] = 1
      out = ""; from = -1
      for (L = 0; L <= 1000; L++) {
        if (rest >= 0 && L >= rest) { out = out (out == "" ? "" : ",") L "-"; break }
        if (L in took) { if (from < 0) from = L; last = L; continue }
        if (from >= 0) { out = out (out == "" ? "" : ",") from (last > from ? "-" last : ""); from = -1 }
      }
      print out
    }'
}
# The lengths a mask's comment promises, in the same form: "ровно N" (and
# "или M"), "до N", "от N до M", numbers in digits or words.
commentlengths() {
  LC_ALL=C.UTF-8 awk -v t="$1" '
    function num(w) {
      if (w ~ /^[0-9]+$/) return w + 0
      if (w ~ /^(один|одна|одной|одну)$/) return 1;   if (w ~ /^(два|две|двух)$/) return 2
      if (w ~ /^(три|трех)$/) return 3;               if (w ~ /^(четыре|четырех)$/) return 4
      if (w ~ /^(пять|пяти)$/) return 5;              if (w ~ /^(шесть|шести)$/) return 6
      if (w ~ /^(семь|семи)$/) return 7;              if (w ~ /^(восемь|восьми)$/) return 8
      if (w ~ /^(девять|девяти)$/) return 9;          if (w ~ /^(десять|десяти)$/) return 10
      return -1
    }
    BEGIN {
      gsub(/[,.:;()]/, " ", t); n = split(t, w, " "); out = ""
      for (i = 1; i <= n; i++) {
        if (w[i] == "от" && num(w[i+1]) >= 0 && w[i+2] == "до" && num(w[i+3]) >= 0) {
          out = out (out == "" ? "" : ",") num(w[i+1]) "-" num(w[i+3]); i += 3
        } else if (w[i] == "до" && num(w[i+1]) >= 0) {
          out = out (out == "" ? "" : ",") "0-" num(w[i+1]); i++
        } else if (w[i] == "ровно" && num(w[i+1]) >= 0) {
          exact[num(w[i+1])] = 1
          if (w[i+2] == "или" && num(w[i+3]) >= 0) exact[num(w[i+3])] = 1
        }
      }
      for (L = 0; L <= 1000; L++) if (L in exact) out = out (out == "" ? "" : ",") L
      print out
    }'
}
# every mask with the comment lines right above it
while IFS=$'\t' read -r sec key mask note; do
  said=$(commentlengths "$note") took=$(masklengths "$mask")
  if [ -z "$note" ]; then
    fault "zven3.ini $sec $key=$mask: no comment above the mask says what length it takes"
  elif [ -z "$said" ]; then
    fault "zven3.ini $sec $key=$mask: its comment («$note») names no length («ровно N», «до N», «от N до M»)"
  elif [ "$said" != "$took" ]; then
    fault "zven3.ini $sec $key=$mask: its comment («$note») says $said characters, the mask takes ${took:-no value}"
  fi
done < <(tr -d '\r' <zven3.ini | LC_ALL=C.UTF-8 iconv -f CP866 -t UTF-8 | awk '
  /^\[/ { sec = $0; note = ""; next }
  /^;/ { note = note (note == "" ? "" : " ") substr($0, 2); sub(/^ +/, "", note); next }
  tolower($0) ~ /^[a-z0-9]*_mask0=/ { k = index($0, "="); print sec "\t" substr($0, 1, k - 1) "\t" substr($0, k + 1) "\t" note }
  { note = "" }')
# short descriptions tell tags apart on the page
dupes=$(tr -d '\r' <zven3.ini | grep -i '^_SDescr0=' | sort | uniq -d)
[ -z "$dupes" ] || fault "zven3.ini: tags that share a short description: $(echo "$dupes" | LC_ALL=C.UTF-8 iconv -f CP866 -t UTF-8 | tr '\n' ' ')"

for s in '@@' EE; do
  tr -d '\r' <zven3.ini | grep -xF "[$s]" >/dev/null || fault "zven3.ini: no section [$s]"
done

# --- pictures of the panel ------------------------------------------------------
# The docs show the sample as the module's panel looks in the left half of an
# 80-column, 25-line console with the default settings, after PgDn (the
# cursor on 000108, whose tag count the status line shows whole). Each such
# picture must be what zvenhost panel draws there, line for line: the same
# terminal size, the shipped language, help and dictionary files, a store of
# its own. A picture is the first run of lines that begin with a frame
# character, from the first line that begins with a top corner; the plain
# text guides draw the frame in ASCII (+ = - |). The README also shows a
# page as it is, checked below; the guides' pages are abridged or
# translated and say so.
panelscreen() {  # <language>: the left half of the screen, 23 lines
  local T=(env LC_ALL=C.UTF-8 tmux -L "jxdist-$$-$1" -f /dev/null) i screen=
  mkdir -p "$tool/run-$1"
  "${T[@]}" new-session -d -s p -x 80 -y 25 \
    "cd '$tool/run-$1' && TZ=UTC LC_ALL=C.UTF-8 exec '$host' panel '$PWD/samples/payments.txt' --module-dir '$PWD' --registry '$tool/run-$1/store' --lang $1"
  for ((i = 0; i < 200; i++)); do   # the first screen, then PgDn
    screen=$("${T[@]}" capture-pane -p -t p 2>/dev/null)
    grep -q '^║\.\. ' <<<"$screen" && break
    sleep 0.1
  done
  "${T[@]}" send-keys -t p PgDn
  for ((i = 0; i < 200; i++)); do   # until the status line shows 000108
    screen=$("${T[@]}" capture-pane -p -t p 2>/dev/null)
    sed -n 22p <<<"$screen" | grep -q '^║000108' && break
    sleep 0.1
  done
  "${T[@]}" kill-server 2>/dev/null
  (export LC_ALL=C.UTF-8; head -n 23 <<<"$screen" | while IFS= read -r l; do printf '%s\n' "${l:0:40}"; done)
}
ascii() { LC_ALL=C.UTF-8 sed 's/[╔╗╚╝╟╢┴┬┼]/+/g; s/═/=/g; s/─/-/g; s/[║│]/|/g'; }
# docpicture <file> <code page>: the file's first picture of the panel, in UTF-8
docpicture() {
  tr -d '\r' <"$1" | iconv -f "$2" -t UTF-8 | LC_ALL=C.UTF-8 awk '
    { t = $0; sub(/^ +/, "", t) }
    !on && (t ~ /^╔/ || t ~ /^\+[^-].*\+$/) { on = 1; cut = length($0) - length(t) }
    on && t !~ /^(╔|║|╟|╚|\+|\|)/ { exit }
    on { s = substr($0, cut + 1); gsub(/##/, "#", s); gsub(/~~/, "~", s); gsub(/@@/, "@", s); print s }'
}
if [ -n "$host" ]; then
  if ! command -v tmux >/dev/null; then
    fault "the pictures need tmux to run zvenhost panel (scripts/deps.sh installs it)"
  else
    declare -A drawn=()
    for lang in en ru; do
      drawn[$lang]=$(panelscreen $lang)
      [ "$(wc -l <<<"${drawn[$lang]}")" -eq 23 ] || fault "zvenhost panel --lang $lang drew no panel to compare with"
    done
    while read -r file cp lang frame; do
      want=${drawn[$lang]}
      [ "$frame" = ascii ] && want=$(ascii <<<"$want")
      got=$(docpicture "$file" "$cp")
      if [ -z "$got" ]; then
        fault "${file#"$root"/}: no picture of the panel found"
      elif [ "$got" != "$want" ]; then
        fault "${file#"$root"/}: the picture of the panel is not what zvenhost panel --lang $lang draws (< the picture, > the host):"
        diff <(echo "$got") <(echo "$want") | grep '^[<>]' | sed 's/^/  /' >&2
      fi
    done <<EOF
$root/README.md UTF-8 ru box
jxzven_en.hlf CP866 en box
jxzven_ru.hlf CP866 ru box
INSTALL.txt ASCII en ascii
INSTALL_ru.txt CP1251 ru ascii
EOF
  fi
  # The README's page of the item 000405 (index 22) in the Russian interface,
  # as F3 gets it; blanks at line ends do not count.
  want=$(TZ=UTC "$host" view samples/payments.txt 22 --lang ru --module-dir "$PWD" --registry "$tool/page-store" |
         sed 's/ *$//')
  got=$(awk '/@@: / { on = 1 } on && /^```/ { exit } on' "$root/README.md" | sed 's/ *$//')
  if [ -z "$want" ] || [ "$got" != "$want" ]; then
    fault "README.md: the page of 000405 is not what zvenhost view --lang ru gives (< the README, > the host):"
    diff <(echo "$got") <(echo "$want") | grep '^[<>]' | sed 's/^/  /' >&2
  fi
fi

if [ $faults -eq 0 ]; then echo "check-dist: all good"; else echo "check-dist: $faults fault(s)" >&2; exit 1; fi

#!/usr/bin/env bash
# Checks what ships beside the module: the language files have one message
# line for each id and labels that fit the settings dialog (both as the
# module's settings table says),
# the OEM 866 files are exactly what their UTF-8 sources give, the help files
# have every topic that the module asks for and no dangling link, and the
# sample documents file reads as tests/data/dist/payments.expect says.
# Exit status 0 when everything holds; every fault found is printed.
set -uo pipefail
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
  # the dialog title is message 0, " - " and a group title
  for id in "${groups[@]}"; do
    local m0=${msgs[0]-} mg=${msgs[$id]-}; len=$(( ${#m0} + 3 + ${#mg} ))
    [ $len -le 50 ] || fault "$f: title with group $id is $len characters"
  done
}
check_lng jxzven_en.lng '.Language=English,English'
check_lng jxzven_ru.lng "$(printf '%s' '.Language=Russian,Russian (Русский)' | LC_ALL=C.UTF-8 iconv -f UTF-8 -t CP866)"

# --- OEM 866 files against their sources ---------------------------------------
for pair in jxzven_ru.lng.utf8:jxzven_ru.lng jxzven_ru.hlf.utf8:jxzven_ru.hlf zven3.ini.utf8:zven3.ini; do
  src=src/${pair%%:*} out=${pair#*:}
  if ! iconv -f UTF-8 -t CP866 "$src" | sed 's/\r$//; s/$/\r/' | cmp -s - "$out"; then
    fault "$out differs from $src converted to 866 (run make-ru.sh)"
  fi
done

# --- line ends: the shipped files are Windows text files ----------------------
for f in *.lng *.hlf zven3.ini INSTALL.txt samples/*.txt; do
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
# prints result, tag count and message of one document line
readdoc() {
  local line=$1 sig
  sig=$(trimws "${line:1:3}")
  if [ ${#sig} -ne 3 ]; then printf 'NotZvenString\t0\t%s\n' "${line:--}"; return; fi
  local head=${line%%|*} p
  if [ "$head" = "$line" ]; then p=$(trimws "$line"); p=${#p}; else p=$(( ${#head} + 1 )); fi
  local tags=1 prev='' n=${#line} rest pre c hdr lt len
  while :; do
    if [ $p -gt $n ]; then printf 'BadEndOfZvenString\t%d\t%s\n' $tags "${prev:--}"; return; fi
    if [ "${line:p-1:1}" != '|' ]; then printf 'BadTagLength\t%d\t%s\n' $tags "${prev:--}"; return; fi
    rest=${line:p}; pre=${rest%%:*}
    if [ "$pre" = "$rest" ]; then printf 'BadTagLengthDefine\t%d\t%s\n' $tags "${prev:--}"; return; fi
    c=$(( p + ${#pre} + 1 )); hdr=${line:p-1:c-p+1}
    if [ $c -eq $((p + 3)) ]; then len=0
    else
      if [ $c -lt $((p + 3)) ]; then lt=${line:p+2}; else lt=${line:p+2:c-p-3}; fi
      if ! len=$(readint "$lt") || [ "$len" -lt 0 ]; then
        printf 'BadTagLengthDefine\t%d\t%s\n' $tags "$hdr"; return
      fi
    fi
    tags=$((tags + 1))
    if [ "$hdr" = '|EE:' ]; then printf 'ok\t%d\t-\n' $tags; return; fi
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
  if [ "$got" != "$want" ]; then
    fault "$sample does not read as $expect says:"
    diff <(echo "$want") <(echo "$got") | sed 's/^/  /' >&2
  fi
fi

# --- dictionary --------------------------------------------------------------------------
bad=$(tr -d '\r' <zven3.ini | grep -i '_InfoType[0-9]*=' | sed 's/.*=//' | tr 'a-z' 'A-Z' |
      grep -vxE 'DOCNUMBER|DOCTYPE|DOCSUBTYPE|CRDATE|SUM|CRCLCODE|SDCLCODE|RCCLCODE')
[ -z "$bad" ] || fault "zven3.ini: unknown InfoType $bad"
for s in '@@' EE; do
  tr -d '\r' <zven3.ini | grep -qxF "[$s]" || fault "zven3.ini: no section [$s]"
done

if [ $faults -eq 0 ]; then echo "check-dist: all good"; else echo "check-dist: $faults fault(s)" >&2; exit 1; fi

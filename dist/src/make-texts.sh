#!/usr/bin/env bash
# Writes the shipped files that have a UTF-8 source here, each in the code
# page that texts.tsv names for it, with CR LF line ends. A character that the
# code page cannot hold stops the run instead of being dropped.
#
# A help source's line {{settings}} becomes the list of settings of its
# Configure topic, made from the settings table (config/cfgtable.h) and the
# language file of the help's language: for each group its caption, for each
# setting its dialog label (without the hot key mark and a closing colon) as
# a link to its topic, and its name. So the list holds every setting, in
# dialog order, under the words the dialog shows.
#
#   make-texts.sh [--to DIR]   write into DIR instead of dist/ (the dist
#                              check compares such a copy with dist/)
# CFGTABLE: the settings table as scripts/cfgtable.cpp prints it (default:
# built and run here).
set -euo pipefail
cd "$(dirname "$0")"
export LC_ALL=C
root=$(cd ../.. && pwd)
to=..
if [ "${1:-}" = --to ]; then to=$2; fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
table=${CFGTABLE:-}
if [ -z "$table" ]; then
  ${CXX:-c++} -std=c++17 -I"$root" "$root/scripts/cfgtable.cpp" -o "$tmp/cfgtable"
  "$tmp/cfgtable" >"$tmp/table"
  table=$tmp/table
fi

# settingslist <language file>: the lines that stand for {{settings}}.
settingslist() {
  tr -d '\r' <"$1" | awk -F '\t' -v table="$table" '
    # the message lines of the language file, from id 0
    FILENAME != table { t = $0; sub(/^[ \t]+/, "", t)
                        if (substr(t, 1, 1) == "\"") { sub(/[ \t]+$/, "", t); msg[n++] = substr(t, 2, length(t) - 2) }
                        next }
    $1 == "messages" { next }
    $1 == 0 { printf "%s #%s#\n", (groups++ ? "\n" : ""), label($2); next }
    $5 != "-" { printf "   ~%s~@%s@ (%s)\n", label($2), $5, $5 }
    function label(id,   s) {
      s = msg[id]; gsub(/&/, "", s); sub(/^ +/, "", s); sub(/ +$/, "", s); sub(/:$/, "", s)
      gsub(/#/, "##", s); gsub(/~/, "~~", s); gsub(/@/, "@@", s)
      return s
    }' - "$table"
}

while IFS=$'\t' read -r src out cp; do
  case $src in ''|'#'*) continue;; esac
  text=$src
  if grep -qx '{{settings}}' "$src"; then
    base=${out%.hlf}
    lng=$base.lng.utf8
    [ -f "$lng" ] || lng=../$base.lng
    settingslist "$lng" >"$tmp/list"
    awk -v list="$tmp/list" '$0 == "{{settings}}" { while ((getline l <list) > 0) print l; next } { print }' \
      "$src" >"$tmp/$src"
    text=$tmp/$src
  fi
  mkdir -p "$(dirname "$to/$out")"
  iconv -f UTF-8 -t "$cp" "$text" | sed 's/\r$//; s/$/\r/' >"$to/$out.tmp"
  mv "$to/$out.tmp" "$to/$out"
done <texts.tsv

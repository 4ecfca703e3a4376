#!/usr/bin/env bash
# Writes the shipped files that have a UTF-8 source here, each in the code
# page that texts.tsv names for it, with CR LF line ends. A character that the
# code page cannot hold stops the run instead of being dropped.
set -euo pipefail
cd "$(dirname "$0")"
export LC_ALL=C

while IFS=$'\t' read -r src out cp; do
  case $src in ''|'#'*) continue;; esac
  iconv -f UTF-8 -t "$cp" "$src" | sed 's/\r$//; s/$/\r/' >"../$out.tmp"
  mv "../$out.tmp" "../$out"
done <texts.tsv

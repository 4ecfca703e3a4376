#!/usr/bin/env bash
# Rebuilds the files that ship in the OEM code page 866 (the Russian language
# and help files and the dictionary) from their UTF-8 sources in src/.
# The outputs get CR LF line ends; a character that 866 cannot hold stops the
# run instead of being dropped.
set -euo pipefail
cd "$(dirname "$0")"
export LC_ALL=C

to866() {  # <UTF-8 source in src/> <output>
  local tmp="$2.tmp"
  iconv -f UTF-8 -t CP866 "src/$1" | sed 's/\r$//; s/$/\r/' >"$tmp"
  mv "$tmp" "$2"
}

to866 jxzven_ru.lng.utf8 jxzven_ru.lng
to866 jxzven_ru.hlf.utf8 jxzven_ru.hlf
to866 zven3.ini.utf8 zven3.ini

# Sourced by the end-to-end runners: the host command they run, from
# ZVENHOST (words split at blanks, so a command under wine fits) or the
# build directory's zvenhost. Cases change folder, so every path given from
# outside is made full first. Needs ROOT; sets full, BUILD and HOST.
full() { if [ -e "$1" ] && [[ "$1" != /* ]]; then echo "$PWD/$1"; else echo "$1"; fi; }
BUILD=$(full "${JX_BUILD_DIR:-$ROOT/build/linux}")
read -ra HOST <<<"${ZVENHOST:-$BUILD/zvenhost}"
for i in "${!HOST[@]}"; do HOST[i]=$(full "${HOST[i]}"); done

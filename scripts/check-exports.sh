#!/usr/bin/env bash
# Checks a built jxzven.dll the way the host will meet it:
#  - the export table holds exactly the ten plugin functions, by plain name
#    (the host finds them with GetProcAddress, case-sensitive, undecorated);
#  - the DLL imports only system DLLs, none of MinGW's runtime DLLs (the host
#    folder holds nothing but the plugin);
#  - given the object files of the exports (--objects), a 32-bit build defines
#    every export as stdcall with the host's argument size (Name@N), so the
#    plain export name hides no calling-convention mismatch.
# Usage: check-exports.sh jxzven.dll [--objects file.obj ...]
# Exit 0 when everything holds; otherwise prints every problem and exits 1.
set -euo pipefail

usage() { echo "usage: $0 jxzven.dll [--objects file.obj ...]" >&2; exit 2; }
[ $# -ge 1 ] || usage
dll=$1; shift
objects=()
if [ $# -gt 0 ]; then
  [ "$1" = --objects ] || usage
  shift
  objects=("$@")
fi
[ -f "$dll" ] || { echo "check-exports: FAILED: $dll does not exist" >&2; exit 1; }

# The host's argument sizes in bytes (the @N of a 32-bit stdcall name).
names=(SetStartupInfo GetPluginInfo OpenPlugin OpenFilePlugin GetOpenPluginInfo
       GetFindData FreeFindData GetFiles ClosePlugin Configure)
declare -A want=(
  [SetStartupInfo]=4 [GetPluginInfo]=4 [OpenPlugin]=8 [OpenFilePlugin]=12
  [GetOpenPluginInfo]=8 [GetFindData]=16 [FreeFindData]=12 [GetFiles]=24
  [ClosePlugin]=4 [Configure]=4
)
# System DLLs the module may import (lower case). Anything else, MinGW's
# libgcc_s/libstdc++/libwinpthread in particular, would have to ship beside it.
allowed_re='^(kernel32|user32|advapi32|msvcrt|ntdll|api-ms-win-[a-z0-9-]+)\.dll$'

# The i686 objdump reads only 32-bit images; the x86-64 one reads both.
dump=""
for tool in ${JX_OBJDUMP:-} i686-w64-mingw32-objdump x86_64-w64-mingw32-objdump; do
  command -v "$tool" >/dev/null 2>&1 || continue
  if dump=$("$tool" -p "$dll" 2>/dev/null); then
    objdump=$tool
    break
  fi
  dump=""
done
[ -n "$dump" ] || { echo "check-exports: FAILED: no MinGW objdump reads $dll" >&2; exit 1; }

problems=()
format=$(sed -n 's/.*file format \(pei-[a-z0-9-]*\).*/\1/p' <<<"$dump" | head -n1)
[[ $format == pei-i386 || $format == pei-x86-64 ]] || problems+=("not a Windows PE image ($format)")
grep -q 'Characteristics.*' <<<"$dump" && ! grep -qE '^\s+DLL$' <<<"$dump" &&
  problems+=("the image is not marked as a DLL")

# Export names: the lines of the "[Ordinal/Name Pointer] Table" section.
mapfile -t exports < <(awk '
  /^\[Ordinal\/Name Pointer\] Table/ { on = 1; next }
  on && /^[[:space:]]*$/ { on = 0 }
  on && /^[[:space:]]*\[/ { sub(/^[[:space:]]*\[[[:space:]]*[0-9]+\][[:space:]]*/, ""); print }
' <<<"$dump")
declare -A seen=()
for name in "${exports[@]}"; do
  seen[$name]=1
  if [[ -z ${want[$name]+x} ]]; then
    if [[ $name == *@* ]]; then
      problems+=("export '$name' is decorated (link with --kill-at or the .def file)")
    else
      problems+=("unexpected export '$name'")
    fi
  fi
done
for name in "${names[@]}"; do
  [[ -n ${seen[$name]+x} ]] || problems+=("missing export '$name'")
done

# Imported DLLs.
mapfile -t imports < <(sed -n 's/^[[:space:]]*DLL Name:[[:space:]]*//p' <<<"$dump")
for imp in "${imports[@]}"; do
  lower=${imp,,}
  [[ $lower =~ $allowed_re ]] || problems+=("imports '$imp', which is not a system DLL")
done

# Decorated definitions in the objects of a 32-bit build.
if ((${#objects[@]})) && [[ $format == pei-i386 ]]; then
  nm=${objdump%objdump}nm
  command -v "$nm" >/dev/null 2>&1 || nm=i686-w64-mingw32-nm
  defined=$("$nm" -g --defined-only "${objects[@]}" 2>/dev/null | awk '{print $NF}')
  for name in "${names[@]}"; do
    if ! grep -qx "_${name}@${want[$name]}" <<<"$defined"; then
      other=$(grep -E "^_${name}(@[0-9]+)?$" <<<"$defined" | head -n1 || true)
      if [ -n "$other" ]; then
        problems+=("'$name' is defined as '$other', the host calls it as stdcall '_${name}@${want[$name]}'")
      else
        problems+=("'$name' is not defined as stdcall '_${name}@${want[$name]}' in the export objects")
      fi
    fi
  done
fi

if ((${#problems[@]})); then
  {
    echo "check-exports: FAILED for $dll ($format)"
    printf '  - %s\n' "${problems[@]}"
    echo "  exports: ${exports[*]:-(none)}"
    echo "  imports: ${imports[*]:-(none)}"
  } >&2
  exit 1
fi
echo "check-exports: $dll ($format): ${#exports[@]} plain exports, imports ${imports[*]}"

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when a static library defines an external symbol outside the
# product's namespaces, and prints each such symbol: a program that links the
# library may define or take from another library any name of the global
# namespace (a CreateFileW of its own, a GetLastError from Wine's headers), so
# the library claims none. What the compiler makes for our entities (vtables,
# typeinfo, guard variables, thunks) and for the standard library's templates
# instantiated with our types counts as ours.
#
#   tests/names/global_symbols.sh LIBRARY.a [NM]
set -euo pipefail

library=$1
nm_tool=${2:-nm}
[ -f "$library" ] || { echo "global_symbols: no library $library" >&2; exit 1; }

# Itanium mangling: an optional special-name prefix (TV vtable, TI typeinfo
# and TS typeinfo name, of a pointer or function type too, GV guard
# variable, TH/TW thread-local init and wrapper, Th/Tv thunks, TC
# construction vtable, GR reference temporary), then an optional
# local-entity marker Z, then a nested name whose first component is one of
# ours or the standard library's (St std::, Sa/Sb/Ss/Si/So/Sd its
# abbreviations, __gnu_cxx).
ours='(7selvane|13SelvaneEngine|12ChListFormat|8ChFormat|8IniFiles|St|S[absiod]|9__gnu_cxx)'
special='(T[VITS][PKF]*|GV|TH|TW|Th[n0-9_]*|Tv[n0-9_]*|TC|GR)?'
pattern="^_Z${special}Z?(N[rVKRO]*)?${ours}"

# The linker's references for exception handling that the compiler emits
# beside every object using it, and the standard's global operators new and
# delete (the inline placement forms, emitted where nothing inlines them):
# they name nothing of ours.
compiler='^(DW\.ref\.|_Z(nw|na|dl|da)[a-zA-Z_0-9]*$)'

offenders=$("$nm_tool" --defined-only --extern-only "$library" 2>/dev/null |
  awk 'NF >= 3 { print $3 }' | grep -Ev "$pattern" | grep -Ev "$compiler" | sort -u || true)
if [ -n "$offenders" ]; then
  count=$(printf '%s\n' "$offenders" | wc -l)
  echo "global_symbols: $(basename "$library") defines $count external symbols outside the library's namespaces:" >&2
  printf '%s\n' "$offenders" | c++filt | sed 's/^/  /' >&2
  exit 1
fi
echo "global_symbols: every external symbol of $(basename "$library") is in the library's namespaces"

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when a source file of the checkout lacks the licence line at its top:
# the first line of C++ and CMake files, the line after the shebang of a
# script. Data (corpora, traces, fixtures) carries none. Prints every file
# that lacks it.
#
#   tests/licence/check.sh [SOURCE_ROOT]
set -euo pipefail

root=$(cd "${1:-$(dirname "${BASH_SOURCE[0]}")/../..}" && pwd)
cd "$root"
[ -f LICENSE ] && grep -q '^MIT License$' LICENSE || { echo "licence: no MIT LICENSE in $root" >&2; exit 1; }

# The files of the checkout as they stand, committed or not; without git,
# every file under the root but the build trees.
files() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard
  else
    find . -path ./build -prune -o -type f -printf '%P\0'
  fi
}

missing=0
while IFS= read -r -d '' file; do
  [ -f "$file" ] || continue  # deleted, not yet staged
  case "$file" in
    fuzz/corpus/*) continue ;;
    *.cpp | *.hpp | *.h | *.def) expected='// SPDX-License-Identifier: MIT' ;;
    CMakeLists.txt | */CMakeLists.txt | *.cmake | *.cmake.in) expected='# SPDX-License-Identifier: MIT' ;;
    *.sh | dev) expected='# SPDX-License-Identifier: MIT' ;;
    *) continue ;;
  esac
  top=$(head -2 "$file")
  first=${top%%$'\n'*}
  second=${top#*$'\n'}
  [ "$first" = "$top" ] && second=
  if [ "$first" = "$expected" ] || { [[ "$first" == '#!'* ]] && [ "$second" = "$expected" ]; }; then
    continue
  fi
  echo "licence: $file does not begin with '$expected'" >&2
  missing=$((missing + 1))
done < <(files)

if [ "$missing" != 0 ]; then
  echo "licence: $missing files lack the licence line" >&2
  exit 1
fi
echo "licence: every source file carries the licence line"

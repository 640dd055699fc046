#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the README's commands as a user would paste them: in a fresh copy of
# the sources, with HOME in a scratch folder, so nothing outside it changes.
#
#   tests/readme/run.sh README WORK_DIR
#
# Two markers in the README, HTML comments that a reader does not see, say
# what to do with the fenced block after them:
#   <!-- readme-test: file PATH -->  write the block to PATH (under HOME)
#   <!-- readme-test: run -->        run the block with bash -e in the copy
# Blocks are taken in the order they stand in; any failure fails the run.
set -euo pipefail

readme=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
source_root=$(dirname "$readme")
rm -rf "$2"
mkdir -p "$2"
work=$(cd "$2" && pwd)
mkdir -p "$work/home" "$work/src" "$work/blocks"
# The files of the checkout as they stand, committed or not.
(cd "$source_root" && git ls-files -z --cached --others --exclude-standard |
  xargs -0 cp --parents -t "$work/src")

# One file per marked block, blocks/NNN.run or blocks/NNN.file with the
# target path in blocks/NNN.path.
awk -v dir="$work/blocks" '
  /^<!-- readme-test: (run|file [^ ]+) -->$/ {
    n++; name = sprintf("%s/%03d", dir, n)
    if ($3 == "run") { out = name ".run" } else { out = name ".file"; print $4 > (name ".path") }
    pending = 1; next
  }
  pending && /^```/ { pending = 0; inside = 1; printf "" > out; next }
  inside && /^```$/ { inside = 0; close(out); next }
  inside { print > out }
' "$readme"

count=0
for block in "$work"/blocks/*; do
  case "$block" in
    *.file)
      target="$work/home/$(cat "${block%.file}.path")"
      mkdir -p "$(dirname "$target")"
      cp "$block" "$target"
      count=$((count + 1))
      ;;
    *.run)
      echo "--- README block $(basename "$block"):"
      sed 's/^/    /' "$block"
      (cd "$work/src" && HOME="$work/home" PATH="$work/home/.local/bin:$PATH" bash -euo pipefail "$block") ||
        { echo "readme: the block above failed" >&2; exit 1; }
      count=$((count + 1))
      ;;
  esac
done
[ "$count" -gt 0 ] || { echo "readme: no marked block in $readme" >&2; exit 1; }
echo "readme: $count blocks ran as written"

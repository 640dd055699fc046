#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds selvane as a parent project's subproject (add_subdirectory), as a
# player that vendors the sources does: once for the library alone and once
# with the simulated engine. Neither may look for what only the tool, the
# tests or the benchmarks need: the parent configures where CLI11,
# nlohmann/json, GoogleTest and Google Benchmark cannot be found (see its
# CMakeLists.txt), and its cache must hold none of their search results.
#
#   tests/subproject/run.sh WORK_DIR
set -euo pipefail

mkdir -p "$1"
work=$(cd "$1" && pwd)
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
fail() { echo "subproject: $*" >&2; exit 1; }

for variant in library sim; do
  want_sim=OFF
  [ "$variant" = sim ] && want_sim=ON
  tree="$work/$variant"
  rm -rf "$tree"
  cmake -S "$root/tests/subproject/parent" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DSELVANE_SOURCE_DIR="$root" -DPARENT_WANTS_SIM="$want_sim" -DSELVANE_WERROR=ON \
    >"$tree.configure.log" 2>&1 ||
    { cat "$tree.configure.log" >&2; fail "the parent ($variant) does not configure"; }
  if grep -E '^(SELVANE_CLI11_INCLUDE|SELVANE_JSON_INCLUDE|SELVANE_HELP2MAN|GTest_DIR|benchmark_DIR|BUILD_TESTING)[:=]' \
      "$tree/CMakeCache.txt"; then
    fail "the parent ($variant) looked for what only the tool, the tests or the benchmarks need"
  fi
  targets=$(cmake --build "$tree" --target help)
  for target in selvane_tool selvane_tests selvane_example_player; do
    grep -q "^$target:" <<<"$targets" && fail "the parent ($variant) defines $target"
  done
  if [ "$variant" = library ]; then
    grep -q '^selvane_sim:' <<<"$targets" && fail "the parent asked for the library alone and got the simulated engine"
  fi
  cmake --build "$tree" -j 4 >"$tree.build.log" 2>&1 ||
    { tail -40 "$tree.build.log" >&2; fail "the parent ($variant) does not build"; }
  out=$("$tree/parent")
  expected="{1,2,3,4,5,6 dev 2,0,7,0,0}"
  [ "$variant" = sim ] && expected=$'simulated engine bound\n'"$expected"
  [ "$out" = "$expected" ] || fail "the parent ($variant) printed: $out"
done
echo "subproject: the parent builds the library alone and with the simulated engine, and finds none of the tool's dependencies"

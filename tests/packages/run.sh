#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the packages of ./dev package as their users get them: each is
# unpacked into a scratch folder (never into the system), its files and
# metadata are checked (the .debs by lintian too), and programs are built
# against it and run: the consumer of tests/install natively for
# libselvane-dev's .deb and the .tar.gz, the SDK's
# own example player and that consumer with mingw-w64 under Wine for the
# win32 .zip.
#
#   tests/packages/run.sh PACKAGES_DIR WORK_DIR RELEASE_BUILD_DIR
#
# Wine's environment (WINEPREFIX, ...) comes from the caller.
set -euo pipefail

mkdir -p "$2"
packages=$(cd "$1" && pwd)
work=$(cd "$2" && pwd)
release=$(cd "$3" && pwd)
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$release/CMakeCache.txt")
[ -n "$version" ] || { echo "packages: no project version in $release" >&2; exit 1; }

fail() { echo "packages: $*" >&2; exit 1; }
only() {  # only PATTERN: the one file of the packages folder that matches
  local found=("$packages"/$1)
  [ "${#found[@]}" = 1 ] && [ -f "${found[0]}" ] || fail "expected one $1 in $packages, found: ${found[*]}"
  printf '%s\n' "${found[0]}"
}
expect_files() {  # expect_files DIR FILE...
  local dir=$1 file; shift
  for file in "$@"; do [ -e "$dir/$file" ] || fail "$(basename "$dir"): no $file"; done
}
expect_version() {  # expect_version OUTPUT WHAT
  [ "$1" = "selvane $version" ] || fail "$2 --version printed '$1', not 'selvane $version'"
}
consume() {  # consume PREFIX NAME: the installed-library consumer against PREFIX
  cmake -DSOURCE_DIR="$root" -DWORK_DIR="$work/$2-consumer" -DCXX=c++ -DVERSION="$version" -DLIBDIR="$libdir" \
    -DPREFIX="$1" -P "$root/tests/install/run.cmake" || fail "the consumer failed against the $2"
}
# Every Wine program under a display of its own: a Wine server started
# without one keeps its desktop windowless for the programs that follow.
in_wine() { xvfb-run -a wine "$@" 2>/dev/null | tr -d '\r'; }

rm -rf "$work"
mkdir -p "$work"

# The Debian packages: the library's development package and the tool's,
# laid out as Debian lays a library out, and clean for lintian (errors and
# warnings fail; an override needs its written reason in the sources).
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
libdir="lib/$multiarch"
command -v lintian >/dev/null || fail "lintian is not installed"
check_deb() {  # check_deb PATTERN PACKAGE SECTION: the .deb's fields, its docs and lintian's verdict
  local deb info field
  deb=$(only "$1")
  info=$(dpkg-deb --field "$deb" Package Version Architecture Section Maintainer Description)
  for field in "Package: $2" "Version: $version" "Architecture: $(dpkg --print-architecture)" "Section: $3"; do
    grep -qx "$field" <<<"$info" || fail "$(basename "$deb"): no '$field' in:"$'\n'"$info"
  done
  dpkg-deb -x "$deb" "$work/$2"
  expect_files "$work/$2/usr/share/doc/$2" copyright changelog.gz
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    "$work/$2/usr/share/doc/$2/copyright" || fail "$2: its copyright file is not machine-readable"
  grep -qx 'License: MIT' "$work/$2/usr/share/doc/$2/copyright" || fail "$2: its copyright file names no MIT licence"
  [[ "$(gzip -dc "$work/$2/usr/share/doc/$2/changelog.gz")" == "selvane ($version) "* ]] ||
    fail "$2: its changelog has no entry for $version at its top"
  lintian --fail-on error,warning --no-tag-display-limit "$deb" >"$work/$2.lintian" 2>&1 ||
    { cat "$work/$2.lintian" >&2; fail "lintian finds errors or warnings in $(basename "$deb")"; }
  printf '%s\n' "$deb"
}

dev_deb=$(check_deb 'libselvane-dev_*.deb' libselvane-dev libdevel)
expect_files "$work/libselvane-dev/usr" include/selvane/selvane.hpp include/selvane/sim/sim.hpp \
  "$libdir/libselvane.a" "$libdir/libselvane_sim.a" "$libdir/cmake/Selvane/SelvaneConfig.cmake" \
  "$libdir/pkgconfig/selvane.pc"
[ ! -e "$work/libselvane-dev/usr/bin" ] || fail "libselvane-dev holds programs: $(ls "$work/libselvane-dev/usr/bin")"
consume "$work/libselvane-dev/usr" deb

tool_deb=$(check_deb 'selvane_*.deb' selvane utils)
[[ "$(dpkg-deb --field "$tool_deb" Depends)" == *libc6* ]] ||
  fail "$(basename "$tool_deb"): the tool's libraries are not its Depends"
expect_files "$work/selvane/usr" bin/selvane share/man/man1/selvane.1.gz
[ ! -e "$work/selvane/usr/include" ] && [ ! -e "$work/selvane/usr/lib" ] ||
  fail "the selvane package holds the library's files"
expect_version "$("$work/selvane/usr/bin/selvane" --version)" "the .deb's selvane"
man_page=$(gzip -dc "$work/selvane/usr/share/man/man1/selvane.1.gz")
for part in '^\.TH SELVANE "1"' '^\.SH COMMANDS' '^\.SS "selvane convert"' '^\.SS "selvane channels list"' \
            "selvane $version"; do
  grep -q "$part" <<<"$man_page" || fail "the man page has no $part"
done

# The archive: the same tree, anywhere.
tgz=$(only 'selvane-*-linux-*.tar.gz')
mkdir -p "$work/tgz"
tar -xzf "$tgz" -C "$work/tgz"
tgz_root="$work/tgz/$(basename "$tgz" .tar.gz)"
expect_files "$tgz_root" bin/selvane share/man/man1/selvane.1.gz
expect_version "$("$tgz_root/bin/selvane" --version)" "the archive's selvane"
consume "$tgz_root" tgz

# The win32 SDK.
zip=$(only 'selvane-*-win32-sdk.zip')
mkdir -p "$work/zip"
(cd "$work/zip" && cmake -E tar xf "$zip")
sdk="$work/zip/$(basename "$zip" .zip)"
expect_files "$sdk" README.txt bin/selvane.exe bin/SelvaneEngine.dll bin/selvane_example_player.exe \
  include/selvane/selvane.hpp lib/libselvane.a lib/cmake/Selvane/SelvaneConfig.cmake lib/pkgconfig/selvane.pc \
  share/doc/selvane/examples/player.cpp share/doc/selvane/examples/CMakeLists.txt
[ ! -e "$sdk/include/selvane/platform/posix" ] ||
  fail "the SDK carries posix headers: $(cd "$sdk/include" && find selvane/platform/posix -type f | tr '\n' ' ')"
grep -q "selvane $version for Windows" "$sdk/README.txt" || fail "the SDK's README.txt names no version $version"
expect_version "$(in_wine "$sdk/bin/selvane.exe" --version)" "the SDK's selvane.exe"
toolchain="$root/cmake/i686-w64-mingw32.cmake"
# The toolchain file confines package searches to mingw's root, so the SDK
# is named by its package folder.
build_against_sdk() {  # build_against_sdk SOURCE NAME [cmake args...]
  local source=$1 name=$2; shift 2
  cmake -S "$source" -B "$work/sdk-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DSelvane_DIR="$sdk/lib/cmake/Selvane" "$@" >/dev/null ||
    fail "the SDK's $name does not configure"
  cmake --build "$work/sdk-$name" >/dev/null || fail "the SDK's $name does not build"
}
build_against_sdk "$sdk/share/doc/selvane/examples" example
build_against_sdk "$root/tests/install/consumer" consumer -DSELVANE_EXPECTED_VERSION="$version"
[ -f "$work/sdk-example/SelvaneEngine.dll" ] || fail "the SDK's example project put no SelvaneEngine.dll beside the player"
out=$(cd "$work/sdk-consumer" && in_wine ./consumer.exe)
[ "$out" = $'{1,2,3,4,5,6 dev 2,0,7,0,0}\nselvane '"$version" ] || fail "the SDK's consumer printed: $out"
(cd "$work/sdk-example" && timeout 300 xvfb-run -a wine ./selvane_example_player.exe player >"$work/sdk-example.log" 2>&1) ||
  { cat "$work/sdk-example.log" >&2; fail "the example player built from the SDK failed under Wine"; }
grep -q 'now playing' "$work/sdk-example.log" || fail "the SDK's example player tuned nothing"

echo "packages: $(basename "$dev_deb"), $(basename "$tool_deb"), $(basename "$tgz") and $(basename "$zip") work as unpacked, lintian-clean"

#!/usr/bin/env bash
# -DBUILD_TESTING=OFF configures the programs alone: GoogleTest is made
# unfindable, so the configuration fails if anything still asks for it, and
# the result holds the Converter but no test or benchmark program.
# Arguments: cmake program, source directory.
set -euo pipefail
cmake=$1 source=$2
build=$(mktemp -d /tmp/brevikon-notests-XXXXXX)
trap 'rm -rf "$build"' EXIT
"$cmake" -S "$source" -B "$build" -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=TRUE > "$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; exit 1; }
targets=$("$cmake" --build "$build" --target help)
grep -q '\.\.\. brevikon$' <<< "$targets" || { echo "FAIL: no brevikon target"; exit 1; }
if grep -E '\.\.\. (.*_tests|.*_bench)$' <<< "$targets"; then echo "FAIL: test programs configured"; exit 1; fi
[ ! -f "$build/CTestTestfile.cmake" ] || { echo "FAIL: tests registered"; exit 1; }
echo "configured without tests"

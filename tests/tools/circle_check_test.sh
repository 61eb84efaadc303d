#!/bin/sh
# The circle check on a small tree of its own, laid out as CMake compiles
# it: two headers that include each other and two files that call each
# other are named, each way round; the same calls between the files of the
# group pass, and so does the tree without the two circles.
# Arguments: the check, nm, the C++ compiler.
set -eu
check=$1 nm=$2 cxx=$3
tree=$(mktemp -d /tmp/brevikon-circles-XXXXXX)
trap 'rm -rf "$tree"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$tree/src/app" "$tree/src/core"
cd "$tree/src"
printf '#pragma once\n#include "src/app/second.h"\n' >app/first.h
printf '#pragma once\n#include "first.h"\n' >app/second.h
printf 'int Callee();\nint Caller() { return Callee(); }\nint Back() { return 1; }\n' >app/caller.cpp
printf 'int Back();\nint Callee() { return Back(); }\n' >app/callee.cpp
printf 'int Wait();\nint Push() { return Wait(); }\n' >core/keyboard.cpp
printf 'int Push();\nint Wait() { return Push(); }\nint Draw() { return 0; }\n' >core/backend.cpp
printf 'int Draw();\nint Show() { return Draw(); }\n' >app/screen.cpp
compile() {  # TARGET FILE: the object where CMake puts it
    mkdir -p "../build/src/CMakeFiles/$1.dir/$(dirname "$2")"
    "$cxx" -c "$2" -o "../build/src/CMakeFiles/$1.dir/$2.o"
}
compile app app/caller.cpp
compile app app/callee.cpp
compile app app/screen.cpp
compile core core/keyboard.cpp
compile core core/backend.cpp

if "$check" "$nm" "$tree" "$tree/build" core src 2>"$tree/said"; then fail "the circles passed"; fi
for way in "src/app/first.h includes src/app/second.h" "src/app/second.h includes src/app/first.h" \
           "src/app/caller.cpp uses Callee() in src/app/callee.cpp" \
           "src/app/callee.cpp uses Back() in src/app/caller.cpp"; do
    grep -qF "  $way" "$tree/said" || fail "not named: $way; said: $(cat "$tree/said")"
done
! grep -q "src/core" "$tree/said" || fail "the group was named: $(cat "$tree/said")"
if "$check" "$nm" "$tree" "$tree/build" "" src 2>"$tree/said"; then fail "the circle of the group passed without the group"; fi
grep -qF "  src/core/keyboard.cpp uses Wait() in src/core/backend.cpp" "$tree/said" ||
    fail "the circle of the core not named: $(cat "$tree/said")"

printf '#pragma once\n' >app/second.h
printf 'int Callee() { return 2; }\n' >app/callee.cpp
compile app app/callee.cpp
"$check" "$nm" "$tree" "$tree/build" core src || fail "the tree without circles did not pass"
echo "circles named, the group and a tree without circles pass"

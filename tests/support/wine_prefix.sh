#!/usr/bin/env bash
# Makes the wine prefix in which the tests run the Windows Viewer, once per
# build tree: a prefix that exists is used as it is. Without wine there is
# nothing to make (the tests that need it skip).
#   wine_prefix.sh PREFIX
set -euo pipefail
prefix=$1
command -v wine > /dev/null || exit 0
[ -f "$prefix/system.reg" ] && exit 0
mkdir -p "$prefix"
WINEPREFIX=$prefix WINEDEBUG=-all wineboot --init > /dev/null 2>&1
# wineboot returns before the prefix is written whole; the server's end
# says that it is.
WINEPREFIX=$prefix wineserver --wait
[ -f "$prefix/system.reg" ]

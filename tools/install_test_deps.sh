#!/usr/bin/env bash
# Installs the Debian packages that the test suite needs and a fresh machine
# may lack; says what it installs, and does nothing when all are there.
#   libgtest-dev           GoogleTest, which every test program is built on
#   g++-aarch64-linux-gnu  builds the Viewer image for 64-bit ARM (on an ARM
#                          machine g++-x86-64-linux-gnu, for the x86-64 image)
#   qemu-user              runs the other machine's image in the end-to-end tests
#   tmux                   end-to-end tests in a real terminal
#   screen                 end-to-end tests under GNU screen, which treats a
#                          lone ESC in its own way
#   groff-base, man-db     the manual page checked with groff -ww and man -l
#   file                   what a recipient sees of a written file
#   dpkg-dev, lintian      the Debian package that cpack makes: its
#                          dependencies read from the binary, and checked
#   unicode-data           the Unicode Character Database, from which the test
#                          of the code page 437 forms regenerates their table
#   g++-mingw-w64-x86-64   builds the Windows Viewer image (with nasm for its
#   nasm                   DOS stub; nasm assembles the DOS tests' key feeder
#                          too)
#   wine, wine64           run the Windows image in the end-to-end tests
#   xvfb, xdotool          an X server and its remote control for the tests of
#                          the Windows image in wine's console window (the mouse,
#                          a change of the window's size)
#   dosbox                 runs the Windows image's DOS stub, as DOS would,
#                          and the DOS image in its end-to-end tests (the DOS
#                          image itself needs only g++, which on an ARM
#                          machine is g++-x86-64-linux-gnu)
# With package names it installs those instead: the benchmark scripts ask
# for the programs they compare with.
set -euo pipefail

cross=g++-aarch64-linux-gnu
[ "$(uname -m)" = aarch64 ] && cross=g++-x86-64-linux-gnu
packages=(libgtest-dev "$cross" qemu-user tmux screen groff-base man-db file dpkg-dev lintian unicode-data
  g++-mingw-w64-x86-64 nasm wine wine64 xvfb xdotool dosbox)
[ $# -gt 0 ] && packages=("$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing the packages that are missing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
# A fresh machine may have no package lists yet.
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

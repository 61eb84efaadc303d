#!/usr/bin/env bash
# Installs the packages that the tests need beyond the build (see README):
# one list, one apt-get update, only what is missing. On a system without
# apt-get it names what is missing and leaves the rest to the user.
set -euo pipefail
packages=(
  tmux        # end-to-end tests in a real terminal
  groff-base  # the manual page checked with groff -ww
  man-db      # the manual page rendered with man -l
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if ! command -v apt-get > /dev/null; then
  echo "Missing for the tests: ${missing[*]}" >&2
  exit 0
fi
echo "Installing for the tests: ${missing[*]}"
sudo=""
[ "$(id -u)" = 0 ] || sudo=sudo
$sudo apt-get update -qq
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" > /dev/null

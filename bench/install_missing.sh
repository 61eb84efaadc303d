#!/usr/bin/env bash
# Installs, through apt-get, the programs named (each is its Debian package's
# name) that the benchmarks compare with and this machine lacks; says what it
# installs. A fresh machine may have no package lists yet, so they are
# fetched first, once.
set -euo pipefail
missing=()
for tool in "$@"; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing ${missing[*]} ..."
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

#!/usr/bin/env bash
# Runs the Converter benchmark: makes sure mawk and tmux are there, then runs
# converter_bench from the build directory (default: build).
set -euo pipefail
build="${1:-build}"
shift || true
for tool in mawk tmux; do
  if ! command -v "$tool" >/dev/null; then
    echo "Installing $tool ..."
    if [ "$(id -u)" = 0 ]; then apt-get install -y "$tool" >/dev/null; else sudo apt-get install -y "$tool" >/dev/null; fi
  fi
done
exec "$build/converter_bench" "$@"

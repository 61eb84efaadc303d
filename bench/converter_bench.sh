#!/usr/bin/env bash
# Runs the Converter benchmark: makes sure mawk and tmux are there, then runs
# converter_bench from the build directory (default: build).
set -euo pipefail
build="${1:-build}"
shift || true
"$(dirname "$0")/../tools/install_test_deps.sh" mawk tmux
exec "$build/converter_bench" "$@"

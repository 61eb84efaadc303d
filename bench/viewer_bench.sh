#!/usr/bin/env bash
# Runs the Viewer benchmark: makes sure less and ripgrep are there, then runs viewer_bench
# from the build directory (default: build) with the documents' directory,
# the generated documents' sizes in MiB (a list: 64,256,1024,4096), the rounds and the
# sparse document's size in GiB (default: /tmp, 64,256,1024,4096, 5, 8).
set -euo pipefail
build="${1:-build}"
shift || true
"$(dirname "$0")/../tools/install_test_deps.sh" less ripgrep
exec "$build/viewer_bench" "$@"

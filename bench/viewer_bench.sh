#!/usr/bin/env bash
# Runs the Viewer benchmark: makes sure less is there, then runs viewer_bench
# from the build directory (default: build) with the documents' directory,
# the generated document's size in MiB, the runs of each program and the
# sparse document's size in GiB (default: /tmp, 1024, 5, 8).
set -euo pipefail
build="${1:-build}"
shift || true
"$(dirname "$0")/../tools/install_test_deps.sh" less
exec "$build/viewer_bench" "$@"

#!/usr/bin/env bash
# Runs the Viewer benchmark: makes sure less is there, then runs viewer_bench
# from the build directory (default: build) with the documents' directory,
# the generated document's size in MiB, the runs of each program and the
# sparse document's size in GiB (default: /tmp, 1024, 5, 8).
set -euo pipefail
build="${1:-build}"
shift || true
if ! command -v less >/dev/null; then
  echo "Installing less ..."
  if [ "$(id -u)" = 0 ]; then apt-get install -y less >/dev/null; else sudo apt-get install -y less >/dev/null; fi
fi
exec "$build/viewer_bench" "$@"

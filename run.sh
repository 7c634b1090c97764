#!/usr/bin/env bash
# Builds if needed and runs the main job: a processing command line of the application host.
set -euo pipefail
cd "$(dirname "$0")"
# Tesseract's OpenMP threads would spin against the engine's own workers: one thread each.
export OMP_THREAD_LIMIT=1
./scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
echo "The application host is not built yet: there is nothing to run. The libraries are in build/bin."

#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
# Tesseract's OpenMP threads would spin against the engine's own workers: one thread each.
export OMP_THREAD_LIMIT=1
./scripts/install-deps.sh
cmake --preset default
cmake --build --preset default
ctest --preset default -j "$(nproc)"

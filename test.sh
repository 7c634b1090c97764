#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test side by side on every core this
# process may use. Exits non-zero on any failure; ctest's summary at the end counts what passed,
# failed and was skipped.
set -euo pipefail
cd "$(dirname "$0")"
# The cores this process may run on (its affinity, as taskset sets it); counted before the OpenMP
# limit below, which GNU nproc would honour.
jobs="$(env -u OMP_THREAD_LIMIT -u OMP_NUM_THREADS nproc)"
./scripts/install-deps.sh
cmake --preset default
cmake --build --preset default
# Tesseract's OpenMP threads would spin against the engine's own workers: one thread each, in the
# tests' environment only.
OMP_THREAD_LIMIT=1 ctest --preset default -j "$jobs"

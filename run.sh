#!/usr/bin/env bash
# Builds if needed and runs the application host.
#
#   ./run.sh                       recognises the sample page samples/sample.png and writes
#                                  out/sample.docx, out/sample.pdf and out/sample.txt
#   ./run.sh ARGUMENTS...          runs build/bin/Pelmark with the arguments unchanged, e.g.
#                                  ./run.sh -file scan1.png scan2.tif -lang English -out book.pdf
set -euo pipefail
cd "$(dirname "$0")"
# Tesseract's OpenMP threads would spin against the engine's own workers: one thread each.
export OMP_THREAD_LIMIT=1
./scripts/install-deps.sh >&2
cmake --preset default >/dev/null
cmake --build --preset default --target Pelmark PelmarkSamplePage >&2

PELMARK=build/bin/Pelmark
if [ "$#" -gt 0 ]; then
  exec "$PELMARK" "$@"
fi

SAMPLE=samples/sample.png
if [ ! -f "$SAMPLE" ]; then
  build/bin/PelmarkSamplePage "$SAMPLE"
fi
mkdir -p out
for extension in docx pdf txt; do
  "$PELMARK" -file "$SAMPLE" -lang English -out "out/sample.$extension"
  echo "out/sample.$extension"
done

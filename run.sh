#!/usr/bin/env bash
# Builds the program if needed (optimised, in build-release) and runs it where it is called from.
#
#   ./run.sh                       on a display (DISPLAY or WAYLAND_DISPLAY set): opens the main
#                                  window; without one: recognises the sample page samples/sample.png and writes
#                                  out/sample.docx, out/sample.pdf and out/sample.txt in the
#                                  current folder
#   ./run.sh ARGUMENTS...          runs build-release/bin/Pelmark with the arguments unchanged in
#                                  the current folder, e.g.
#                                  ./run.sh -file scan1.png scan2.tif -lang English -out book.pdf
#
# The tests (./test.sh) have their own Debug build in build/: neither build touches the other.
set -euo pipefail
SOURCE="$(cd "$(dirname "$0")" && pwd)"
BUILD="$SOURCE/build-release"
# Tesseract's OpenMP threads would spin against the engine's own workers: one thread each.
export OMP_THREAD_LIMIT=1
"$SOURCE/scripts/install-deps.sh" >&2
if [ ! -x "$BUILD/bin/Pelmark" ]; then
  echo "run.sh: building Pelmark, optimised, in build-release; a first build takes a while (15 to 40 minutes)" >&2
fi
# The program, what it loads at run time (its self-check runner for -Test included), the workflow
# actions' host and the sample's page generator; never the test programs.
(cd "$SOURCE" && cmake --preset release >/dev/null &&
  cmake --build --preset release --target Pelmark PelmActionHost PelmarkSamplePage) >&2

PELMARK="$BUILD/bin/Pelmark"
if [ "$#" -gt 0 ]; then
  exec "$PELMARK" "$@"
fi
# On a desktop the program opens its main window.
if { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; } && [ "${PELM_DISPLAY:-}" != "headless" ]; then
  exec "$PELMARK"
fi

SAMPLE="$SOURCE/samples/sample.png"
if [ ! -f "$SAMPLE" ]; then
  "$BUILD/bin/PelmarkSamplePage" "$SAMPLE"
fi
mkdir -p out
for extension in docx pdf txt; do
  "$PELMARK" -file "$SAMPLE" -lang English -out "out/sample.$extension"
  echo "out/sample.$extension"
done

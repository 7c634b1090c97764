#!/bin/sh
# Runs one harness of the fuzz preset for the given seconds (600 when none), on one core, with its
# corpus and findings under build-fuzz/fuzzing/<harness>/.
set -e
harness=$1
seconds=${2:-600}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$root/build-fuzz/fuzzing/$harness
mkdir -p "$work/corpus" "$work/findings"
# The shared AddressSanitizer runtime of clang, and the order of libraries the modules need.
LD_LIBRARY_PATH=$(dirname "$(clang++ -print-file-name=libclang_rt.asan-x86_64.so)")
ASAN_OPTIONS=${ASAN_OPTIONS:-verify_asan_link_order=0:detect_leaks=0}
export LD_LIBRARY_PATH ASAN_OPTIONS
exec "$root/build-fuzz/bin/$harness" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
    -artifact_prefix="$work/findings/" "$work/corpus" "$root/fuzz/seeds/$harness"

#!/usr/bin/env bash
# Measures what a clean build costs: clones HEAD (or the commit given with --rev) into a temporary
# folder, configures and builds it with ccache switched off on a fixed number of cores, and prints
# the wall time, the CPU seconds (user + system) and the ten most expensive build steps.
#
#   scripts/build-cost.sh [--cores N] [--rev REV] [--preset NAME] [--keep]
#
# --cores N    cores to build on, pinned with taskset (default 2)
# --rev REV    what to measure (default HEAD)
# --preset P   configure preset (default "default")
# --keep       keep the temporary clone and print where it is
set -euo pipefail
cores=2
rev=HEAD
preset=default
keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --cores) cores="$2"; shift 2 ;;
    --rev) rev="$2"; shift 2 ;;
    --preset) preset="$2"; shift 2 ;;
    --keep) keep=1; shift ;;
    *) echo "usage: $0 [--cores N] [--rev REV] [--preset NAME] [--keep]" >&2; exit 2 ;;
  esac
done
repo="$(cd "$(dirname "$0")/.." && pwd)"
commit="$(git -C "$repo" rev-parse "$rev")"
work="$(mktemp -d "${TMPDIR:-/tmp}/pelm-build-cost.XXXXXX")"
if [ "$keep" -eq 0 ]; then trap 'rm -rf "$work"' EXIT; fi
git clone -q --no-checkout "$repo" "$work/src"
git -C "$work/src" checkout -q "$commit"

# The last core numbers the machine has, so that the measurement gets whole cores.
total="$(nproc --all)"
if [ "$cores" -gt "$total" ]; then cores="$total"; fi
cpus="$((total - cores))-$((total - 1))"

export CCACHE_DISABLE=1
cd "$work/src"
cmake --preset "$preset" >/dev/null
builddir="$(dirname "$(ls -t ./*/build.ninja | head -1)")"

timefile="$work/time.txt"
/usr/bin/time -f '%e %U %S' -o "$timefile" taskset -c "$cpus" cmake --build "$builddir" -j "$cores" >"$work/build.log" 2>&1 ||
  { tail -40 "$work/build.log"; echo "build failed" >&2; exit 1; }
read -r wall user sys <"$timefile"
steps="$(awk 'NR > 1' "$builddir/.ninja_log" | wc -l)"
echo "commit:      $(git log -1 --format='%h %s')"
echo "cores:       $cores (cpus $cpus)"
echo "build steps: $steps"
printf 'wall time:   %.1f s\n' "$wall"
awk -v u="$user" -v s="$sys" 'BEGIN { printf "CPU time:    %.1f s (user %.1f + system %.1f)\n", u + s, u, s }'
echo "most expensive steps (seconds, output):"
awk 'NR > 1 { printf "%8.2f  %s\n", ($2 - $1) / 1000, $4 }' "$builddir/.ninja_log" | sort -rn | head -10
if [ "$keep" -eq 1 ]; then echo "kept:        $work"; fi

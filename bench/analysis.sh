#!/bin/bash
# The full analysis of about 100 MB of logs (revuva --list to /dev/null) against grep -c over the
# same files in the same run, as a ratio, with the peak memory of the analysis.
#   bench/analysis.sh [BUILD_DIR] [MEGABYTES]
# BUILD_DIR holds revuva and genlog (default: build-bench, configured and built when missing).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build-bench}
MB=${2:-100}
if [ ! -x "$BUILD/revuva" ] || [ ! -x "$BUILD/genlog" ]; then
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DREVUVA_TESTS=OFF >/dev/null
  cmake --build "$BUILD" -j4 --target revuva genlog >/dev/null
fi
DATA=$(mktemp -d /tmp/revuva-bench.XXXXXX)
trap 'rm -rf "$DATA"' EXIT
FILES=()
for seed in 1 2 3 4; do
  "$BUILD/genlog" --seed "$seed" --size $((MB * 1024 * 1024 / 4)) >"$DATA/call$seed.log"
  FILES+=("$DATA/call$seed.log")
done
cat "${FILES[@]}" >/dev/null  # into the page cache for both
TOTAL=$(cat "${FILES[@]}" | wc -c)

# Best of five wall-clock seconds of a command, its output to OUT. (GNU grep stops at the first
# match when its output is /dev/null, so grep writes to a file.)
OUT=/dev/null
best() {
  local best="" t0 t1 d
  for _ in 1 2 3 4 5; do
    t0=$(date +%s%N)
    "$@" >"$OUT" 2>&1 || true
    t1=$(date +%s%N)
    d=$((t1 - t0))
    if [ -z "$best" ] || [ "$d" -lt "$best" ]; then best=$d; fi
  done
  echo "$best"
}

export LANG=C.UTF-8 LC_ALL=C.UTF-8
OUT=$DATA/grep.out
G=$(LC_ALL=C best grep -c 'Message  #' "${FILES[@]}")
OUT=/dev/null
R=$(best "$BUILD/revuva" --list "${FILES[@]}")
A=$("$BUILD/revuva" --list "${FILES[@]}" | grep -c '^A' || true)
if [ -x /usr/bin/time ]; then
  PEAK=$(/usr/bin/time -f %M "$BUILD/revuva" --list "${FILES[@]}" 2>&1 >/dev/null | tail -1)
else
  PEAK=$(python3 -c 'import resource,subprocess,sys; subprocess.run(sys.argv[1:],stdout=subprocess.DEVNULL); print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$BUILD/revuva" --list "${FILES[@]}")
fi
awk -v g="$G" -v r="$R" -v bytes="$TOTAL" -v arts="$A" -v peak="$PEAK" 'BEGIN {
  printf "logs:              %.1f MB in 4 files, %d articles\n", bytes / 1048576, arts
  printf "grep -c:           %.3f s\n", g / 1e9
  printf "revuva --list:     %.3f s  (%.0f MB/s)\n", r / 1e9, bytes / 1048576 / (r / 1e9)
  printf "ratio:             %.2fx grep -c  (goal 1.5x, limit 3x)\n", r / g
  printf "peak memory:       %.1f MB\n", peak / 1024
}'

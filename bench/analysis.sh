#!/bin/bash
# The full analysis of about 100 MB of logs (revuva --list to /dev/null) against grep -c over the
# same files in the same run, as ratios of the best wall-clock and CPU times (and of the wall-clock
# times with both held to one CPU, the analysis using several), with the peak memory of the
# analysis.
#   [ROUNDS=9] bench/analysis.sh [BUILD_DIR] [MEGABYTES]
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

# grep and revuva run in turns, ROUNDS times (default 9), so that both see the same load; the
# best wall-clock time and the best CPU time (user + system) of each are kept. (GNU grep stops at
# the first match when its output is /dev/null, so grep writes to a file.)
export LANG=C.UTF-8 LC_ALL=C.UTF-8
# The analysis runs on several threads: the same pair is also timed with both held to one CPU.
read -r G R GC RC G1 R1 < <(python3 - "${ROUNDS:-9}" "$DATA/grep.out" "$BUILD/revuva" "${FILES[@]}" <<'EOF'
import os, resource, subprocess, sys, time
rounds, grep_out, revuva, files = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4:]
one_cpu = min(os.sched_getaffinity(0))
def run(cmd, out, env, pinned=False):
    pin = (lambda: os.sched_setaffinity(0, {one_cpu})) if pinned else None
    # Opened before the clock starts: emptying the last run's output is no part of the time.
    with open(out, "wb") as f:
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        t0 = time.perf_counter_ns()
        subprocess.run(cmd, stdout=f, stderr=subprocess.STDOUT, env=env, preexec_fn=pin)
        wall = time.perf_counter_ns() - t0
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime) * 1e9
    return wall, cpu
genv = dict(os.environ, LC_ALL="C")
best = {"g": [None, None], "r": [None, None], "g1": [None, None], "r1": [None, None]}
for _ in range(rounds):
    for key, cmd, out, env, pinned in (
            ("g", ["grep", "-c", "Message  #"] + files, grep_out, genv, False),
            ("r", [revuva, "--list"] + files, os.devnull, os.environ, False),
            ("g1", ["grep", "-c", "Message  #"] + files, grep_out, genv, True),
            ("r1", [revuva, "--list"] + files, os.devnull, os.environ, True)):
        for k, v in enumerate(run(cmd, out, env, pinned)):
            if best[key][k] is None or v < best[key][k]: best[key][k] = v
print(int(best["g"][0]), int(best["r"][0]), int(best["g"][1]), int(best["r"][1]), int(best["g1"][0]), int(best["r1"][0]))
EOF
)
A=$("$BUILD/revuva" --list "${FILES[@]}" | grep -c '^A' || true)
if [ -x /usr/bin/time ]; then
  PEAK=$(/usr/bin/time -f %M "$BUILD/revuva" --list "${FILES[@]}" 2>&1 >/dev/null | tail -1)
else
  PEAK=$(python3 -c 'import resource,subprocess,sys; subprocess.run(sys.argv[1:],stdout=subprocess.DEVNULL); print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$BUILD/revuva" --list "${FILES[@]}")
fi
awk -v g="$G" -v r="$R" -v gc="$GC" -v rc="$RC" -v g1="$G1" -v r1="$R1" -v bytes="$TOTAL" -v arts="$A" -v peak="$PEAK" 'BEGIN {
  printf "logs:              %.1f MB in 4 files, %d articles\n", bytes / 1048576, arts
  printf "grep -c:           %.3f s\n", g / 1e9
  printf "revuva --list:     %.3f s  (%.0f MB/s)\n", r / 1e9, bytes / 1048576 / (r / 1e9)
  printf "ratio:             %.2fx grep -c  (goal 1.5x, limit 3x)\n", r / g
  printf "CPU time:          grep -c %.3f s, revuva --list %.3f s: %.2fx\n", gc / 1e9, rc / 1e9, rc / gc
  printf "on one CPU:        grep -c %.3f s, revuva --list %.3f s: %.2fx\n", g1 / 1e9, r1 / 1e9, r1 / g1
  printf "peak memory:       %.1f MB\n", peak / 1024
}'

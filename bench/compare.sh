#!/bin/bash
# Two builds of revuva against each other: `--list LOGS > file` of each, pinned to one CPU and
# taken in turns (A B, then B A, ...) for ROUNDS rounds, so that both see the same moods of the
# machine; prints the best and median wall-clock time of each, their ratios and in how many rounds
# B was the faster, after checking that both list the same bytes. With INSTRUCTIONS=1 it first
# counts each one's instructions under callgrind (valgrind), which do not move with the machine's
# noise.
#
#   [ROUNDS=40] [PIN_CPU=0] [INSTRUCTIONS=1] bench/compare.sh REVUVA_A REVUVA_B LOG...
#
# Timings on one CPU move by a third from run to run on a busy or virtual machine (see HACKING):
# a change of a few percent shows only over many rounds, in the medians and the count of wins.
set -euo pipefail
if [ $# -lt 3 ]; then
  echo "usage: [ROUNDS=40] [PIN_CPU=0] [INSTRUCTIONS=1] $0 REVUVA_A REVUVA_B LOG..." >&2
  exit 2
fi
A=$1 B=$2
shift 2
for bin in "$A" "$B"; do
  [ -x "$bin" ] || { echo "not a program: $bin" >&2; exit 2; }
done
for tool in taskset python3 md5sum; do
  command -v "$tool" >/dev/null || { echo "compare.sh needs $tool (apt-get install util-linux python3 coreutils)" >&2; exit 2; }
done
ROUNDS=${ROUNDS:-40}
CPU=${PIN_CPU:-0}
export LANG=C.UTF-8 LC_ALL=C.UTF-8
OUT=$(mktemp -d /tmp/revuva-compare.XXXXXX)
trap 'rm -rf "$OUT"' EXIT

cat "$@" >/dev/null  # into the page cache for both
for side in a b; do
  bin=$A
  [ "$side" = b ] && bin=$B
  # A build that fails would list nothing, the same as the other's nothing, and be timed as fast.
  status=0
  taskset -c "$CPU" "$bin" --list "$@" >"$OUT/$side.list" 2>"$OUT/$side.err" || status=$?
  if [ "$status" != 0 ]; then
    echo "$bin --list ended with status $status:" >&2
    head -5 "$OUT/$side.err" >&2
    exit 1
  fi
done
if ! cmp -s "$OUT/a.list" "$OUT/b.list"; then
  echo "the listings differ: $(md5sum <"$OUT/a.list" | cut -c1-8) against $(md5sum <"$OUT/b.list" | cut -c1-8)" >&2
  exit 1
fi
echo "same listing ($(wc -l <"$OUT/a.list") lines, md5 $(md5sum <"$OUT/a.list" | cut -c1-8))"

if [ "${INSTRUCTIONS:-0}" = 1 ]; then
  command -v valgrind >/dev/null || { echo "INSTRUCTIONS=1 needs valgrind" >&2; exit 2; }
  for side in A B; do
    bin=$A
    [ "$side" = B ] && bin=$B
    taskset -c "$CPU" valgrind --tool=callgrind --callgrind-out-file="$OUT/cg.out" "$bin" --list "$@" \
      >/dev/null 2>"$OUT/cg.err"
    printf '%s instructions %s\n' "$side" "$(awk '/refs/ { print $NF }' "$OUT/cg.err")"
  done
fi

python3 - "$A" "$B" "$ROUNDS" "$CPU" "$OUT/run.list" "$@" <<'EOF'
import statistics, subprocess, sys, time
a, b, rounds, cpu, out = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4], sys.argv[5]
logs = sys.argv[6:]

def timed(revuva):
    # Opened before the clock starts: emptying the last run's listing is no part of the time.
    with open(out, "wb") as f:
        t0 = time.perf_counter()
        rc = subprocess.run(["taskset", "-c", cpu, revuva, "--list"] + logs, stdout=f,
                            stderr=subprocess.DEVNULL).returncode
        t = time.perf_counter() - t0
    if rc != 0:
        sys.exit("%s --list ended with status %d" % (revuva, rc))
    return t

ta, tb, wins = [], [], 0
for r in range(rounds):
    # Which goes first alternates: the second of a pair finds the first one's memory just freed.
    if r % 2:
        x = timed(a); y = timed(b)
    else:
        y = timed(b); x = timed(a)
    ta.append(x); tb.append(y); wins += y < x
ma, mb = statistics.median(ta), statistics.median(tb)
print("pinned to CPU %s, %d rounds in turns" % (cpu, rounds))
print("  A  best %.4f s  median %.4f s   %s" % (min(ta), ma, a))
print("  B  best %.4f s  median %.4f s   %s" % (min(tb), mb, b))
print("  B / A  medians %.3fx  bests %.3fx;  B faster in %d of %d rounds" % (mb / ma, min(tb) / min(ta), wins, rounds))
EOF

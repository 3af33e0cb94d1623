#!/bin/bash
# Fuzzes the whole analysis of one log with AFL++ for SECONDS (default 600).
#   fuzz/run.sh [SECONDS]
# Needs afl++ (Debian package). Builds the harness with afl-g++-fast and the sanitizers into
# fuzz/out/, seeds from samples/ and tools/genlog, and leaves the findings in fuzz/out/findings.
set -euo pipefail
SECS=${1:-600}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=$ROOT/fuzz/out
mkdir -p "$OUT/bin" "$OUT/seeds"
command -v afl-fuzz >/dev/null || { echo "afl-fuzz not found: apt-get install -y afl++" >&2; exit 1; }

# The analysis and the whole platform layer under it (the only layer it may use): a file the
# analysis comes to need there is built without an edit here.
SRCS=("$ROOT"/src/log/*.cpp "$ROOT"/src/platform/*.cpp)
FLAGS=(-std=c++20 -O2 -g -fexec-charset=CP932 -I"$ROOT/src" -fsanitize=address,undefined -fno-sanitize-recover=undefined)
# afl-g++-fast (the GCC plugin) where it loads; some distributions ship a plugin built against
# another build of the same GCC release, which GCC refuses: then the assembler-level afl-g++.
# (clang cannot be used: it has no Shift-JIS execution character set.)
CXX=afl-g++-fast
MODE=(-DREVUVA_AFL_PERSISTENT)
INPUT=()
echo 'int main(){return 0;}' >"$OUT/bin/probe.cpp"
if ! AFL_QUIET=1 afl-g++-fast -o "$OUT/bin/probe" "$OUT/bin/probe.cpp" >/dev/null 2>&1; then
  CXX=afl-g++  # no persistent mode there: the input comes as a file
  MODE=()
  INPUT=(@@)
fi
echo "building with $CXX"
AFL_QUIET=1 "$CXX" "${FLAGS[@]}" "${MODE[@]}" -o "$OUT/bin/fuzz_analysis" "$ROOT/fuzz/fuzz_analysis.cpp" "${SRCS[@]}"

# Seeds: the samples and a few small generated logs, each behind a settings byte.
i=0
for f in "$ROOT"/samples/*.log "$ROOT"/fuzz/seeds/*; do
  [ -f "$f" ] || continue
  for mode in 0 1 3; do
    { printf "\\x0$mode\\r\\n"; head -c 65536 "$f"; } >"$OUT/seeds/s$i-$mode"
  done
  i=$((i + 1))
done
if command -v g++ >/dev/null; then
  mkdir -p "$OUT/genlog"
  g++ -std=c++20 -O2 -fexec-charset=CP932 -o "$OUT/genlog/genlog" "$ROOT"/tools/genlog/*.cpp 2>/dev/null || true
  if [ -x "$OUT/genlog/genlog" ]; then
    for seed in 1 2 3; do
      "$OUT/genlog/genlog" --seed "$seed" --size 6000 >"$OUT/genlog/g$seed.log"
      { printf '\x01\r\n'; cat "$OUT/genlog/g$seed.log"; } >"$OUT/seeds/g$seed"
    done
  fi
fi
[ -n "$(ls -A "$OUT/seeds")" ] || printf '\x00Message  #1\r\n' >"$OUT/seeds/empty"

export AFL_SKIP_CPUFREQ=1 AFL_NO_UI=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1
export ASAN_OPTIONS=abort_on_error=1:symbolize=0:detect_leaks=0

# A run goes on from the last one's queue, uncalibrated: calibrating every entry first (several
# runs each without persistent mode) took over half an hour for a queue of 1,000 here, far beyond
# the SECONDS asked for; an entry is calibrated when it is first fuzzed instead.
if [ -d "$OUT/findings/default/queue" ]; then export AFL_AUTORESUME=1 AFL_NO_STARTUP_CALIBRATION=1; fi
afl-fuzz -i "$OUT/seeds" -o "$OUT/findings" -m none -t 2000 -V "$SECS" -x "$ROOT/fuzz/log.dict" \
  -- "$OUT/bin/fuzz_analysis" "${INPUT[@]}"
echo "crashes: $(ls "$OUT/findings/default/crashes" 2>/dev/null | grep -vc README || true)"
echo "hangs:   $(ls "$OUT/findings/default/hangs" 2>/dev/null | wc -l)"

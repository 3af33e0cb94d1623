#!/bin/bash
# Search and export over about 100 MB of generated logs, each against a baseline run in turns with
# it in the same run, as ratios of the best wall-clock times:
#   - the search engine over every board (bench_search: reading the articles back from the logs
#     and matching the folded words, as the search screen runs it) against LC_ALL=C grep -c WORD
#     over the same files, for a few words (page cache warm);
#   - revuva --export mbox into a fresh directory against revuva --list of the same logs.
#   [ROUNDS=5] bench/search.sh [BUILD_DIR] [MEGABYTES]
# BUILD_DIR holds revuva, genlog and bench_search (default: build-bench, configured and built
# when missing).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build-bench}
MB=${2:-100}
if [ ! -x "$BUILD/revuva" ] || [ ! -x "$BUILD/genlog" ] || [ ! -x "$BUILD/bench_search" ]; then
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DREVUVA_TESTS=OFF -DREVUVA_BENCH=ON >/dev/null
  cmake --build "$BUILD" -j4 --target revuva genlog bench_search >/dev/null
fi
DATA=$(mktemp -d /tmp/revuva-bench.XXXXXX)
trap 'rm -rf "$DATA"' EXIT
FILES=()
for seed in 1 2 3 4; do
  "$BUILD/genlog" --seed "$seed" --size $((MB * 1024 * 1024 / 4)) >"$DATA/call$seed.log"
  FILES+=("$DATA/call$seed.log")
done
cat "${FILES[@]}" >/dev/null  # into the page cache
TOTAL=$(cat "${FILES[@]}" | wc -c)
export LANG=C.UTF-8 LC_ALL=C.UTF-8

python3 - "${ROUNDS:-5}" "$DATA" "$BUILD" "$TOTAL" "${FILES[@]}" <<'PY'
import json, os, shutil, subprocess, sys, time
rounds, data, build, total, files = int(sys.argv[1]), sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5:]
revuva, bench = os.path.join(build, "revuva"), os.path.join(build, "bench_search")
genv = dict(os.environ, LC_ALL="C")

def wall(cmd, out=os.devnull, env=None):
    # Opened before the clock starts: emptying the last run's output is no part of the time.
    with open(out, "wb") as f:
        t0 = time.perf_counter()
        subprocess.run(cmd, stdout=f, stderr=subprocess.DEVNULL, env=env, check=False)
        return time.perf_counter() - t0

print(f"logs:              {total / 1048576:.1f} MB in {len(files)} files")
# Words as a user types them (UTF-8); grep gets their Shift-JIS bytes, as they stand in the logs.
# grep's count is of lines, the search's of articles: both read and match all the text.
for word in ["ポインタ", "言語", "Pentium", "ｍａｒｉ"]:
    sjis = word.encode("cp932")
    g = min(wall(["grep", "-c", sjis] + files, os.path.join(data, "grep.out"), genv) for _ in range(rounds))
    out = subprocess.run([bench, word] + files + ["--benchmark_format=json", f"--benchmark_repetitions={rounds}",
                          "--benchmark_report_aggregates_only=false"], capture_output=True, check=True).stdout
    runs = [b for b in json.loads(out)["benchmarks"] if b.get("run_type") == "iteration"]
    s = min(b["real_time"] for b in runs) / 1000.0  # ms
    hits = int(runs[0].get("hits", 0))
    print(f"search {word:<8}     {s:.3f} s  grep -c {g:.3f} s  ratio {s / g:.2f}x  ({hits} articles; goal at most 3x)")

best_list = best_export = None
for i in range(rounds):
    l = wall([revuva, "--list"] + files)
    target = os.path.join(data, f"export{i}")
    e = wall([revuva, "--export", "mbox", target] + files)
    shutil.rmtree(target, ignore_errors=True)
    best_list = l if best_list is None else min(best_list, l)
    best_export = e if best_export is None else min(best_export, e)
print(f"revuva --list:     {best_list:.3f} s")
print(f"--export mbox:     {best_export:.3f} s  ratio {best_export / best_list:.2f}x --list  (goal at most 3x)")
PY

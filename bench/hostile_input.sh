#!/bin/bash
# Inputs made to hurt, measured: logs of 20,000 / 40,000 / 80,000 boards (the time should double
# with the boards, a ratio near 2 each step; near 4 would be quadratic), an article holding one
# line of 1 GB (peak memory against the line's length), and a resume file of 300 MB naming
# articles that are not there (peak memory against the file's size). Nothing is asserted.
#   bench/hostile_input.sh [BUILD_DIR]
# BUILD_DIR holds revuva (default: build-bench, configured and built when missing).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build-bench}
if [ ! -x "$BUILD/revuva" ]; then
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DREVUVA_TESTS=OFF >/dev/null
  cmake --build "$BUILD" -j4 --target revuva >/dev/null
fi
REVUVA=$(cd "$BUILD" && pwd)/revuva
DATA=$(mktemp -d /tmp/revuva-bench-hostile.XXXXXX)
trap 'rm -rf "$DATA"' EXIT
cd "$DATA"
export LANG=C.UTF-8 LC_ALL=C.UTF-8

python3 - <<'PY'
for n in (20000, 40000, 80000):
    with open("boards%d.log" % n, "wb") as f:
        for i in range(n):
            f.write(("%04d: xxxxxxxxxboard %d ･･･ 未読なし\r\n" % (i % 10000, i)).encode("cp932"))
hdr = ("Message  #%04d  of 9999  W\r\nTime: 96/05/01 21:03:11 Section 12 Big\r\n"
       "Subj: s\r\n----\r\n\r\n\r\n")
with open("line.log", "wb") as f:
    f.write((hdr % 1).encode())
    piece = b"y" * (1 << 20)
    for _ in range(1024):
        f.write(piece)
    f.write(b"\r\n" + (hdr % 2).encode() + b"end\r\n")
with open("small.log", "wb") as f:
    f.write((hdr % 1).encode() + b"text\r\n")
bnd = "●●●●●●●●●●ボード境界●●●●●●●●●●".encode("cp932")
with open("(__)\uff61zZ.\uff61zZ", "wb") as f:
    f.write("レジューム実行日時＝95/07/02,21:05:09\r\n\r\n\r\n".encode("cp932") + bnd + b"\r\n#12 Big\r\n")
    line = b"".join(b"%d,0001\r\n" % (1000000 + i) for i in range(100000))
    while f.tell() < 300 * 1000 * 1000:
        f.write(line)
PY

# The best of three wall-clock times, in seconds.
best() {
  python3 - "$@" <<'PY'
import subprocess, sys, time
times = []
for _ in range(3):
    t0 = time.perf_counter()
    subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    times.append(time.perf_counter() - t0)
print("%.3f" % min(times))
PY
}
t20=$(best "$REVUVA" --list boards20000.log)
t40=$(best "$REVUVA" --list boards40000.log)
t80=$(best "$REVUVA" --list boards80000.log)
echo "boards: 20,000 in $t20 s, 40,000 in $t40 s, 80,000 in $t80 s"
awk -v a="$t20" -v b="$t40" -v c="$t80" 'BEGIN { printf "boards: time ratio 40k/20k %.2f, 80k/40k %.2f\n", b / a, c / b }'

if [ -x /usr/bin/time ]; then
  peak=$(/usr/bin/time -f %M "$REVUVA" --list line.log 2>&1 >/dev/null | tail -1)
  echo "1 GB line: peak $((peak / 1024)) MB, $(awk -v p="$peak" 'BEGIN { printf "%.4f", p * 1024 / 1073741824 }') of the line's length"
  # The resume file is read at the start of a full-screen run: in a terminal of tmux, ended with
  # Q and Y once the board menu shows.
  size=$(stat -c %s "(__)｡zZ.｡zZ")
  sock="revuva-bench-$$"
  tmux -L "$sock" -f /dev/null new-session -d -x 80 -y 25 \
    "/usr/bin/time -f %M -o peak.txt $(printf '%q' "$REVUVA") small.log"
  for _ in $(seq 600); do
    tmux -L "$sock" capture-pane -p 2>/dev/null | grep -q "ボード選択メニュー" && break
    sleep 0.1
  done
  sleep 0.3
  tmux -L "$sock" send-keys q
  sleep 0.3
  tmux -L "$sock" send-keys y
  for _ in $(seq 100); do [ -s peak.txt ] && break; sleep 0.1; done
  tmux -L "$sock" kill-server 2>/dev/null || true
  peak=$(tail -1 peak.txt)
  echo "300 MB resume file: peak $((peak / 1024)) MB, $(awk -v p="$peak" -v s="$size" 'BEGIN { printf "%.4f", p * 1024 / s }') of its size"
else
  echo "/usr/bin/time not found: no peak memory"
fi

#!/usr/bin/env bash
# Memory limits: under `ulimit -v` the reader either does its work or ends with its out-of-memory
# report and a nonzero status, never with an abort; a line of hundreds of megabytes and a resume
# file of tens of megabytes are read within a limit far below their size.
. "$(dirname "$0")/lib.sh"
REVUVA=$(realpath "$1")
GENLOG=$(dirname "$REVUVA")/genlog
SRC=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d /tmp/revuva-hostile-limits.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
# The sanitizers reserve terabytes of address space: no address-space limit can be tried there.
if grep -qs "REVUVA_SANITIZE:BOOL=ON" "$(dirname "$REVUVA")/CMakeCache.txt"; then
  echo "sanitizer build: the memory limits are not tried"
  e2e_pass
  exit 0
fi

"$GENLOG" --seed 5 --size 30000000 >calls.log
"$REVUVA" --list calls.log >expected.txt || e2e_fail "no listing without a limit"

# 1. --list under limits from far too small to enough.
for kb in 15000 30000 60000 120000 400000; do
  (ulimit -v $kb; exec "$REVUVA" --list calls.log >out.txt 2>err.txt)
  rc=$?
  echo "ulimit -v $kb: status $rc"
  ((rc < 128)) || e2e_fail "ulimit -v $kb: status $rc: $(tail -3 err.txt)"
  # An article or board that could not be made is reported and the analysis goes on.
  if [ "$rc" = 0 ] && ! grep -q "不足です: Cannot allocate memory" err.txt; then
    cmp -s out.txt expected.txt || e2e_fail "ulimit -v $kb: a listing with status 0 differs"
  else
    grep -q "不足です: Cannot allocate memory" err.txt || e2e_fail "ulimit -v $kb: status $rc without the report: $(tail -3 err.txt)"
  fi
done

# 2. In a terminal, a limit too small to finish: the report, a nonzero status, the terminal back.
# Standard error is the terminal, so every report of a record not made is also kept to be shown
# again after the alternate screen: that is what the limit runs out on.
cp calls.log calls2.log
E2E_STDERR_TTY=1 e2e_start 80 25 bash -c "ulimit -v 15000; exec $(printf '%q' "$REVUVA") calls.log calls2.log"
e2e_wait_exit
[ "$E2E_RC" != 0 ] && [ "$E2E_RC" -lt 128 ] || e2e_fail "status $E2E_RC under ulimit -v 15000"
e2e_screen | grep -q "メモリー不足です: Cannot allocate memory" || e2e_fail "no report on the screen"
e2e_tty_intact
e2e_stop

# 3. An article holding a line of 256 MB, under a limit of 150 MB: analysed, its attention string
# found past the line's first megabyte.
python3 - <<'PY'
hdr = ("Message  #%04d  of 9999  W\r\nTime: 96/05/01 21:03:11 Section 12 Big\r\n"
       "Subj: s\r\n----\r\n\r\n\r\n")
with open("line.log", "wb") as f:
    f.write((hdr % 1).encode())
    piece = b"y" * (1 << 20)
    for i in range(256):
        f.write(piece if i != 200 else piece[:-4] + b"HOT!")
    f.write(b"\r\n" + (hdr % 2).encode() + b"end\r\n")
PY
(ulimit -v 150000; exec "$REVUVA" --list -asHOT! line.log >out.txt 2>err.txt) || e2e_fail "the long line under 150 MB: status $?: $(tail -3 err.txt)"
grep -q "^A	1	-1	0050	0	268435545	7	line.log	W	s$" out.txt || e2e_fail "article 1: $(grep '^A' out.txt)"
grep -q "^A	2	-1	0010	" out.txt || e2e_fail "article 2: $(grep '^A' out.txt)"

# 4. A resume file of 40 MB naming articles that are not there, under a limit of 100 MB: read to
# its end, its messages summarised.
cp "$SRC/tests/fixtures/output_session.log" session.log
python3 - <<'PY'
bnd = "●●●●●●●●●●ボード境界●●●●●●●●●●".encode("cp932")
with open("(__)\uff61zZ.\uff61zZ", "wb") as f:
    f.write("レジューム実行日時＝95/07/02,21:05:09\r\n\r\n\r\n".encode("cp932") + bnd + b"\r\n")
    f.write("#05 ソフトウェア\r\n".encode("cp932"))
    f.write(b"".join(b"%d,0001\r\n" % (100000 + i) for i in range(4000000)))
PY
ls -l "(__)｡zZ.｡zZ" | awk '{print "resume file: " $5 " bytes"}'
rm -f pane.out go
E2E_DIR=$(mktemp -d /tmp/revuva-e2e.XXXXXX)
E2E_STDERR_TTY=1 e2e_start 80 25 bash -c "ulimit -v 100000; while [ ! -e go ]; do sleep 0.05; done; exec $(printf '%q' "$REVUVA") session.log"
_tmux pipe-pane -t e2e -o "cat >>$(printf '%q' "$WORK/pane.out")"
touch go
e2e_wait "［ボード選択メニュー］" 60
[ ! -e "(__)｡zZ.｡zZ" ] || e2e_fail "the resume file was not read to its end"
grep -qF "アーティクルがありません : ほか 3999970 件" pane.out || e2e_fail "no summary: $(tail -c 300 pane.out)"
n=$(grep -c " : アーティクルがありません" pane.out)
[ "$n" = 30 ] || e2e_fail "$n messages before the summary"
e2e_quit_reading
e2e_pass

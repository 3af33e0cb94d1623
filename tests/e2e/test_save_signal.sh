#!/usr/bin/env bash
# S ended by SIGTERM halfway: every article the progress pane has gone past is in the save file,
# whole, as it was when each article went out on its own. The reads of the logs are slowed
# (strace delays each one) so that the pane shows numbers while articles still wait to be written.
. "$(dirname "$0")/lib.sh"
REVUVA=$(realpath "$1")
GENLOG="$(dirname "$REVUVA")/genlog"
[ -x "$GENLOG" ] || { echo "FAIL: $GENLOG is missing" >&2; exit 1; }
command -v strace >/dev/null || { echo "FAIL: strace is needed" >&2; exit 1; }

WORK=$(mktemp -d /tmp/revuva-save-signal.XXXXXX)
STRACE_PID=""
trap '[ -n "$STRACE_PID" ] && kill "$STRACE_PID" 2>/dev/null; rm -rf "$WORK"' EXIT
cd "$WORK"
"$GENLOG" --seed 11 --size 400000 >calls.log
"$REVUVA" --list calls.log >listing.txt

e2e_start 80 25 "$REVUVA" -sp"$WORK/save.txt" calls.log
e2e_wait "［ボード選択メニュー］"
e2e_keys Enter
sleep 0.5
e2e_keys Enter
e2e_wait "End of Article"
e2e_keys s
e2e_wait " 保 存 す る "
READER=$(pgrep -P "$(e2e_pid)" -f "$REVUVA" | head -1)
[ -n "$READER" ] || e2e_fail "the reader's process was not found"
strace -p "$READER" -e trace=read,pread64 -e inject=read,pread64:delay_exit=250000 -o /dev/null 2>"$WORK/strace.err" &
STRACE_PID=$!
for _ in $(seq 50); do
  grep -q "attached" "$WORK/strace.err" 2>/dev/null && break
  sleep 0.1
done
grep -q "attached" "$WORK/strace.err" || e2e_fail "strace could not attach: $(cat "$WORK/strace.err")"
e2e_keys Enter

# Wait until the pane has gone past a few articles, then end the reader there.
shown=""
for _ in $(seq 200); do
  shown=$(e2e_screen | python3 -c '
import re, sys
s = sys.stdin.read()
b = re.search("処理ボード名\\s*：(.*?)\\s*│", s)
n = re.search("アーティクル番号：(\\d+)", s)
if b and n: print(b.group(1) + "\t" + n.group(1))
')
  if [ -n "$shown" ] && [ "${shown##*$'\t'}" != "${FIRST:-${shown##*$'\t'}}" ]; then break; fi
  [ -n "$shown" ] && FIRST=${FIRST:-${shown##*$'\t'}}
  shown=""
  sleep 0.05
done
[ -n "$shown" ] || e2e_fail "the progress pane never went past its first article"
kill -TERM "$READER"
kill "$STRACE_PID" 2>/dev/null
wait "$STRACE_PID" 2>/dev/null
STRACE_PID=""
e2e_wait_exit
[ "$E2E_RC" = 143 ] || e2e_fail "exit status $E2E_RC after SIGTERM"
[ -f save.txt ] || e2e_fail "no save file"

# The articles just before the one shown (in the save's order: boards and their articles as
# listed) are in the file, and the file ends with a whole article.
python3 - listing.txt calls.log save.txt "$shown" <<'PY' || e2e_fail "articles the pane went past are not in the save file"
import sys
listing, log, save, shown = sys.argv[1:5]
board, number = shown.split("\t")
logbytes = open(log, "rb").read()
saved = open(save, "rb").read()

def dos(b):
    b = b.split(b"\x1a")[0]
    lines = b.split(b"\n")
    out = b""
    for i, l in enumerate(lines):
        l = l.replace(b"\r", b"")
        if i < len(lines) - 1 or l:
            out += l + b"\r\n"
    return out

order, current = [], None
for line in open(listing, encoding="utf-8"):
    f = line.rstrip("\n").split("\t")
    if f[0] == "B":
        current = f[1]
    elif f[0] == "A":
        order.append((current, f[1], int(f[4]), int(f[5])))
at = next(i for i, a in enumerate(order) if a[0].strip() == board and a[1] == number)
# The article read before S is not saved: look at the two before the shown one that are.
checked = skipped = 0
for b, n, off, length in reversed(order[:at]):
    text = dos(logbytes[off:off + length])
    if text in saved:
        checked += 1
    elif skipped == 0:
        skipped = 1
    else:
        print(f"missing: {b} {n} (shown {board} {number}); file {len(saved)} bytes", file=sys.stderr)
        sys.exit(1)
    if checked == 2:
        break
if not saved.endswith(b"\r\n"):
    print("the file ends inside an article", file=sys.stderr)
    sys.exit(1)
PY
e2e_stop
e2e_pass

#!/usr/bin/env bash
# The restore of a resume file on the terminal: the first lines, each board's name and the closing
# line are printed as lines, while the article numbers taken go by on a status line (the board and
# the latest number, drawn again now and then and taken off at the end) instead of every number
# being sent; the reader then opens at the board menu.
. "$(dirname "$0")/lib.sh"
REVUVA=$(realpath "$1")
GENLOG="$(dirname "$REVUVA")/genlog"
[ -x "$GENLOG" ] || { echo "FAIL: $GENLOG is missing" >&2; exit 1; }

WORK=$(mktemp -d /tmp/revuva-resume-progress.XXXXXX)
trap 'chmod -R u+w "$WORK" 2>/dev/null; rm -rf "$WORK"' EXIT
cd "$WORK"
RESUME=$(printf '(__)\uff61zZ.\uff61zZ')
"$GENLOG" --seed 5 --size 1000000 >calls.log
"$REVUVA" --list calls.log | awk -F '\t' '$1 == "B" && $3 > 0 { print $2 }' >boards.txt
[ "$(wc -l <boards.txt)" -ge 10 ] || e2e_fail "the generated log has too few boards: $(cat boards.txt)"

# X in the board menu writes every board's block.
e2e_start 80 25 "$REVUVA" calls.log
e2e_wait "［ボード選択メニュー］"
e2e_keys x
e2e_wait " 実      行 "
e2e_keys y
e2e_wait_exit
[ "$E2E_RC" = 0 ] || e2e_fail "exit status $E2E_RC after X"
e2e_stop
[ -f "$RESUME" ] || e2e_fail "no resume file"

# The next start, its output recorded from the first byte.
E2E_DIR=$(mktemp -d /tmp/revuva-e2e.XXXXXX)
E2E_STDERR_TTY=1 e2e_start 80 25 bash -c "while [ ! -e go ]; do sleep 0.05; done; exec $(printf '%q' "$REVUVA") calls.log"
_tmux pipe-pane -t e2e -o "cat >>$(printf '%q' "$WORK/pane.out")"
touch go
e2e_wait "［ボード選択メニュー］"
[ ! -e "$RESUME" ] || e2e_fail "the resume file was not read to its end"
e2e_quit_reading
e2e_stop

python3 - pane.out boards.txt <<'PY' || exit 1
import re, sys
out = open(sys.argv[1], "rb").read()
boards = open(sys.argv[2], "rb").read().splitlines()
bad = []
for want in ("レジューム情報の復旧を開始します", "レジューム情報の復旧を終了しました"):
    if want.encode() not in out:
        bad.append("not printed: " + want)
out = out[out.find("レジューム情報の復旧を開始します".encode()):]  # the analysis' status lines left out
for name in boards:
    if "ボード名 : ".encode() + name + b"\r\n" not in out:
        bad.append("no line for the board " + name.decode())
# The status line: back to the line's start, the board and a number (yellow with an attention
# string), the rest of the line cleared.
status = re.compile(rb"\r([^\r\n]+) : (?:\x1b\[33;1m)?(\d{4,})(?:\x1b\[0m)?\x1b\[K")
drawn = [(m.group(1), m.group(2)) for m in status.finditer(out)]
if not drawn:
    bad.append("no status line was drawn")
for name, number in drawn:
    if name not in boards:
        bad.append("a status line names no board: %r" % name)
# Every number listed would be thousands of "N " in a row.
if re.search(rb"(?:\d+ ){8}", out):
    bad.append("the numbers were listed one by one")
# Taken off before the closing line.
closing = out.find("レジューム情報の復旧を終了しました".encode())
if out.rfind(b"\r\x1b[K", 0, closing) < max((m.end() for m in status.finditer(out, 0, closing)), default=0):
    bad.append("the status line was not taken off before the closing line")
if bad:
    print("FAIL: " + "\n  ".join(bad), file=sys.stderr)
    sys.exit(1)
PY
e2e_pass

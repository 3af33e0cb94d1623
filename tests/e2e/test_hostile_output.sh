#!/usr/bin/env bash
# Bytes from logs, file names and the resume file never drive the terminal: a log whose board
# name, writer, title and text hold OSC (window title, clipboard), CSI, BEL and Shift-JIS that is
# no character, read under a file name holding ESC, BEL and C1, with a resume file naming them,
# through a whole run (start-up lines, resume lines, screens, closing lines, stderr on the
# terminal): the recorded terminal output holds no control byte but the reader's own sequences,
# line ends and tabs, and no C1 control; the bytes are shown as visible stand-ins.
. "$(dirname "$0")/lib.sh"
REVUVA=$(realpath "$1")
WORK=$(mktemp -d /tmp/revuva-hostile.XXXXXX)
trap 'chmod -R u+w "$WORK" 2>/dev/null; [ -n "${KEEP:-}" ] || rm -rf "$WORK"' EXIT
cd "$WORK"

# The log of the report, then an article of that board whose writer, subject and text carry
# sequences of their own.
BOARD=$'X\033]0;PWNED\007\033]52;c;SGVsbG8=\007'
{
  printf 'MAIN (B) : B\r\n0012:   1/   1 %s  \xa5\xa5\xa5 \x8c\x9f\x8d\xf5\x92\x86\r\n' "$BOARD"
  printf 'Message  #0001  of 9999  EVIL\033[2J\033c\r\n'
  printf 'Time: 96/05/01 21:03:11 Section 12 %s\r\n' "$BOARD"
  printf 'Subj: t\033]2;TITLE\007\x9b31m\x85\r\n----\r\n\r\n\r\n'
  printf 'body \033]52;c;SGVsbG8=\007 \033[?1049l\x07\x7f\r\n*CH01*\r\n'
} >osc.log
NAME=$'x\033]0;FILE\007\xc2\x9b1m\x9b\x85.log'
cp osc.log "$NAME"

# The resume file: the board to reopen and its block, and a board that is no longer there, each
# name with its sequences.
python3 - "$BOARD" <<'PY'
import sys
board = b"#12 " + sys.argv[1].encode("latin-1")
bnd = "●●●●●●●●●●ボード境界●●●●●●●●●●".encode("cp932")
lines = ["レジューム実行日時＝95/07/02,21:05:09".encode("cp932"), board, b"1", bnd, board, b"1,0004",
         bnd, b"#99 gone\x1b]0;RESUME\x07\x9b\x1b[31m", b"1,0001", bnd, board, b"7,0001"]
open("(__)\uff61zZ.\uff61zZ", "wb").write(b"\r\n".join(lines) + b"\r\n")
PY

# start_recorded ARGS...: the program starts only once the pane's output is recorded.
start_recorded() {
  rm -f go
  local cmd="while [ ! -e go ]; do sleep 0.05; done; exec"
  local a
  for a in "$REVUVA" "$@"; do cmd+=" $(printf '%q' "$a")"; done
  E2E_STDERR_TTY=1 e2e_start 80 25 bash -c "$cmd"
  _tmux pipe-pane -t e2e -o "cat >>$(printf '%q' "$WORK/pane.out")"
  touch go
}

# 1. The whole run: analysis with -v, the resume reopening the board and the article, the tree
# and the board menu, the end.
start_recorded -v "$NAME" osc.log
e2e_wait " レジュームしました "
e2e_wait "body ␛]52;c;SGVsbG8=␇ ␛[?1049l␇␡"  # the bell shows as its picture, as ESC does
e2e_keys Space
e2e_wait_gone " レジュームしました "
e2e_keys Escape
e2e_wait "EVIL␛[2J␛c"
e2e_keys Escape
e2e_wait "全アーティクルを読み終りました"
e2e_keys Space
e2e_wait_gone "全アーティクルを読み終りました"
e2e_wait "#12 X␛]0;PWNED␇␛]52;c;SGVsbG8=␇"
e2e_quit_reading
e2e_wait "ログ・リーダー終了"
e2e_stop

# 2. A log that cannot be read, named with the same bytes: the report on stderr.
E2E_DIR=$(mktemp -d /tmp/revuva-e2e.XXXXXX)
start_recorded "missing$NAME"
e2e_wait_exit
[ "$E2E_RC" != 0 ] || e2e_fail "a missing log ended with status 0"
e2e_wait "No such file or directory"
e2e_stop

python3 - pane.out <<'PY' || exit 1
import re, sys
data = open(sys.argv[1], "rb").read()
# The reader's own sequences: CSI with the finals it sends (cursor, colours, modes, scroll
# region, cursor shape, keyboard protocols), nothing else.
own = re.compile(rb"\x1b\[(?:[0-9;]*[HfmJKrABCDG@LMPX]|\?[0-9;]*[hl]|[0-9]* q|[<>=][0-9;]*[mu])")
bad = []
i = 0
text = bytearray()
while i < len(data):
    b = data[i]
    if b == 0x1b:
        m = own.match(data, i)
        if not m:
            bad.append("ESC at %d: %r" % (i, data[i:i + 12]))
            i += 1
            continue
        i = m.end()
        continue
    if b < 0x20 and b not in (0x0a, 0x0d, 0x09) or b == 0x7f:
        bad.append("control byte %#x at %d: %r" % (b, i, data[max(0, i - 20):i + 10]))
    text.append(b)
    i += 1
try:
    shown = text.decode("utf-8")
except UnicodeDecodeError as e:
    bad.append("not UTF-8: %s" % e)
    shown = text.decode("utf-8", "replace")
for k, ch in enumerate(shown):
    if 0x80 <= ord(ch) < 0xa0:
        bad.append("C1 control U+%04X: %r" % (ord(ch), shown[max(0, k - 20):k + 5]))
# The sequences of the log, the resume file and the file name arrived, as stand-ins.
for want in ("x␛]0;FILE␇?1m??.log : 解析中...", "#99 gone␛]0;RESUME␇?␛[31m : ボード名がありません",
             "ボード名 : #12 X␛]0;PWNED␇", "missingx␛]0;FILE␇?1m??.log: No such file or directory"):
    if want not in shown:
        bad.append("not shown: " + want)
if bad:
    print("\n".join(bad[:20]))
    sys.exit(1)
PY
[ $? = 0 ] || e2e_fail "the terminal received control bytes from outside"
e2e_pass

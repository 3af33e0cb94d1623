#!/usr/bin/env bash
# S and P in the viewer of the real binary: S appends every unread or marked article to the save
# file (twice when done twice) and leaves the shown article's flags alone; P twice puts the
# article twice on the print list in the response directory, the status line says it was
# printed, and leaving the reading offers the print run on that list.
. "$(dirname "$0")/lib.sh"
REVUVA=$1
SRC=$(cd "$(dirname "$0")/../.." && pwd)

WORK=$(mktemp -d /tmp/revuva-output.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
# Board #05: 122, answered by 123, answered by 124; board #07: 1, answered by 2.
cp "$SRC/tests/fixtures/output_session.log" "$WORK/session.log"
cd "$WORK"
mkdir res

# article_text N BOARD: the article's bytes as the log holds them (CR LF, Shift-JIS): from its
# header line up to the next header or the end of the section.
article_text() {
  python3 - "$1" "$2" <<'PY'
import sys
n, board = int(sys.argv[1]), int(sys.argv[2])
lines = open("session.log", "rb").read().split(b"\r\n")
for i, l in enumerate(lines):
    if l.startswith(b"Message  #") and int(l[10:14]) == n and b"Section %d " % board in lines[i + 1]:
        j = i + 1
        while not (lines[j].startswith(b"Message  #") or lines[j].startswith(b"*CH")):
            j += 1
        sys.stdout.buffer.write(b"".join(x + b"\r\n" for x in lines[i:j]))
PY
}

E2E_ENV="RES_PATH=./res" e2e_start 80 25 "$REVUVA" session.log
e2e_wait "(0003) #05 ソフトウェア"
e2e_keys Enter
e2e_wait "［#05 ソフトウェア］"
e2e_keys Enter
e2e_on_article 122
e2e_keys 9
e2e_on_article 123

# S twice: 123 (shown, so saved though read), 124, and both of #07; not 122 (read).
for round in 1 2; do
  e2e_keys s
  e2e_wait " 保 存 処 理 "
  e2e_wait " 保 存 す る "
  e2e_keys y
  e2e_wait_gone " 保 存 処 理 "
  # A pane says how many articles went where.
  e2e_wait "4 件保存しました -> ./revuva.sav"
  e2e_keys Space
  e2e_wait_gone "件保存しました"
  e2e_on_article 123
  # Marked for the save only: shown again read and not marked.
  e2e_wait " 読了 "
  [[ "$(e2e_row 1)" == " 読了 "* ]] || e2e_fail "the shown article's flags changed: $(e2e_row 1)"
done
{ article_text 123 5; article_text 124 5; article_text 1 7; article_text 2 7; } >expected.once
cat expected.once expected.once >expected.sav
cmp -s revuva.sav expected.sav || e2e_fail "revuva.sav: $(od -c revuva.sav | head -5)"

# Cancelling P writes nothing.
e2e_keys p
e2e_wait " 印 刷 処 理 "
e2e_keys n
e2e_wait_gone " 印 刷 処 理 "
[ ! -e res/revuva.lst ] || e2e_fail "a cancelled P wrote the list"
[[ "$(e2e_row 1)" == *" 未印刷 "* ]] || e2e_fail "status line after a cancelled P: $(e2e_row 1)"

# P twice.
for round in 1 2; do
  e2e_keys p
  e2e_wait " 印 刷 す る "
  e2e_keys y
  e2e_wait_gone " 印 刷 処 理 "
  e2e_wait "印刷リストに追加しました -> ./res/revuva.lst"
  e2e_keys Space
  e2e_wait_gone "印刷リストに追加しました"
  e2e_on_article 123
  e2e_wait " 印刷済 "
done
article_text 123 5 >expected.one
cat expected.one expected.one >expected.lst
cmp -s res/revuva.lst expected.lst || e2e_fail "res/revuva.lst: $(od -c res/revuva.lst | head -5)"
[ ! -e revuva.lst ] || e2e_fail "the list went to the current directory"

# Leaving the reading: the print run is offered on the list; deleting it ends the print run.
e2e_keys Escape
e2e_wait "［#05 ソフトウェア］"
e2e_keys Escape
e2e_wait "［ボード選択メニュー］"
e2e_keys q
e2e_wait " 印刷選択処理メニュー "
e2e_wait " 終了（印刷ファイルを削除する） "
# Every key wait drops keys typed ahead: one key at a time.
for key in Down Down Down Enter; do
  e2e_keys "$key"
  sleep 0.15
done
e2e_wait "印刷ファイルを削除しました -> ./res/revuva.lst"
e2e_keys Space
e2e_wait " 終了しますか？ "
[ ! -e res/revuva.lst ] || e2e_fail "the print run did not delete the list"
e2e_keys y
e2e_wait_exit
[ "$E2E_RC" = 0 ] || e2e_fail "exit status $E2E_RC"
e2e_tty_intact
e2e_pass

#!/usr/bin/env bash
# A bare CR, backspaces, a bell and the bytes of the reader's frames in an article (writer, title,
# text) and in a board name: the viewer, the tree, the jump list, the board menu, the search's
# results and its progress pane show them as pictures in their place; none of them moves the
# cursor over the rest of its row (a CR used to write the row's tail over its start), and no log
# draws a frame.
. "$(dirname "$0")/lib.sh"
REVUVA=$(realpath "$1")

WORK=$(mktemp -d /tmp/revuva-viewer-ctl.XXXXXX)
THROTTLE=""
trap '[ -n "$THROTTLE" ] && kill "$THROTTLE" 2>/dev/null; rm -rf "$WORK"' EXIT
cd "$WORK"

e2e_write_sjis ctl.log <<'LOG'
ZNB ホストへようこそ
0012: xxxxxxxxxテスト@BS@@BS@XY  ･･･ スキップ
Message  #   1          From: たろう@CR@XY
Time: 95/01/01 12:00:00 Section 12 テスト@BS@@BS@XY
Subj: 話題@BEL@で@FRAME@す

----------------------------------------

前半@CR@後半の行
戻る@BS@@BS@XY行
枠@FRAME@の行
*CH01*
NO CARRIER
LOG
python3 - ctl.log <<'PY'
import sys
p = sys.argv[1]
data = open(p, "rb").read()
data = data.replace(b"@CR@", b"\r").replace(b"@BS@", b"\b").replace(b"@BEL@", b"\a")
data = data.replace(b"@FRAME@", b"\x01\x06\x02\x05\x03\x04")
open(p, "wb").write(data)
PY

# The board menu says every article has been read: a key closes the pane.
dismiss_all_read() {
  e2e_wait "全アーティクルを読み終りました"
  e2e_keys Space
  e2e_wait_gone "全アーティクルを読み終りました"
}

e2e_start 80 25 "$REVUVA" ctl.log
e2e_wait "(0001) #12 テスト␈␈XY"
e2e_keys Enter
e2e_wait "［#12 テスト␈␈XY］"
e2e_screen | grep -qF "】話題␇で␁␆␂␅␃␄す" || e2e_fail "the tree line: $(e2e_row 2)"
e2e_keys Enter
e2e_on_article 1
e2e_wait "前半␍後半の行"
screen=$(e2e_screen)
for row in "Message  #   1          From: たろう␍XY" \
  "Time: 95/01/01 12:00:00 Section 12 テスト␈␈XY" "Subj: 話題␇で␁␆␂␅␃␄す" "前半␍後半の行" "戻る␈␈XY行" "枠␁␆␂␅␃␄の行"; do
  grep -qxF -- "$row" <<<"$screen" || e2e_fail "no row \"$row\""
done
# The jump list is the board's tree in a frame.
e2e_keys j
e2e_wait "ジャンプ先アーティクル選択メニュー"
e2e_screen | grep -qF "】話題␇で␁␆␂␅␃␄す" || e2e_fail "the jump list: $(e2e_screen)"
e2e_keys Escape
e2e_wait_gone "ジャンプ先アーティクル選択メニュー"
e2e_keys Escape
e2e_wait "［#12 テスト␈␈XY］"
e2e_keys Escape
dismiss_all_read
# The search's result row: board, writer, title and the line found.
e2e_keys /
e2e_wait "検索語："
e2e_literal "後半"
e2e_keys Enter
e2e_wait "［検索結果］ 1件"
e2e_row 2 | grep -qF "#12 テスト␈␈XY 0001 【たろうXY        】話題␇で␁␆␂␅␃␄す      前半␍後半の行" ||
  e2e_fail "the result row: $(e2e_row 2)"
e2e_keys Escape
dismiss_all_read
e2e_quit_reading
e2e_stop
E2E_DIR=$(mktemp -d /tmp/revuva-e2e.XXXXXX)

# The progress pane names the board searched: a board of many articles, searched by a reader
# that gets a tenth of the time, so that the pane stays long enough to be seen.
python3 - many.log <<'PY'
import sys
out = ["ZNB ホストへようこそ", "0012: xxxxxxxxxテスト@BS@@BS@XY  ･･･ スキップ"]
body = [f"本文の {i} 行目です。" + "あいうえお" * 6 for i in range(1, 61)]
for n in range(1, 10000):
    out += [f"Message  #{n:4d}          From: たろう",
            f"Time: 95/01/01 12:00:00 Section 12 テスト@BS@@BS@XY", f"Subj: 話題{n}", "", "-" * 40, ""]
    out += body + [""]
data = ("\r\n".join(out) + "\r\n").encode("cp932").replace(b"@BS@", b"\b")
open(sys.argv[1], "wb").write(data)
PY
e2e_start 80 25 taskset -c 0 "$REVUVA" many.log
e2e_wait "ボード選択メニュー" 60
PID=$(pgrep -P "$(e2e_pid)" | head -1)
[ -n "$PID" ] || e2e_fail "no reader process"
e2e_keys /
e2e_wait "検索語："
e2e_literal "見つからない語"
(while kill -STOP "$PID" 2>/dev/null; do sleep 0.09; kill -CONT "$PID"; sleep 0.01; done) &
THROTTLE=$!
e2e_keys Enter
e2e_wait "検索中"
e2e_screen | grep -qF "ボード：#12 テスト␈␈XY" || e2e_fail "the progress pane: $(e2e_screen | grep -F "ボード：")"
kill "$THROTTLE"
wait "$THROTTLE" 2>/dev/null
THROTTLE=""
kill -CONT "$PID"
e2e_wait "一致するアーティクルはありません" 60
e2e_keys Enter
e2e_wait_gone "一致するアーティクルはありません"
e2e_quit_reading
e2e_pass

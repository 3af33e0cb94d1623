#!/usr/bin/env bash
# A bare CR, backspaces, a bell and the bytes of the reader's frames in an article (writer, title,
# text) and in a board name: the viewer, the tree and the board menu show them as pictures in
# their place; none of them moves the cursor over the rest of its row (a CR used to write the
# row's tail over its start), and no log draws a frame.
. "$(dirname "$0")/lib.sh"
REVUVA=$(realpath "$1")

WORK=$(mktemp -d /tmp/revuva-viewer-ctl.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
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
e2e_keys Escape
e2e_wait "［#12 テスト␈␈XY］"
e2e_keys Escape
e2e_wait "全アーティクルを読み終りました"
e2e_keys Space
e2e_wait_gone "全アーティクルを読み終りました"
e2e_quit_reading
e2e_pass

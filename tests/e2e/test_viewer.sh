#!/usr/bin/env bash
# The article viewer in a real terminal: the status line, attention lines in yellow, the
# end-of-article line, scrolling that stops at both ends, moves along the threads and by number
# with their questions and panes, the mark and the board's colour, the board popup, the jump
# list, and the tree coloured by what was read.
. "$(dirname "$0")/lib.sh"
REVUVA=$1
SRC=$(cd "$(dirname "$0")/../.." && pwd)

WORK=$(mktemp -d /tmp/revuva-viewer.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
# Board 12: article 1 (46 lines, one with the attention word) answered by 3, answered by 4;
# article 2 answered by 5. Thread order 1, 3, 4, 2, 5.
cp "$SRC/tests/fixtures/viewer_board.log" "$WORK/board.log"

cd "$WORK"
E2E_ENV="ATTENTION_STRING=重要" e2e_start 80 25 "$REVUVA" board.log
e2e_wait "(0005) #12 テスト会議室"
e2e_keys Enter
e2e_wait "話題Ａ"
e2e_keys Enter
e2e_on_article 1

# The status line: unread, not printed, no predecessor (blue), an unread successor (white),
# the ruler in cyan with its marker in red near the start of the log.
status=$(e2e_row 1)
[[ "$status" == " 未読  未印刷 △ ▽ |"* ]] || e2e_fail "status line: $status"
[[ "$status" == *"9････|"* ]] || e2e_fail "ruler: $status"
e2e_wait_colour " 未読 " 0 11   # unread with the attention word: yellow
e2e_wait_colour " 未印刷 " 0 15
e2e_wait_colour "△" 0 4
e2e_wait_colour "▽" 0 15
e2e_wait_colour "|" 0 6
e2e_wait_colour "*" 0 9
e2e_wait_colour "Message  #" 15 0

# Scrolling: PgUp goes forward a page and shows the attention line in yellow.
e2e_keys PageUp
e2e_wait "重要なお知らせ：明日は休みです。"
e2e_wait_colour "重要なお知らせ" 11 0
e2e_wait_colour "一番目の記事の本文" 15 0
# Forward stops with the end-of-article line on the bottom row.
e2e_keys_apart PageUp PageUp Down Down
e2e_wait "  End of Article  "
for i in $(seq 1 40); do [[ "$(e2e_row 25)" == *"  End of Article  "* ]] && break; sleep 0.05; done
[[ "$(e2e_row 25)" == "-------------------------------  End of Article  -------------------------------" ]] \
  || e2e_fail "end line: $(e2e_row 25)"
e2e_wait_colour "  End of Article  " 0 6
bottom_before=$(e2e_row 24)
e2e_keys_apart Down 2 PageUp
sleep 0.3
[ "$(e2e_row 24)" = "$bottom_before" ] || e2e_fail "scrolled past the end"
# Back stops with the header on row 2.
e2e_keys_apart PageDown PageDown PageDown Up 8
e2e_on_article 1
e2e_keys Up
sleep 0.2
e2e_on_article 1
[[ "$(e2e_row 1)" == " 未読 "* ]] || e2e_fail "status line changed while scrolling"

# Along the thread: 6, Right need no question inside the thread.
e2e_keys 6
e2e_on_article 3
e2e_wait_colour "△" 0 6   # article 1 now read: cyan
e2e_keys Right
e2e_on_article 4
# Leaving the thread asks; no stays, yes goes to the next thread's root.
e2e_keys Enter
e2e_wait " 次の話題に進みますか？ "
e2e_keys n
e2e_wait_gone " 次の話題に進みますか？ "
e2e_on_article 4
e2e_keys 5
e2e_wait " 次の話題に進みますか？ "
e2e_keys y
e2e_on_article 2
e2e_keys 6
e2e_on_article 5
# Past the board's last thread: the end-of-board question; cancel shows the article again.
e2e_keys 6
e2e_wait " 次の話題に進みますか？ "
e2e_keys y
e2e_wait " 未読アーティクルはありません "
e2e_wait " このボードを終了する "
e2e_keys n
e2e_wait_gone " 未読アーティクルはありません "
e2e_on_article 5
# Back along the thread: BS inside, Left at the root asks, 4 goes on.
e2e_keys BSpace
e2e_on_article 2
e2e_keys Left
e2e_wait " 前の話題に移りますか？ "
e2e_keys y
e2e_on_article 4
e2e_keys 4
e2e_on_article 3
e2e_keys 4
e2e_on_article 1

# By number: 9 and 7, and the panes at both ends.
e2e_keys 9
e2e_on_article 2
e2e_keys 7
e2e_on_article 1
e2e_keys 7
e2e_wait "先頭のアーティクルです"
e2e_keys Space
e2e_wait_gone "先頭のアーティクルです"
e2e_on_article 1

# J: the jump list, the third line of the tree is article 4.
e2e_keys j
e2e_wait " ジャンプ先アーティクル選択メニュー "
e2e_keys_apart Down Down Enter
e2e_wait_gone " ジャンプ先アーティクル選択メニュー "
e2e_on_article 4
e2e_keys 9
e2e_on_article 5
e2e_keys 9
e2e_wait "最後のアーティクルです"
e2e_keys Space
e2e_wait_gone "最後のアーティクルです"
e2e_on_article 5

# M marks: the status line says so in green, and the board turns green in the popup.
e2e_keys m
e2e_wait " Mark "
e2e_wait_colour " Mark " 0 2
e2e_keys b
e2e_wait " ボード選択メニュー "
e2e_wait_colour "(0005) #12 テスト会議室" 2
e2e_keys Escape
e2e_wait_gone " ボード選択メニュー "
e2e_on_article 5
[[ "$(e2e_row 1)" == " Mark "* ]] || e2e_fail "mark lost after the popup"

# Esc: the tree, with the articles read in light cyan and the marked one in green.
e2e_keys Escape
e2e_wait "［#12 テスト会議室］"
# Every article read, one marked: the tree opens on the marked one.
e2e_wait "0005【しろう"
[[ "$(e2e_row 2)" == *"0005【しろう"* ]] || e2e_fail "the tree is not on the marked article"
e2e_keys_apart Up Up Up Up Down
e2e_wait "話題Ａ"
e2e_wait_colour "話題Ａ" 14 0
e2e_wait_colour "0005【しろう" 2 0
e2e_keys Escape
e2e_wait "全アーティクルを読み終りました"
e2e_keys Space
e2e_wait_gone "全アーティクルを読み終りました"
e2e_wait_colour "(0005) #12 テスト会議室" 2
e2e_quit_reading
e2e_stop

# Ending the board from its end, and from the start with 4: both go back to the board menu.
E2E_DIR=$(mktemp -d /tmp/revuva-e2e.XXXXXX)
e2e_start 80 25 "$REVUVA" board.log
e2e_wait "(0005) #12 テスト会議室"
e2e_keys Enter
e2e_wait "話題Ａ"
e2e_keys Enter
e2e_on_article 1
e2e_keys 4
e2e_wait " 前の話題に移りますか？ "
e2e_keys y
e2e_wait "［ボード選択メニュー］"
e2e_wait "(0005) #12 テスト会議室"
e2e_keys Enter
e2e_wait "話題Ｂ"
e2e_keys Enter
e2e_wait "Message  #"
# Whichever article the tree offered, 9 to the last one, then 6 through to the end question.
e2e_keys_apart 9 9 9
e2e_wait "最後のアーティクルです"
e2e_keys_apart Space
e2e_on_article 5
e2e_keys 6
e2e_wait " 次の話題に進みますか？ "
e2e_keys y
e2e_wait " 未読アーティクルはありません "
e2e_keys y
e2e_wait "［ボード選択メニュー］"
e2e_quit_reading
e2e_pass

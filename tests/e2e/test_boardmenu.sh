#!/usr/bin/env bash
# The board menu in a real terminal: the order of the boards, counts, state colours, the cursor on
# the first board with unread articles, C on every board, and the end of reading with Q.
. "$(dirname "$0")/lib.sh"
REVUVA=$1
SRC=$(cd "$(dirname "$0")/../.." && pwd)

WORK=$(mktemp -d /tmp/revuva-boardmenu.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cp "$SRC/tests/fixtures/boardmenu_session.log" "$WORK/session.log"

# Read and marked flags come from a resume file with no position in it: the mail all read, one
# article of the technical board marked.
write_resume() {
  e2e_write_resume "$WORK" <<'EOF'
レジューム実行日時＝126/12/20,05:40:00


●●●●●●●●●●ボード境界●●●●●●●●●●
《 電子メール 》
42,0001
77,0001
●●●●●●●●●●ボード境界●●●●●●●●●●
#04 技術ボード
1,0005
2,0001
EOF
}

cd "$WORK"
write_resume
E2E_ENV="ATTENTION_STRING=メンテナンス" e2e_start 80 25 "$REVUVA" session.log
e2e_wait "［ボード選択メニュー］ 白:未読  黄:注目  緑:ﾏｰｸ  水:読了  紺:無題"

# The cursor is on the first board with unread articles, which heads the list on the screen.
e2e_wait "(0012) #01 雑談ボード"
[[ "$(e2e_row 2)" == *"(0012) #01 雑談ボード"* ]] || e2e_fail "first unread board not on the first list row"
e2e_expect_colour "(0012) #01 雑談ボード" 15 7

# Up twice brings the mail board and the free board back into view: mail first, free second.
e2e_keys Up
e2e_wait "(----) 《 気軽な伝言板 》"
e2e_keys Up
e2e_wait "(0002) 《 電子メール 》"
[[ "$(e2e_row 2)" == *"(0002) 《 電子メール 》"* ]] || e2e_fail "mail board is not first"
[[ "$(e2e_row 3)" == *"(----) 《 気軽な伝言板 》"* ]] || e2e_fail "free board is not second"
[[ "$(e2e_row 4)" == *"(0012) #01 雑談ボード"* ]] || e2e_fail "board 1 is not third"
[[ "$(e2e_row 5)" == *"(0001) #02 お知らせ"* ]] || e2e_fail "board 2 is not fourth"
[[ "$(e2e_row 6)" == *"(----) #03 空きボード"* ]] || e2e_fail "an empty listed board is missing"
[[ "$(e2e_row 7)" == *"(0002) #04 技術ボード"* ]] || e2e_fail "board 4 is missing"
# Colours (palette indexes): light cyan 14 all read (here under the bar), dark blue 4 no
# articles, white 15 unread, yellow 11 attention, green 2 marked.
e2e_expect_colour "(0002) 《 電子メール 》" 14 7
e2e_expect_colour "(----) 《 気軽な伝言板 》" 4 0
e2e_expect_colour "(0012) #01 雑談ボード" 15 0
e2e_expect_colour "(0001) #02 お知らせ" 11 0
e2e_expect_colour "(----) #03 空きボード" 4 0
e2e_expect_colour "(0002) #04 技術ボード" 2 0

# ? shows the board menu's help; any key closes it.
e2e_keys '?'
e2e_wait "：ボードの決定"
e2e_wait "：読了フラグのクリアー"
e2e_wait "：終了（レジューム）"
e2e_keys Space
e2e_wait_gone "：ボードの決定"

# C clears the read and mark flags of every board; the cursor goes to the first unread board,
# now the mail board.
e2e_keys c
e2e_wait_colour "(0002) #04 技術ボード" 15 0
e2e_expect_colour "(0002) 《 電子メール 》" 15 7
e2e_expect_colour "(0002) #04 技術ボード" 15 0
e2e_expect_colour "(0001) #02 お知らせ" 11 0
e2e_expect_colour "(----) 《 気軽な伝言板 》" 4 0

# Q asks; N stays in the menu.
e2e_keys q
e2e_wait " 終了しますか？ "
e2e_keys n
e2e_wait_gone " 終了しますか？ "
e2e_wait "(0002) 《 電子メール 》"
# Esc asks too; Y ends with the closing line and the terminal as it was.
e2e_keys Escape
e2e_wait " 終了しますか？ "
e2e_keys y
e2e_wait_exit
e2e_wait "ＺＮＢ ログ・リーダー終了"
[ "$E2E_RC" = 0 ] || e2e_fail "exit status $E2E_RC"
e2e_tty_intact
e2e_stop

# Everything read: the pane says so each time the menu refreshes, and the cursor starts on the
# first board.
E2E_DIR=$(mktemp -d /tmp/revuva-e2e.XXXXXX)
{
  printf '%s\n' "レジューム実行日時＝126/12/20,05:40:00" "" ""
  printf '%s\n' "●●●●●●●●●●ボード境界●●●●●●●●●●" "《 電子メール 》" 42,0001 77,0001
  printf '%s\n' "●●●●●●●●●●ボード境界●●●●●●●●●●" "#01 雑談ボード"
  printf '%d,0001\n' $(seq 1 12)
  printf '%s\n' "●●●●●●●●●●ボード境界●●●●●●●●●●" "#02 お知らせ" 1,0001
  printf '%s\n' "●●●●●●●●●●ボード境界●●●●●●●●●●" "#04 技術ボード" 1,0001 2,0001
} | e2e_write_resume "$WORK"
e2e_start 80 25 "$REVUVA" session.log
e2e_wait "全アーティクルを読み終りました"
e2e_keys Space
e2e_wait_gone "全アーティクルを読み終りました"
[[ "$(e2e_row 2)" == *"(0002) 《 電子メール 》"* ]] || e2e_fail "cursor not on the first board"
e2e_expect_colour "(0002) 《 電子メール 》" 14 7
# Q then N is an action that keeps the menu: the pane comes back.
e2e_keys q
e2e_wait " 終了しますか？ "
e2e_keys n
e2e_wait "全アーティクルを読み終りました"
e2e_keys Space
e2e_wait_gone "全アーティクルを読み終りました"
e2e_quit_reading
e2e_stop

# The sample logs: the mail board and the free board first, then the numbered boards in the
# order the logs show them; boards listed with nothing to read in dark blue.
E2E_DIR=$(mktemp -d /tmp/revuva-e2e.XXXXXX)
e2e_start 80 25 "$REVUVA" "$SRC"/samples/*.log
e2e_wait "［ボード選択メニュー］"
e2e_wait "(0005) 《 電子メール 》"
order=$(e2e_screen | sed -n '2,9p' | sed 's/^ *//; s/ *$//')
expected="(0005) 《 電子メール 》
(0002) 《 気軽な伝言板 》
(0001) #01 お知らせ
(----) #02 雑談
(0005) #05 ＰＣ情報交換
(0005) #12 プログラミング
(0002) #14 パソコン通信
(----) #31 ＺＮＢ運営委員会"
[ "$order" = "$expected" ] || e2e_fail "board list of the samples: $order"
e2e_expect_colour "(0005) 《 電子メール 》" 15 7
e2e_expect_colour "(----) #02 雑談" 4 0
e2e_expect_colour "(0005) #12 プログラミング" 15 0
e2e_quit_reading
e2e_stop

# X writes the resume file from the board menu (no board, no article in it) and ends.
E2E_DIR=$(mktemp -d /tmp/revuva-e2e.XXXXXX)
e2e_start 80 25 "$REVUVA" session.log
e2e_wait "(0002) 《 電子メール 》"
e2e_keys x
e2e_wait " レジューム処理 "
e2e_keys y
e2e_wait_exit
e2e_wait "ＺＮＢ ログ・リーダー終了"
[ "$E2E_RC" = 0 ] || e2e_fail "exit status $E2E_RC"
e2e_tty_intact
resume="$WORK/(__)｡zZ.｡zZ"
[ -f "$resume" ] || e2e_fail "no resume file"
python3 - "$resume" <<'PY' || e2e_fail "resume file lines 2 and 3 not empty"
import sys
lines = open(sys.argv[1], "rb").read().split(b"\r\n")
sys.exit(0 if lines[1] == b"" and lines[2] == b"" else 1)
PY
chmod u+w "$resume"
rm -f "$resume"
e2e_pass

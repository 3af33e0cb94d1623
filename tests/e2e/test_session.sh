#!/usr/bin/env bash
# A whole reading session in a real terminal: open a board, read along its threads, mark one
# article, print one, leave the viewer and the tree, then end reading through the print run
# (print with a stand-in command, delete the list) and " 終了しますか？ ".
. "$(dirname "$0")/lib.sh"
REVUVA=$1
SRC=$(cd "$(dirname "$0")/../.." && pwd)

WORK=$(mktemp -d /tmp/revuva-session.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cp "$SRC/tests/fixtures/boardmenu_session.log" "$WORK/session.log"
# A response directory whose name needs quoting in a command line.
RES="$WORK/res dir;x/"
mkdir -p "$RES"
# Stand-in print command: records each argument and what the named file held.
cat >"$WORK/print-standin" <<SH
#!/bin/sh
for a; do printf 'arg:%s\n' "\$a"; done >>"$WORK/print.args"
cat "\$1" >>"$WORK/print.content"
SH
chmod +x "$WORK/print-standin"

cd "$WORK"
E2E_ENV="RES_PATH=$(printf '%q' "$RES")" e2e_start 80 25 "$REVUVA" "-lp$WORK/print-standin" session.log
e2e_wait "［ボード選択メニュー］"
# The mail is unread, so the cursor starts on the mail board; board 1 is two lines down. Each
# key wait drops the type-ahead, so keys go one at a time, each after the screen followed.
e2e_wait "(0002) 《 電子メール 》"
e2e_wait_colour "(0002) 《 電子メール 》" 15 7
e2e_keys Down
e2e_wait_colour "(----) 《 気軽な伝言板 》" 4 7
e2e_keys Down
e2e_wait_colour "(0012) #01 雑談ボード" 15 7
e2e_keys Enter

# The tree: roots with titles, answers drawn under them.
e2e_wait "［#01 雑談ボード］"
e2e_wait "0001【taro            】最初の話題"
screen=$(e2e_screen)
grep -qF "┣━0002【hanako          】" <<<"$screen" || e2e_fail "first answer not drawn"
grep -qF "┃ ┗━0004【saburo          】" <<<"$screen" || e2e_fail "answer to the answer not drawn"
grep -qF "┗━0003【jiro            】" <<<"$screen" || e2e_fail "last answer not drawn"
[[ "$(e2e_row 2)" == *"0001【taro"* ]] || e2e_fail "the first unread article is not on the first row"

# B opens the board-move popup in a frame over the tree; Esc closes it without a question.
e2e_keys b
e2e_wait " ボード選択メニュー "
popup=$(e2e_screen)
grep -qF "┌" <<<"$popup" || e2e_fail "board popup not framed"
grep -qF "［#01 雑談ボード］" <<<"$popup" || e2e_fail "the tree's title is gone under the popup"
# The popup's help has no line for choosing a board.
e2e_keys '?'
e2e_wait "：読了フラグのクリアー"
[[ "$(e2e_screen)" != *"：ボードの決定"* ]] || e2e_fail "popup help offers to choose a board"
e2e_keys Space
e2e_wait_gone "：読了フラグのクリアー"
e2e_keys Escape
e2e_wait_gone " ボード選択メニュー "
e2e_wait "┗━0003【jiro"
[[ "$(e2e_screen)" != *" 終了しますか？ "* ]] || e2e_fail "Esc in the popup asked to end"

# Article 1, then along the thread: 2, 4 (marked here), 3.
e2e_keys Enter
e2e_wait "一番目の本文です。"
e2e_wait "End of Article"
[[ "$(e2e_row 1)" == *" 未読 "* ]] || e2e_fail "status line does not say unread"
e2e_keys 6
e2e_wait "二番目：一への返事。"
e2e_keys 6
e2e_wait "四番目：二への返事。"
e2e_keys m
e2e_wait " Mark "
e2e_keys 6
e2e_wait "三番目：一への返事。"
# The thread ends here: the next topic after a question.
e2e_keys 6
e2e_wait " 次の話題に進みますか？ "
e2e_keys y
e2e_wait "五番目の本文。"
# Put article 5 on the print list.
e2e_keys p
e2e_wait " 印 刷 処 理 "
e2e_keys y
e2e_wait "印刷リストに追加しました"
e2e_keys Space
e2e_wait " 印刷済 "

# Back to the tree: the first unread or marked article (here the marked 4) heads the screen;
# above it and after it, the read ones are light cyan and the marked one green.
e2e_keys Escape
e2e_wait "［#01 雑談ボード］"
e2e_wait "0006【hanako"
[[ "$(e2e_row 2)" == *"0004【saburo"* ]] || e2e_fail "the marked article is not on the first row"
e2e_wait_colour "┃ ┗━0004" 2 7
e2e_expect_colour "┗━0003" 14 0
e2e_expect_colour "0005【taro" 14 0
e2e_expect_colour "┗━0006【" 15 0
for n in 0002 0001; do
  e2e_keys Up
  e2e_wait "$n【"
done
e2e_wait_colour "0001【taro" 14 7
e2e_expect_colour "┣━0002" 14 0
e2e_expect_colour "┃ ┗━0004" 2 0

# Back to the board menu: board 1 is green now (it holds a mark); the cursor is on the mail.
e2e_keys Escape
e2e_wait "［ボード選択メニュー］"
e2e_wait "(0012) #01 雑談ボード"
e2e_expect_colour "(0012) #01 雑談ボード" 2 0

# Q: the print run first. Print: the stand-in gets the list file as one argument.
e2e_keys q
e2e_wait " 印刷選択処理メニュー "
e2e_wait " 終了（印刷ファイルを削除する） "
e2e_keys Enter
for i in $(seq 1 100); do [ -s "$WORK/print.args" ] && break; sleep 0.05; done
e2e_wait "で印刷しました -> "
e2e_keys Space
e2e_wait " 印刷選択処理メニュー "
[ "$(cat "$WORK/print.args")" = "arg:${RES}revuva.lst" ] || e2e_fail "print command got: $(cat "$WORK/print.args")"
iconv -f CP932 -t UTF-8 "$WORK/print.content" | grep -qF "五番目の本文。" || e2e_fail "list file did not hold article 5"
# Delete the list, then the question; yes ends.
e2e_wait_colour "印刷を実行" 15 7
for line in "印刷内容を編集" "終了（印刷ファイルを残す）" "終了（印刷ファイルを削除する）"; do
  e2e_keys Down
  e2e_wait_colour "$line" 15 7
done
e2e_keys Enter
e2e_wait "印刷ファイルを削除しました"
e2e_keys Space
e2e_wait " 終了しますか？ "
[ ! -e "${RES}revuva.lst" ] || e2e_fail "list file not deleted"
e2e_keys y
e2e_wait_exit
e2e_wait "ＺＮＢ ログ・リーダー終了"
[ "$E2E_RC" = 0 ] || e2e_fail "exit status $E2E_RC"
e2e_tty_intact
e2e_pass

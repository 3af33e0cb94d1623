#!/usr/bin/env bash
# The print run at the end of reading in a real terminal: centred again after each resize, edit
# the list with a stand-in editor, a print command that fails (the pane names the interpreter),
# Esc to the question, the menu again on the next Q, and the end keeping the list file.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/terminal_fixture.sh"
REVUVA=$1
SRC=$(cd "$(dirname "$0")/../.." && pwd)

WORK=$(mktemp -d /tmp/revuva-printrun.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cp "$SRC/tests/fixtures/boardmenu_session.log" "$WORK/session.log"
mkdir -p "$WORK/res"
cat >"$WORK/editor-standin" <<SH
#!/bin/sh
for a; do printf 'arg:%s\n' "\$a"; done >>"$WORK/editor.args"
SH
chmod +x "$WORK/editor-standin"

# wait_bar TEXT: until TEXT is under the bar (background 7 in capture-pane -e).
wait_bar() {
  local end=$((SECONDS + E2E_TIMEOUT))
  while ((SECONDS < end)); do
    if e2e_screen_e | python3 -c '
import re, sys
want = sys.argv[1]; bg = None
for line in sys.stdin.read().split("\n"):
    shown = ""
    for part in re.split(r"(\x1b\[[0-9;:]*m)", line):
        if part.startswith("\x1b["):
            for c in [int(x) if x else 0 for x in re.split("[;:]", part[2:-1])] or [0]:
                if c == 0 or c == 49: bg = None
                elif 40 <= c <= 47: bg = c - 40
        else:
            before = len(shown); shown += part
            k = shown.find(want)
            if k >= 0 and k >= before:
                sys.exit(0 if bg == 7 else 1)
sys.exit(1)
' "$1"; then return 0; fi
    sleep 0.05
  done
  e2e_fail "'$1' never came under the bar"
}

cd "$WORK"
E2E_ENV="RES_PATH=$WORK/res/ EDITOR=$WORK/editor-standin" \
  e2e_start 80 25 "$REVUVA" "-lpexit 3;:" session.log
e2e_wait "(0002) 《 電子メール 》"
# Put the first mail on the print list, then back to the board menu.
e2e_keys Enter
e2e_wait "［《 電子メール 》］"
e2e_keys Enter
e2e_wait "お元気ですか。"
e2e_keys p
e2e_wait " 印 刷 処 理 "
e2e_keys y
e2e_wait "印刷リストに追加しました -> /tmp/revuva-"
e2e_keys Space
e2e_wait " 印刷済 "
e2e_keys Escape
e2e_wait "［《 電子メール 》］"
e2e_keys Escape
e2e_wait "［ボード選択メニュー］"

# print_menu_centred COLS ROWS: the menu's first line on row (ROWS - 3) / 2 from column
# (COLS - 34) / 2, its title on the frame's row above.
print_menu_centred() {
  local row=$((($2 - 3) / 2)) col=$((($1 - 34) / 2)) end=$((SECONDS + E2E_TIMEOUT))
  while ((SECONDS < end)); do
    if e2e_row "$row" | grep -qF " 印刷を実行 " && [ "$(e2e_col "印刷を実行")" = $((col + 1)) ] &&
      e2e_row $((row - 1)) | grep -qF " 印刷選択処理メニュー "; then
      return 0
    fi
    sleep 0.05
  done
  e2e_fail "the print-run menu is not centred at $1x$2 (row $row, column $col):
$(e2e_screen)"
}

# Edit: the editor gets the list file.
e2e_keys q
e2e_wait " 印刷選択処理メニュー "
wait_bar " 印刷を実行 "
print_menu_centred 80 25
for size in 132x43 72x14 80x25; do
  e2e_size "${size%x*}" "${size#*x}"
  print_menu_centred "${size%x*}" "${size#*x}"
done
wait_bar " 印刷を実行 "
e2e_keys Down
wait_bar " 印刷内容を編集 "
e2e_keys Enter
for i in $(seq 1 100); do [ -s "$WORK/editor.args" ] && break; sleep 0.05; done
[ "$(cat "$WORK/editor.args" 2>/dev/null)" = "arg:$WORK/res/revuva.lst" ] || e2e_fail "editor got: $(cat "$WORK/editor.args" 2>/dev/null)"
e2e_wait " 印刷選択処理メニュー "

# Print fails: the pane names the command; any key brings the menu back.
wait_bar " 印刷を実行 "
e2e_keys Enter
e2e_wait "exit : 終了コード 3"
e2e_wait "何かキーを押して下さい"
e2e_keys Space
e2e_wait_gone "exit : "
e2e_wait " 印刷選択処理メニュー "

# Esc goes to the question with the list kept; no stays in the board menu.
e2e_keys Escape
e2e_wait " 終了しますか？ "
e2e_keys n
e2e_wait_gone " 終了しますか？ "
e2e_wait_gone " 印刷選択処理メニュー "
# The list still holds the article, so the next Q offers the print run again: end keeping it.
e2e_keys q
e2e_wait " 印刷選択処理メニュー "
wait_bar " 印刷を実行 "
e2e_keys Down
wait_bar " 印刷内容を編集 "
e2e_keys Down
wait_bar " 終了（印刷ファイルを残す） "
e2e_keys Enter
e2e_wait "印刷ファイルを残しました -> /tmp/revuva-"
e2e_keys Space
e2e_wait " 終了しますか？ "
e2e_keys y
e2e_wait_exit
e2e_wait "ＺＮＢ ログ・リーダー終了"
e2e_tty_intact
[ -s "$WORK/res/revuva.lst" ] || e2e_fail "the list file was not kept"
iconv -f CP932 -t UTF-8 "$WORK/res/revuva.lst" | grep -qF "お元気ですか。" || e2e_fail "list file lost the mail"
e2e_pass

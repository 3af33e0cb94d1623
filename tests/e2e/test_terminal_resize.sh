#!/usr/bin/env bash
# Live resize: each screen laid out again at once for 80x25 -> 132x43 -> 72x14 -> 100x30 (board
# menu, tree, viewer with its lines cut again and the same line at the top, a pane, help, the
# question, the line input, the search words), and a shrink while the shell runs.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/terminal_fixture.sh"
REVUVA=$(realpath "$1")

WORK=$(mktemp -d /tmp/revuva-resize.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
mkdir res
terminal_log call.log 30
terminal_log one.log 1
SIZES="132x43 72x14 100x30"

# at_row N TEXT: row N begins with TEXT (after the blanks it may begin with).
at_row() {
  local row
  row=$(e2e_row "$1" | sed 's/^ *//')
  [[ "$row" == "$2"* ]] || e2e_fail "row $1 is '$row', expected '$2...' ($3)"
}
# full_width N COLS: row N is COLS columns wide (a title row with the clock at its end).
full_width() {
  local w
  w=$(e2e_width "$1")
  [ "$w" = "$2" ] || e2e_fail "row $1 is $w columns wide, expected $2"
}
# each_size CHECK: resizes through SIZES, waiting for the clock at the new right edge, then runs
# CHECK COLS ROWS.
each_size() {
  local s c r
  for s in $SIZES; do
    c=${s%x*}
    r=${s#*x}
    e2e_size "$c" "$r"
    local end=$((SECONDS + E2E_TIMEOUT))
    while ((SECONDS < end)) && [ "$(e2e_width 1)" != "$c" ]; do sleep 0.05; done
    sleep 0.2
    "$1" "$c" "$r"
  done
}

E2E_ENV="SHELL=/bin/sh" e2e_start 80 25 "$REVUVA" -rp"$WORK/res/" call.log
e2e_wait "(0030) #21 木構造"

board_menu() {
  at_row 1 "［ボード選択メニュー］" "board menu $1x$2"
  full_width 1 "$1"
  e2e_screen | sed -n 2,4p | grep -qF "(0030) #21 木構造" || e2e_fail "no board line at $1x$2"
}
each_size board_menu

# The question: its frame's top row (with the question) at rows/2 - 2.
e2e_keys q
e2e_wait " 終了しますか？ "
question() { at_row $(($2 / 2 - 2)) "┌" "question $1x$2"; e2e_row $(($2 / 2 - 2)) | grep -qF " 終了しますか？ " || e2e_fail "question not at row $(($2 / 2 - 2))"; }
each_size question
e2e_keys n
e2e_wait_gone " 終了しますか？ "

# Help: 17 lines; centred, or from row 2 with "more" in its footer when they do not fit.
e2e_keys '?'
e2e_wait "ボードのダウンスクロール"
help_pane() {
  local top=$(($2 / 2 - 17 / 2))
  ((17 > $2 - 2)) && top=2
  e2e_row $((top - 1)) | grep -qF "ヘルプ" || e2e_fail "help title not on row $((top - 1)) at $1x$2"
  if ((17 > $2 - 2)); then e2e_screen | grep -qF "続きあり" || e2e_fail "help cut without saying so"; fi
  full_width 1 "$1"
}
each_size help_pane
e2e_keys Escape
e2e_wait_gone "ボードのダウンスクロール"

# The tree: title row, and the lines down to the last row (30 articles).
e2e_size 80 25
e2e_keys Enter
e2e_wait "［#21 木構造］"
tree() {
  at_row 1 "［#21 木構造］" "tree $1x$2"
  full_width 1 "$1"
  local last=$(($2 < 31 ? $2 : 31))
  e2e_row "$last" | grep -qF "$(printf '話題%02d' $((last - 1)))" || e2e_fail "row $last of the tree at $1x$2: $(e2e_row "$last")"
  [ -z "$(e2e_row $((last + 1)))" ] || [ "$last" = "$2" ] || e2e_fail "a tree row below the last line"
}
each_size tree

# The line input: typed text stays, the pane and its field move to the middle.
e2e_size 80 25
e2e_keys w
e2e_wait "タイトル："
e2e_literal "abc"
e2e_wait "タイトル：abc"
line_input() {
  e2e_row $(($2 / 2)) | grep -qF "タイトル：abc" || e2e_fail "the line input is not on row $(($2 / 2)) at $1x$2"
  [ "$(e2e_col "タイトル：abc")" = $(($1 / 2 - 31)) ] || e2e_fail "the line input is at column $(e2e_col "タイトル：abc") at $1x$2"
}
each_size line_input
e2e_keys Escape
e2e_wait_gone "タイトル："
[ -z "$(ls res)" ] || e2e_fail "the abandoned upload file stayed"
# The search words the same way: the pane moves and the words typed stay inside it.
e2e_size 80 25
e2e_keys /
e2e_wait "検索語："
e2e_literal "abc"
e2e_wait "検索語：abc"
search_words() {
  e2e_row $(($2 / 2)) | grep -qF "│ 検索語：abc" || e2e_fail "the search words are not in their pane on row $(($2 / 2)) at $1x$2"
  [ "$(e2e_col "検索語：abc")" = $(($1 / 2 - 31)) ] || e2e_fail "the search words are at column $(e2e_col "検索語：abc") at $1x$2"
  e2e_row $(($2 / 2 - 1)) | grep -qF " 全文検索 " || e2e_fail "no frame above the search words at $1x$2"
}
each_size search_words
e2e_keys Escape
e2e_wait_gone "検索語："

# The viewer, scrolled so that "本文の行 05" is on top (the 150-character line before it takes
# two rows at 80 columns).
e2e_size 80 25
e2e_keys Enter
e2e_on_article 1
for _ in $(seq 12); do e2e_keys Down; done
e2e_wait_gone "Message  #   1"
at_row 2 "本文の行 05" "viewer 80x25"
viewer() {
  at_row 2 "本文の行 05" "viewer $1x$2"
  at_row "$2" "$(printf '本文の行 %02d' $((5 + $2 - 2)))" "viewer $1x$2"
  full_width 1 "$1"
}
each_size viewer
# Back to the top: the long line cut at the width of the moment (100 columns: 100 + 50).
for _ in $(seq 20); do e2e_keys Up; done
e2e_on_article 1
[ "$(e2e_width 8)" = 100 ] && [ "$(e2e_width 9)" = 50 ] || e2e_fail "the long line is not cut at 100: $(e2e_row 8)"
e2e_keys Escape
e2e_wait "［#21 木構造］"

# A shrink while the shell runs: the tree comes back laid out for 72x20, nothing of the shell's.
e2e_size 80 25
e2e_keys '!'
e2e_wait "Exit で REVUVA へ復帰します。"
e2e_size 72 20
e2e_literal "exit"
e2e_keys Enter
e2e_wait_gone "Exit で REVUVA"
e2e_wait "［#21 木構造］"
sleep 0.3
# Article 1 is read now: the tree opens at article 2.
at_row 1 "［#21 木構造］" "tree after the shell"
full_width 1 72
at_row 2 "0002【" "tree after the shell"
at_row 20 "0020【" "tree after the shell"
e2e_screen | grep -q '\$ exit\|^exit' && e2e_fail "the shell's lines stayed"
e2e_keys Escape
e2e_wait "(0030) #21 木構造"
sleep 0.2
board_menu 72 20
e2e_quit_reading
e2e_stop

# A pane: the one that says every article is read, over the board menu, at its fixed place.
E2E_DIR=$(mktemp -d /tmp/revuva-e2e.XXXXXX)
e2e_start 80 25 "$REVUVA" one.log
e2e_wait "(0001) #21 木構造"
e2e_keys Enter
e2e_wait "［#21 木構造］"
e2e_keys Enter
e2e_on_article 1
e2e_keys Escape
e2e_wait "［#21 木構造］"
e2e_keys Escape
e2e_wait "全アーティクルを読み終りました"
pane() {
  e2e_row 11 | grep -qF "全アーティクルを読み終りました" || e2e_fail "pane not on row 11 at $1x$2"
  at_row 10 "┌" "pane $1x$2"
  at_row 12 "└" "pane $1x$2"
  [ "$(e2e_col '┌')" = 11 ] || e2e_fail "pane not at column 11 at $1x$2"
  board_menu_one "$1" "$2"
}
board_menu_one() {
  at_row 1 "［ボード選択メニュー］" "board menu $1x$2"
  full_width 1 "$1"
  e2e_screen | sed -n 2,4p | grep -qF "(0001) #21 木構造" || e2e_fail "no board line at $1x$2"
}
SIZES="132x43 72x14 100x30"
each_size pane
e2e_keys Space
e2e_wait_gone "全アーティクルを読み終りました"
board_menu_one 100 30
e2e_quit_reading
e2e_pass

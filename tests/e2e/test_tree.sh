#!/usr/bin/env bash
# The thread tree in a real terminal: roots and answers with their branches in the right columns,
# writers padded or cut to 16 bytes in brackets, titles on the roots, the first unread article in
# the first row, colours by state, M, C, the board popup (B, Esc) and the jump list of the viewer.
. "$(dirname "$0")/lib.sh"
REVUVA=$1
SRC=$(cd "$(dirname "$0")/../.." && pwd)

WORK=$(mktemp -d /tmp/revuva-tree.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
# Board 21: 1 answered by 2 (answered by 3, answered by 4) and by 5; 6 (a 17-byte writer)
# answered by 7 (a writer of exactly 16 bytes); 8 (a long writer).
cp "$SRC/tests/fixtures/tree_board.log" "$WORK/tree.log"

# Articles 1 and 2 read, 4 read and marked, from a resume file that reopens no position.
e2e_write_resume "$WORK" <<'EOF'
レジューム実行日時＝126/12/20,06:00:00


●●●●●●●●●●ボード境界●●●●●●●●●●
#21 木構造
1,0001
2,0001
4,0005
EOF

# col_in LINE TEXT: display column (1-based) of TEXT in the first screen row holding LINE.
col_in() {
  e2e_screen | python3 -c '
import sys, unicodedata
key, t = sys.argv[1], sys.argv[2]
for line in sys.stdin.read().split("\n"):
    if key in line:
        i = line.find(t)
        w = lambda c: 2 if unicodedata.east_asian_width(c) in "WF" else 1
        print(sum(w(c) for c in line[:i]) + 1 if i >= 0 else 0)
        break
' "$1" "$2"
}

expect_col() {
  local got
  got=$(col_in "$1" "$2")
  [ "$got" = "$3" ] || e2e_fail "'$2' on the row of '$1' is in column $got, expected $3"
}

# A row of the tree, as the terminal shows it: each branch glyph takes two columns, the
# second holding its line piece.
expect_row() {
  local i
  for i in $(seq 1 60); do
    [ "$(e2e_row "$1" | sed 's/ *$//')" = "$2" ] && return 0
    sleep 0.05
  done
  e2e_fail "row $1 is '$(e2e_row "$1")', expected '$2'"
}

cd "$WORK"
e2e_start 80 25 "$REVUVA" tree.log
e2e_wait "(0008) #21 木構造"
e2e_keys Enter
e2e_wait "［#21 木構造］"
[[ "$(e2e_row 1)" == "［#21 木構造］ 白:未読  黄:注目  緑:ﾏｰｸ  水:読了"* ]] || e2e_fail "title: $(e2e_row 1)"

# The first unread article (3) is in the first row; 1 and 2 are above it.
expect_row 2 "┃ ┗━0003【じろう          】"
expect_row 3 "┃   ┗━0004【さぶろう        】"
expect_row 4 "┗━0005【しろう          】"
expect_row 5 "0006【aあいうえおかき 】長い名前の会員"
expect_row 6 "┗━0007【ABCDEFGHIJKLMNOP】"
expect_row 7 "0008【とても長いハンド】三つ目の話題"
e2e_wait_colour "0003" 15 7   # under the cursor
e2e_wait_colour "0004" 2 0    # marked
e2e_wait_colour "0005" 15 0
e2e_wait_colour "0006" 15 0

e2e_keys_apart Up Up
expect_row 2 "0001【たろう          】木の根の話題"
expect_row 3 "┣━0002【はなこ          】"
expect_row 4 "┃ ┗━0003【じろう          】"
e2e_wait_colour "0001" 14 7
e2e_wait_colour "0002" 14 0

# Columns: a branch per level; the closing bracket 18 columns after the opening one, whatever
# the writer.
expect_col "0001" "0001" 1
expect_col "0002" "┣" 1
expect_col "0002" "0002" 3
expect_col "0003" "┃" 1
expect_col "0003" "┗" 3
expect_col "0003" "0003" 5
expect_col "0004" "┃" 1
expect_col "0004" "┗" 5
expect_col "0004" "0004" 7
expect_col "0005" "┗" 1
expect_col "0001" "】" 23
expect_col "0002" "】" 25
expect_col "0003" "】" 27
expect_col "0004" "】" 29
expect_col "0006" "】" 23
expect_col "0007" "】" 25
expect_col "0008" "】" 23
expect_col "0001" "木の根の話題" 25

# M takes the marks away: 4 turns light cyan, the first unread line (3) is on top again.
e2e_keys_apart m
expect_row 2 "┃ ┗━0003【じろう          】"
e2e_wait_colour "0004" 14 0

# C makes everything unread: all white, the list from its first line.
e2e_keys_apart c
expect_row 2 "0001【たろう          】木の根の話題"
e2e_wait_colour "0001" 15 7
e2e_wait_colour "0002" 15 0
e2e_wait_colour "0004" 15 0

# B opens the board popup over the tree; Esc closes it and the tree is as it was.
e2e_keys_apart b
e2e_wait " ボード選択メニュー "
e2e_wait "(0008) #21 木構造"
e2e_keys_apart Escape
e2e_wait_gone " ボード選択メニュー "
expect_row 2 "0001【たろう          】木の根の話題"
expect_row 3 "┣━0002【はなこ          】"

# Enter opens article 1; J lists the tree from its first line; the third line is article 3.
e2e_keys_apart Enter
e2e_wait "一番目の記事の本文です。"
e2e_keys_apart j
e2e_wait " ジャンプ先アーティクル選択メニュー "
e2e_keys_apart Down Down Enter
e2e_wait "三番目の記事の本文です。"
e2e_wait_gone " ジャンプ先アーティクル選択メニュー "
# Back in the tree: 1 and 3 read, the first unread (2) on top.
e2e_keys_apart Escape
e2e_wait "［#21 木構造］"
expect_row 2 "┣━0002【はなこ          】"
e2e_wait_colour "0003" 14 0

# Esc leaves the tree, Q and Y end the reading with the terminal given back.
e2e_keys_apart Escape
e2e_wait "ボード選択メニュー"
e2e_quit_reading
e2e_pass

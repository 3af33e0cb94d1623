#!/usr/bin/env bash
# Search across the articles in a real terminal: / on the board menu, the tree and the viewer find
# the articles that an independent count (the listing's places read back, NFKC, lower case) finds;
# a table of folding cases; the viewer marks the matches and N walks every one of them to the
# last result; Esc during a long search keeps what was found so far.
. "$(dirname "$0")/lib.sh"
REVUVA=$1
SRC=$(cd "$(dirname "$0")/../.." && pwd)
GENLOG=$(dirname "$REVUVA")/genlog
COUNT="$SRC/tests/e2e/search_count.py"

WORK=$(mktemp -d /tmp/revuva-search.XXXXXX)
THROTTLE=""
trap '[ -n "$THROTTLE" ] && kill "$THROTTLE" 2>/dev/null; rm -rf "$WORK"' EXIT
cd "$WORK"

# search WORDS: / on the screen shown, the line input cleared, WORDS typed, Enter.
search() {
  e2e_keys /
  e2e_wait "検索語："
  e2e_keys BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace
  [ -n "$1" ] && e2e_literal "$1"
  sleep 0.2
  e2e_keys Enter
}

# found: the number of results in the title of the result list (waits for it); 0 after the
# pane that says nothing was found (which it closes).
found() {
  local end=$((SECONDS + E2E_TIMEOUT)) n
  while ((SECONDS < end)); do
    n=$(e2e_row 1 | sed -n 's/^［検索結果］ \([0-9]*\)件.*/\1/p')
    [ -n "$n" ] && { echo "$n"; return 0; }
    if e2e_screen | grep -qF "一致するアーティクルはありません"; then
      e2e_keys Enter
      e2e_wait_gone "一致するアーティクルはありません"
      echo 0
      return 0
    fi
    sleep 0.05
  done
  e2e_fail "no search result"
}

expect_found() {  # WORDS EXPECTED
  local got
  search "$1"
  got=$(found)
  [ "$got" = "$2" ] || e2e_fail "'$1' found $got articles, expected $2"
}

# ---- the samples: from the board menu, then the matches in the viewer and N ----
cp "$SRC"/samples/*.log .
"$REVUVA" --list znb-*.log >samples.list
read -r WANT OCC < <(python3 "$COUNT" samples.list ﾎﾟｲﾝﾀ)
[ "$WANT" -gt 1 ] || e2e_fail "the samples should hold ポインタ more than once"
e2e_start 80 25 "$REVUVA" znb-*.log
e2e_wait "ボード選択メニュー"
expect_found ﾎﾟｲﾝﾀ "$WANT"
# The rows: board, number, writer, title, the first matching line.
e2e_screen | grep -q "#12 プログラミ 0118 【TARO" || e2e_fail "result row of article 118"
e2e_colour "#12 プログラミ 0118" | grep -q '^15 7$' || e2e_fail "the cursor row is not highlighted: $(e2e_colour '#12 プログラミ 0118')"
e2e_keys Enter
e2e_wait "End of Article"
# Every match in reverse video, the current one (the first) in yellow.
e2e_wait_colour "ポインタ" 0 11
[ "$(e2e_screen_e | grep -o $'\e\[47m' | wc -l)" -ge 1 ] || e2e_fail "the other matches are not in reverse video"
# N walks every match of every result: the last press says there is none after it.
for ((i = 1; i <= OCC; i++)); do
  e2e_keys N
  sleep 0.3
  if e2e_screen | grep -qF "これより後に一致するアーティクルはありません"; then break; fi
done
[ "$i" = "$OCC" ] || e2e_fail "N reached the end after $i presses; the results hold $OCC matches"
e2e_keys Enter
e2e_wait_gone "これより後に"
e2e_keys Escape
e2e_wait "［検索結果］"
# The results show what was read in light cyan, as the tree does.
e2e_keys Down
e2e_wait_colour "#12 プログラミ 0118" 14 0
# From the viewer of a result: the article's board.
read -r BOARD12 _ < <(python3 "$COUNT" samples.list --board "#12 プログラミング" ﾎﾟｲﾝﾀ)
e2e_keys Enter
e2e_wait "End of Article"
expect_found ﾎﾟｲﾝﾀ "$BOARD12"
e2e_keys Escape
e2e_wait "End of Article"
e2e_keys Escape
e2e_wait "［検索結果］"
e2e_keys Escape
e2e_wait "ボード選択メニュー"
# From the tree of board 12.
for ((i = 0; i < 10; i++)); do
  [ "$(e2e_colour "#12 プログラミング" | cut -d' ' -f2)" = 7 ] && break
  e2e_keys Down
  sleep 0.15
done
e2e_keys Enter
e2e_wait "［#12 プログラミング］"
expect_found "ポインタ C言語" "$(python3 "$COUNT" samples.list --board "#12 プログラミング" ポインタ C言語 | cut -d' ' -f1)"
e2e_keys Escape
e2e_wait "［#12 プログラミング］"
e2e_keys Escape
e2e_wait "ボード選択メニュー"
# The last words are offered again.
e2e_keys /
e2e_wait "検索語：ポインタ C言語"
e2e_keys Escape
e2e_wait_gone "検索語："
e2e_quit_reading
e2e_stop
E2E_DIR=$(mktemp -d /tmp/revuva-e2e.XXXXXX)

# ---- the folding table, from the tree ----
e2e_write_sjis fold.log <<'EOF2'
ZNB ホストへようこそ
0021: xxxxxxxxx検索  ･･･ スキップ
Message  #   1          From: たろう
Time: 95/01/01 12:00:00 Section 21 検索
Subj: 全角の英字

----------------------------------------

ＡＢＣと書きました。

Message  #   2          From: はなこ
Time: 95/01/02 12:00:00 Section 21 検索
Subj: 半角のカナ

----------------------------------------

ｶﾞｲﾄﾞを読みました。

Message  #   3          From: じろう
Time: 95/01/03 12:00:00 Section 21 検索
Subj: 境目

----------------------------------------

ソソ

ご利用ありがとうございました。
EOF2
e2e_start 80 25 "$REVUVA" fold.log
e2e_wait "(0003) #21 検索"
e2e_keys Down Down Down
sleep 0.2
e2e_keys Enter
e2e_wait "［#21 検索］"
while IFS='|' read -r words want; do
  expect_found "$words" "$want"
  if [ "$want" != 0 ]; then
    e2e_keys Escape
    e2e_wait "［#21 検索］"
  fi
done <<'CASES'
abc|1
ａｂｃ|1
ガイド|1
ｶﾞｲﾄﾞ|1
カイト|0
\ソ|0
ｿｿ|1
ＡＢＣ ガイド|0
ＡＢＣ 書き|1
CASES
e2e_keys Escape
e2e_wait "ボード選択メニュー"
e2e_quit_reading
e2e_stop
E2E_DIR=$(mktemp -d /tmp/revuva-e2e.XXXXXX)

# ---- a generated log: every board, one board from the tree, the same board from the viewer ----
"$GENLOG" --seed 3 --size 1500000 >gen.log
"$REVUVA" --list gen.log >gen.list
e2e_start 100 30 "$REVUVA" gen.log
e2e_wait "ボード選択メニュー"
for w in ﾊﾝｶｸ ｍａｒｉ "ポインタ 配列"; do
  read -r want _ < <(python3 "$COUNT" gen.list $w)
  [ "$want" -gt 0 ] || e2e_fail "the generated log should hold '$w'"
  expect_found "$w" "$want"
  e2e_keys Escape
  e2e_wait "ボード選択メニュー"
done
# The fourth board of the list is a numbered one.
e2e_keys_apart Up Up Up Up Up Up Down Down Down
e2e_keys Enter
e2e_wait "白:未読"
BOARD=$(e2e_row 1 | sed -n 's/^［\(.*\)］ 白:未読.*/\1/p')
[ -n "$BOARD" ] || e2e_fail "no board name in the tree's title"
read -r want _ < <(python3 "$COUNT" gen.list --board "$BOARD" ﾎﾟｲﾝﾀ)
expect_found ﾎﾟｲﾝﾀ "$want"
e2e_keys Escape
e2e_wait "［$BOARD］"
e2e_keys Enter
e2e_wait "End of Article"
expect_found ﾎﾟｲﾝﾀ "$want"
e2e_keys Escape
e2e_wait "End of Article"
e2e_keys Escape
e2e_wait "［$BOARD］"
e2e_keys Escape
e2e_wait "ボード選択メニュー"
e2e_quit_reading
e2e_stop
E2E_DIR=$(mktemp -d /tmp/revuva-e2e.XXXXXX)

# ---- Esc during a long search: what was found so far stays ----
"$GENLOG" --seed 9 --size 60000000 >big.log
# On one processor, so that the search runs on one thread.
e2e_start 80 25 taskset -c 0 "$REVUVA" big.log
e2e_wait "ボード選択メニュー" 60
PID=$(pgrep -P "$(e2e_pid)" | head -1)
[ -n "$PID" ] || e2e_fail "no reader process"
search ポインタ
e2e_wait "検索中"
# The reader gets a tenth of the time while the search runs, so that Esc arrives in the middle.
(while kill -STOP "$PID" 2>/dev/null; do sleep 0.09; kill -CONT "$PID"; sleep 0.01; done) &
THROTTLE=$!
sleep 0.3
e2e_keys Escape
e2e_wait "件（中止）" 60
kill "$THROTTLE"
wait "$THROTTLE" 2>/dev/null
THROTTLE=""
kill -CONT "$PID"
PARTIAL=$(e2e_row 1 | sed -n 's/^［検索結果］ \([0-9]*\)件.*/\1/p')
e2e_keys Escape
e2e_wait "ボード選択メニュー"
# The same words again, to the end.
e2e_keys /
e2e_wait "検索語：ポインタ"
e2e_keys Enter
FULL=$(E2E_TIMEOUT=60 found)
[ "$PARTIAL" -ge 1 ] && [ "$PARTIAL" -lt "$FULL" ] || e2e_fail "stopped with $PARTIAL results of $FULL"
e2e_row 1 | grep -qF "（中止）" && e2e_fail "a search run to its end says it was stopped"
e2e_keys Escape
e2e_wait "ボード選択メニュー"
e2e_quit_reading
e2e_pass

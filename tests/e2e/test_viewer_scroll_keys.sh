#!/usr/bin/env bash
# The viewer's scroll distances in a real terminal: Shift+Down and Shift+Up move four lines,
# Shift+PgUp and Shift+PgDn a page of the screen's rows less two, and PgUp, PgDn, 3 and 1 the
# -ss count; the viewer's help opens over the text and the text comes back.
. "$(dirname "$0")/lib.sh"
REVUVA=$1
SRC=$(cd "$(dirname "$0")/../.." && pwd)

WORK=$(mktemp -d /tmp/revuva-viewer-keys.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
# Article 1 of board 12: five header lines, a blank, then "一番目の記事の本文、NN 行目です。" for
# NN = 01 to 40 (line 21 holds the attention word instead) and the end-of-article line.
cp "$SRC/tests/fixtures/viewer_board.log" "$WORK/board.log"
cd "$WORK"

# top_is TEXT: the first text row starts with TEXT (polled: keys are acted on one by one).
top_is() {
  local end=$((SECONDS + E2E_TIMEOUT))
  while ((SECONDS < end)); do
    [[ "$(e2e_row 2)" == "$1"* ]] && return 0
    sleep 0.05
  done
  e2e_fail "row 2 should begin with: $1"
}
body() { printf '一番目の記事の本文、%02d 行目です。' "$1"; }

# 80x16: 15 text rows, a page of 14 lines; -ss 5.
e2e_start 80 16 "$REVUVA" -ss5 board.log
e2e_wait "(0005) #12 テスト会議室"
e2e_keys Enter
e2e_wait "話題Ａ"
e2e_keys Enter
e2e_on_article 1

e2e_keys S-Down
top_is "----------------------------------------"  # line 4
e2e_keys S-Down
top_is "$(body 3)"                                  # line 8
e2e_keys S-Up
top_is "----------------------------------------"
e2e_keys S-Up
e2e_on_article 1

e2e_keys PageUp 3                                   # line 5 is blank: 5 more
top_is "$(body 5)"                                  # line 10
e2e_keys S-PageUp
top_is "$(body 19)"                                 # line 24
e2e_keys PageDown
top_is "$(body 14)"                                 # line 19
e2e_keys 1
top_is "$(body 9)"                                  # line 14
e2e_keys S-PageDown
e2e_on_article 1

# Help over the text (its first rows only, at this height), any key closes it and the text
# is as it was.
e2e_keys '?'
e2e_wait "アーティクルのダウンスクロール"
e2e_wait "［続きあり］"
e2e_keys Space
e2e_wait_gone "アーティクルのダウンスクロール"
e2e_on_article 1
[[ "$(e2e_row 16)" == "$(body 9)"* ]] || e2e_fail "text under the help not back: $(e2e_row 16)"

e2e_keys Escape
e2e_wait "［#12 テスト会議室］"
e2e_keys Escape
e2e_wait "(0005) #12 テスト会議室"
e2e_quit_reading
e2e_pass

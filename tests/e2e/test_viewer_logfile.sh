#!/usr/bin/env bash
# The viewer and the log file under it: a line ended by LF alone keeps all its text (only the
# line end is removed); an article whose bytes are gone from the log (the file shrank) gives the error
# pane and the tree again, and the reader goes on.
. "$(dirname "$0")/lib.sh"
REVUVA=$(realpath "$1")

WORK=$(mktemp -d /tmp/revuva-viewer-log.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

# Board 21 with two roots; article 2's last text line is ended by LF alone (an empty line
# follows, the last of the log).
e2e_write_sjis cut.log <<'LOG'
ZNB ホストへようこそ
0021: xxxxxxxxx木構造  ･･･ スキップ
Message  #   1          From: たろう
Time: 95/01/01 12:00:00 Section 21 木構造
Subj: 一つ目の話題

----------------------------------------

一番目の記事の本文です。

Message  #   2          From: はなこ
Time: 95/01/02 12:00:00 Section 21 木構造
Subj: 二つ目の話題

----------------------------------------

最後の行ＡＢ
LOG
truncate -s -2 cut.log
printf '\n\r\n' >>cut.log
SHRINK=shrinking-log-with-a-rather-long-file-name.log  # too long for the pane with its error
cp cut.log $SHRINK

# --- the last line of the log keeps its last two characters ---
e2e_start 80 25 "$REVUVA" cut.log
e2e_wait "(0002) #21 木構造"
e2e_keys Enter
e2e_wait "二つ目の話題"
e2e_keys_apart Down Enter
e2e_on_article 2
e2e_wait "最後の行ＡＢ"
e2e_keys Escape
e2e_wait "二つ目の話題"
e2e_keys Escape
e2e_wait "(0002) #21 木構造"
e2e_quit_reading
e2e_stop

# --- the log shrinks under the reader: error pane, then the tree again ---
E2E_DIR=$(mktemp -d /tmp/revuva-e2e.XXXXXX)
e2e_start 80 25 "$REVUVA" $SHRINK
e2e_wait "(0002) #21 木構造"
e2e_keys Enter
e2e_wait "二つ目の話題"
truncate -s 300 $SHRINK
e2e_keys_apart Down Enter
e2e_wait "何かキーを押して下さい"
row=$(e2e_row 11)
# The pane holds 56 bytes: the name gives up its start, the error text stays whole.
[ "$row" = "          │  ...${SHRINK: -32} : Input/output error│" ] || e2e_fail "pane text: $row"
[ "${row:10:1}${row:69:1}" = "││" ] || e2e_fail "pane frame broken: $row"
e2e_keys Space
e2e_wait_gone "何かキーを押して下さい"
e2e_wait "［#21 木構造］"
e2e_wait "二つ目の話題"
[[ "$(e2e_row 2)" == "0001【たろう"* ]] || e2e_fail "tree not back: $(e2e_row 2)"
# The article that is still whole opens as before.
e2e_keys Up
sleep 0.3
e2e_keys Enter
e2e_on_article 1
e2e_keys Escape
e2e_wait "［#21 木構造］"
e2e_keys Escape
e2e_wait "(0002) #21 木構造"
e2e_quit_reading
e2e_pass

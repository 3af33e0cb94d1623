#!/usr/bin/env bash
# Several mails from one sender share their number: the resume file gives each its own flags back
# (the second saved line to the second mail), which the tree shows in their colours; and a board
# name longer than 127 bytes in the file is still found.
. "$(dirname "$0")/lib.sh"
REVUVA=$(realpath "$1")

WORK=$(mktemp -d /tmp/revuva-resume-mails.XXXXXX)
trap 'chmod -R u+w "$WORK" 2>/dev/null; rm -rf "$WORK"' EXIT
cd "$WORK"
SECTION=$(printf 'ながいなまえ%.0s' $(seq 1 12))
LONG="#05 $SECTION"
e2e_write_sjis call.log <<EOF
ＺＮＢ ホストへようこそ
MAIN (1-9,H,G,?): N
Private Message  From: ZNB00456 はなこ
Time: 95/07/01 23:00
Subj: Alpha
一通目です。
Private Message  From: ZNB00456 はなこ
Time: 95/07/01 23:05
Subj: Bravo
二通目です。
Private Message  From: ZNB00456 はなこ
Time: 95/07/01 23:10
Subj: Charlie
三通目です。
EDIT (S:end)
0005:          $SECTION  ･･･ スキップ
Message  #0007          From: さくら
Time: 95/07/01 21:10    Section 5 $SECTION
Subj: 長い名前の板
----------------------------------------

本文です。
次のメッセージ (Y/N)? N
EOF
[ "$("$REVUVA" --list call.log | awk -F'\t' '$1=="B" {print $2}' | grep -cxF "$LONG")" = 1 ] ||
  { echo "FAIL: the long board was not analysed: $("$REVUVA" --list call.log)"; exit 1; }
[ "$(printf '%s' "$LONG" | iconv -f UTF-8 -t CP932 | wc -c)" -gt 127 ] || { echo "FAIL: name too short"; exit 1; }

# Bravo, the second mail of 456, was read and marked; Charlie read; Alpha nothing. Article 7 of the
# long board was marked.
e2e_write_resume . <<EOF
レジューム実行日時＝126/12/20,06:00:00


●●●●●●●●●●ボード境界●●●●●●●●●●
《 電子メール 》
456,0010
456,0015
456,0011
●●●●●●●●●●ボード境界●●●●●●●●●●
$LONG
7,0015
EOF

e2e_start 80 25 "$REVUVA" call.log
e2e_wait "ボード選択メニュー"
[ ! -e "(__)｡zZ.｡zZ" ] || e2e_fail "the resume file was not removed after a good read"
e2e_keys_apart Enter
e2e_wait "Charlie"
e2e_wait_colour "Alpha" 15
e2e_wait_colour "Bravo" 2
e2e_expect_colour "Charlie" 14
e2e_keys_apart Escape
e2e_wait "ボード選択メニュー"
e2e_keys_apart Down Down
e2e_keys_apart Enter
e2e_wait "長い名前の板"
e2e_wait_colour "長い名前の板" 2
e2e_keys_apart Escape
e2e_wait "ボード選択メニュー"
e2e_quit_reading
e2e_pass

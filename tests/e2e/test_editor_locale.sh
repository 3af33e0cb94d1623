#!/usr/bin/env bash
# The user's own editor and pager in a UTF-8 locale, with the real vim and less: the reply opens
# first in the user's characters with the log beside it at the article's header, what is typed
# lands in Shift-JIS CR LF, a character Shift-JIS cannot hold brings the pane and loses nothing,
# a reply left unchanged is removed and says so, the pager shows the article's header line at
# the top, the private copies are gone at the end and when a signal ends the reader, and vim
# named by its build (vim.basic) is vim.
. "$(dirname "$0")/lib.sh"
REVUVA=$1
command -v vim >/dev/null && command -v less >/dev/null || { echo "FAIL: vim and less are needed"; exit 1; }

WORK=$(mktemp -d /tmp/revuva-editor-locale.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/res" "$WORK/tmp"

# Board #05: article 123 (its header on line 4), then article 124.
e2e_write_sjis "$WORK/call.log" <<'EOF'
ＺＮＢ ホストへようこそ
MAIN (1-9,H,G,?): N
0005:          ソフトウェア  ･･･ スキップ
Message  #0123          From: さくら
Time: 95/07/01 21:10    Section 5 ソフトウェア
Subj: 新しいエディター
----------------------------------------

エディターを替えました。
表示が速いです。
次のメッセージ (Y/N)? Y
Message  #0124          From: もも
Time: 95/07/01 21:20    Section 5 ソフトウェア
Subj: Re:123) 新しいエディター
----------------------------------------

どれですか？
次のメッセージ (Y/N)? N
EOF
cd "$WORK"

cp932() { printf '%s' "$1" | iconv -f UTF-8 -t CP932; }
hex() { od -An -tx1 | tr -d ' \n'; }
res_files() { (cd res && ls -A | tr '\n' ' '); }
copies() { find "$WORK/tmp" -mindepth 1 | sort | tr '\n' ' '; }

open_123() {
  e2e_keys_apart Down Down
  e2e_keys_apart Enter
  e2e_wait "新しいエディター"
  e2e_keys_apart Enter
  e2e_wait "エディターを替えました。"
}

# vim without the user's settings, no swap file; less without a history file.
ENV="EDITOR=vim\ -u\ NONE\ -i\ NONE\ -N\ -n PAGER=less LESSHISTFILE=- LESS= RES_PATH=./res TMPDIR=$WORK/tmp"
E2E_ENV=$ENV e2e_start 80 25 "$REVUVA" -ns call.log
e2e_wait "ボード選択メニュー"
open_123

# --- R: the reply on top, readable; the log below from the article's header line ---
e2e_keys_apart r
e2e_wait ">エディターを替えました。"
e2e_wait "[Preview][RO]"
[[ "$(e2e_row 1)" == ">Message  #0123"* ]] || e2e_fail "the reply is not the first window: $(e2e_row 1)"
[[ "$(e2e_row 12)" == *"0123_1.#05"* ]] || e2e_fail "row 12 is not the reply's status line: $(e2e_row 12)"
[[ "$(e2e_row 13)" == "Message  #0123"* ]] || e2e_fail "the log window does not start at the header: $(e2e_row 13)"
e2e_screen | grep -qF "エディターを替えました。" || e2e_fail "the log is not readable"
[ "$(stat -c %a "$WORK/tmp"/revuva.*)" = 700 ] || e2e_fail "the private directory is open to others"
[ "$(copies | wc -w)" = 2 ] || e2e_fail "copies: $(copies)"
# Typed in UTF-8, written and closed with :wq (the log window does not keep vim open).
e2e_keys G o
e2e_literal "日本語の返事です"
e2e_keys Escape
e2e_keys :wq Enter
e2e_wait " レスポンスファイル "
e2e_keys_apart y
e2e_wait_gone " レスポンスファイル "
[ "$(res_files)" = "0123_1.#05 " ] || e2e_fail "after R: $(res_files)"
[ "$(tail -c 18 res/0123_1.#05 | hex)" = "$( (cp932 日本語の返事です; printf '\r\n') | hex)" ] ||
  e2e_fail "the typed line in the file: $(tail -c 18 res/0123_1.#05 | od -c)"
grep -qF -- "$(cp932 ">エディターを替えました。")" res/0123_1.#05 || e2e_fail "the quote is not Shift-JIS"
[ "$(grep -c $'\r$' res/0123_1.#05)" = "$(wc -l <res/0123_1.#05)" ] || e2e_fail "a line without CR LF"
e2e_wait "エディターを替えました。"

# --- a character Shift-JIS cannot hold: the pane names the line, nothing is lost ---
e2e_keys_apart r
e2e_wait "[Preview][RO]"
e2e_keys G o
e2e_literal "Grüße"
e2e_keys Escape
e2e_keys :wq Enter
# The quote, then the typed line: as many lines as 0123_1, which had one typed line too.
lines=$(wc -l <res/0123_1.#05)
e2e_wait "$lines 行目にシフトJISにない文字があります"
e2e_wait " 編 集 し 直 す "
grep -qF "Grüße" res/0123_2.#05 || e2e_fail "what was typed is not in the file: $(tail -c 20 res/0123_2.#05 | od -c)"
# Edit again: vim shows what was typed.
e2e_keys_apart Enter
e2e_wait "Grüße"
e2e_keys :wq Enter
e2e_wait " 〓 に 置 き 換 え る "
e2e_keys_apart Down
e2e_keys_apart Enter
e2e_wait " レスポンスファイル "
e2e_keys_apart y
e2e_wait_gone " レスポンスファイル "
[ "$(tail -c 9 res/0123_2.#05 | hex)" = "$( (cp932 "Gr〓〓e"; printf '\r\n') | hex)" ] ||
  e2e_fail "the kept line: $(tail -c 9 res/0123_2.#05 | od -c)"

# --- left unchanged: removed, and a pane says so ---
e2e_keys_apart r
e2e_wait "[Preview][RO]"
e2e_keys :q Enter
e2e_wait "0123_3.#05 : 変更がないため削除しました"
e2e_keys_apart Space
e2e_wait "エディターを替えました。"
[ "$(res_files)" = "0123_1.#05 0123_2.#05 " ] || e2e_fail "an unchanged reply was kept: $(res_files)"

# --- Shift+Enter: less shows the article's header line readably at the top ---
e2e_keys -H 1b 5b 31 33 3b 32 75
e2e_wait "エディターを替えました。"
end=$((SECONDS + E2E_TIMEOUT))
until [[ "$(e2e_row 1)" == "Message  #0123"* ]]; do
  ((SECONDS < end)) || e2e_fail "the pager's first row: $(e2e_row 1)"
  sleep 0.05
done
e2e_keys q
e2e_wait " 未印刷 "
[ "$(copies | wc -w)" = 2 ] || e2e_fail "the log was copied again: $(copies)"

e2e_keys_apart Escape
e2e_wait "新しいエディター"
e2e_keys_apart Escape
e2e_wait "ボード選択メニュー"
e2e_quit_reading
[ -z "$(copies)" ] || e2e_fail "copies left at the end: $(copies)"
e2e_stop

# --- a signal ends the reader: the copies go too ---
E2E_DIR=$(mktemp -d /tmp/revuva-e2e.XXXXXX)
E2E_ENV=$ENV e2e_start 80 25 "$REVUVA" -ns call.log
e2e_wait "ボード選択メニュー"
open_123
e2e_keys -H 1b 5b 31 33 3b 32 75
e2e_wait "Message  #0123"
e2e_keys q
e2e_wait " 未印刷 "
[ "$(copies | wc -w)" = 2 ] || e2e_fail "copies: $(copies)"
pid=$(pgrep -P "$(e2e_pid)" -x revuva) || e2e_fail "no reader process"
kill -TERM "$pid"
e2e_wait_exit
[ "$E2E_RC" = 143 ] || e2e_fail "exit status $E2E_RC after SIGTERM"
e2e_tty_intact
[ -z "$(copies)" ] || e2e_fail "copies left after SIGTERM: $(copies)"
e2e_stop

# --- vim named as its build is installed (Debian's vim.basic): vim's command line, not "-N" ---
VIM_BUILD=$(realpath "$(command -v vim)")
E2E_DIR=$(mktemp -d /tmp/revuva-e2e.XXXXXX)
E2E_ENV="${ENV/EDITOR=vim/EDITOR=$VIM_BUILD}" e2e_start 80 25 "$REVUVA" -ns call.log
e2e_wait "ボード選択メニュー"
open_123
kept=$(res_files)
e2e_keys_apart r
e2e_wait "[Preview][RO]"
[[ "$(e2e_row 1)" == ">Message  #0123"* ]] || e2e_fail "$VIM_BUILD: the reply is not the first window: $(e2e_row 1)"
e2e_keys :qa! Enter
e2e_wait "変更がないため削除しました"
e2e_keys_apart Space
e2e_wait "エディターを替えました。"
[ "$(res_files)" = "$kept" ] || e2e_fail "after $VIM_BUILD left unchanged: $(res_files)"
e2e_keys_apart Escape
e2e_wait "新しいエディター"
e2e_keys_apart Escape
e2e_wait "ボード選択メニュー"
e2e_quit_reading
e2e_pass

#!/usr/bin/env bash
# Responses, new articles and the log view in a real terminal, with a stand-in editor and pager
# that record how they were called: names and sequence numbers, the quote, the command lines
# (the system's form and the "+N" form), keep / delete / Esc asks again, the file removed when
# the editor did not save, the title and the moved-from line, the free board's ruler, the handle
# in Shift-JIS, Shift+Enter, which runs the pager and makes no file, and VISUAL standing in for an
# EDITOR that is not set.
. "$(dirname "$0")/lib.sh"
REVUVA=$1
SRC=$(cd "$(dirname "$0")/../.." && pwd)

WORK=$(mktemp -d /tmp/revuva-writing.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/res" "$WORK/bin"
ln -s "$SRC/tests/e2e/bin/fake-editor" "$WORK/bin/vi"
CONTROL=$WORK/editor-control
ARGS=$WORK/editor-args
PAGER_ARGS=$WORK/pager-args

# Board #05 article 123, board #07 article 1, a mail from ID 456 titled Hello, and a visit of
# the free message board.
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
次のメッセージ (Y/N)? N
0007:          雑談  ･･･ スキップ
Message  #0001          From: もも
Time: 95/07/01 22:00    Section 7 雑談
Subj: 雑談です
----------------------------------------

こんにちは。
次のメッセージ (Y/N)? N
Private Message  From: ZNB00456 はなこ
Time: 95/07/01 23:00
Subj: Hello
メールの本文です。
EDIT (S:end)
《 気軽な伝言板 》
伝言その一です。
*CH01*
EOF
cd "$WORK"

# The article's line in the log, as the analysis gives it (the column after the length).
line_of() { "$REVUVA" --list call.log | awk -F'\t' -v n="$1" -v t="$2" '$1=="A" && $2==n && index($10,t) {print $7; exit}'; }
LINE123=$(line_of 123 新しいエディター)
LINEFREE=$(line_of 1 気軽な伝言板)
[ -n "$LINE123" ] && [ -n "$LINEFREE" ] || { echo "FAIL: the fixture was not analysed as expected"; exit 1; }

# cp932 TEXT: the Shift-JIS bytes of a UTF-8 text.
cp932() { printf '%s' "$1" | iconv -f UTF-8 -t CP932; }
# has FILE TEXT: the file holds the Shift-JIS form of TEXT.
has() { grep -qF -- "$(cp932 "$2")" "$1"; }
editor() { printf '%s\n' "$@" >"$CONTROL"; }
res_files() { (cd res && ls -A); }

# open_123: from the board menu into the viewer on #05 article 123. Lines of the board menu:
# mail, free board, #05, #07; -ns keeps the cursor where it is put.
open_123() {
  e2e_keys_apart Down Down
  e2e_keys_apart Enter
  e2e_wait "新しいエディター"
  e2e_keys_apart Enter
  e2e_wait "エディターを替えました。"
}

export_env="EDITOR=$SRC/tests/e2e/bin/fake-editor FAKE_EDITOR_LOG=$ARGS FAKE_EDITOR_CONTROL=$CONTROL"
export_env+=" PAGER=$SRC/tests/e2e/bin/fake-pager FAKE_PAGER_LOG=$PAGER_ARGS RES_PATH=./res"
export_env+=" USER_HANDLE=たろう"
E2E_ENV=$export_env e2e_start 80 25 "$REVUVA" --editor-sjis -ns call.log
e2e_wait "ボード選択メニュー"

open_123

# --- R: the response file, the editor's command line, keep it ---
editor "FAKE_EDITOR_MODE=append"
e2e_keys_apart r
e2e_wait " レスポンスファイル "
e2e_wait " 使 用 す る "
e2e_keys_apart y
e2e_wait "ハンドルの自動付加"
e2e_keys_apart n
e2e_wait_gone "ハンドルの自動付加"
[ "$(res_files)" = "0123_1.#05" ] || e2e_fail "after R: $(res_files)"
grep -qxF "[call.log] [-$LINE123] [./res/0123_1.#05] " "$ARGS" || e2e_fail "editor arguments: $(cat "$ARGS")"
has res/0123_1.#05 ">エディターを替えました。" || e2e_fail "the quote is missing"
has res/0123_1.#05 ">Message  #0123" || e2e_fail "the header line is not quoted"
grep -q $'^my reply\r$' res/0123_1.#05 || e2e_fail "the editor's text is missing"
[ "$(grep -c $'\r$' res/0123_1.#05)" = "$(wc -l <res/0123_1.#05)" ] || e2e_fail "a line without CR LF"

# --- a second R, Esc asks again, then delete ---
e2e_keys_apart r
e2e_wait " レスポンスファイル "
e2e_keys_apart Escape
e2e_wait " レスポンスファイル "
[ -f res/0123_2.#05 ] || e2e_fail "Esc removed the file"
e2e_keys_apart n
e2e_wait_gone " レスポンスファイル "
[ "$(res_files)" = "0123_1.#05" ] || e2e_fail "delete left: $(res_files)"

# --- the editor leaves without saving: removed, no question, a pane says so ---
editor "FAKE_EDITOR_MODE=untouched"
: >"$ARGS"
e2e_keys_apart r
for i in $(seq 1 100); do [ -s "$ARGS" ] && break; sleep 0.05; done
e2e_wait "0123_2.#05 : 変更がないため削除しました"
e2e_screen | grep -qF "レスポンスファイル" && e2e_fail "asked about an unsaved file"
e2e_keys_apart Space
e2e_wait_gone "変更がないため削除しました"
e2e_wait "エディターを替えました。"
[ "$(res_files)" = "0123_1.#05" ] || e2e_fail "unsaved file kept: $(res_files)"

# --- Esc at the title: no file, no editor, the article as it was ---
: >"$ARGS"
e2e_keys_apart w
e2e_wait "タイトル："
e2e_wait "中止：ＥＳＣ"
e2e_keys_apart Escape
e2e_wait_gone "タイトル："
e2e_wait "エディターを替えました。"
[ "$(res_files)" = "0123_1.#05" ] || e2e_fail "Esc at the title left: $(res_files)"
[ ! -s "$ARGS" ] || e2e_fail "the editor ran after Esc at the title: $(cat "$ARGS")"

# --- an editor that fails is named, and what it wrote is still offered ---
editor "FAKE_EDITOR_MODE=append" "FAKE_EDITOR_STATUS=3"
e2e_keys_apart r
e2e_wait "fake-editor : 終了コード 3"
e2e_keys_apart Space
e2e_wait " レスポンスファイル "
[ -f res/0123_2.#05 ] || e2e_fail "the failing editor's file is gone: $(res_files)"
e2e_keys_apart n
e2e_wait_gone " レスポンスファイル "
[ "$(res_files)" = "0123_1.#05" ] || e2e_fail "delete after a failing editor left: $(res_files)"

# --- the handle, typed in UTF-8, lands in Shift-JIS with CR LF; the editor saved with LF ---
editor "FAKE_EDITOR_MODE=append" "FAKE_EDITOR_ENDING=lf"
e2e_keys_apart r
e2e_wait " レスポンスファイル "
e2e_keys_apart y
e2e_wait "ハンドルの自動付加"
e2e_keys_apart y
e2e_wait_gone "ハンドルの自動付加"
[ -f res/0123_2.#05 ] || e2e_fail "no second response: $(res_files)"
tail -c 20 res/0123_2.#05 | od -c >"$WORK/tail"
[ "$(tail -c $(( $(cp932 たろう | wc -c) + 12 )) res/0123_2.#05 | od -An -tx1 | tr -d ' \n')" = \
  "$( (printf 'my reply\r\n'; cp932 たろう; printf '\r\n') | od -An -tx1 | tr -d ' \n')" ] ||
  e2e_fail "handle ending: $(cat "$WORK/tail")"

# --- Shift+Enter: the pager at the article's line, no file ---
editor "FAKE_EDITOR_MODE=append"
e2e_keys -H 1b 5b 31 33 3b 32 75
for i in $(seq 1 100); do [ -s "$PAGER_ARGS" ] && break; sleep 0.05; done
grep -qxF "[-FA-] [-FE+] [-FJ$LINE123] [call.log] " "$PAGER_ARGS" || e2e_fail "pager arguments: $(cat "$PAGER_ARGS" 2>/dev/null)"
e2e_wait "エディターを替えました。"
[ "$(res_files | wc -l)" = 2 ] || e2e_fail "the log view made a file: $(res_files)"

# --- W from the viewer's board popup on another board, empty title: the moved-from line ---
e2e_keys_apart b
e2e_wait " ボード選択メニュー "
e2e_keys_apart Down Down Down
e2e_keys_apart w
e2e_wait "タイトル："
e2e_keys_apart Enter
e2e_wait " 書き込みファイル "
e2e_keys_apart y
e2e_wait "ハンドルの自動付加"
e2e_keys_apart n
e2e_wait_gone "ハンドルの自動付加"
[ -f res/ent1.#07 ] || e2e_fail "no ent1.#07: $(res_files)"
[ "$(head -n 1 res/ent1.#07)" = "$(cp932 "#05-0123 から移動 | 新しいエディター")"$'\r' ] ||
  e2e_fail "first line: $(head -n 1 res/ent1.#07 | iconv -f CP932 -t UTF-8)"
has res/ent1.#07 ">エディターを替えました。" || e2e_fail "the moved article is not quoted"
e2e_keys_apart Escape
e2e_wait_gone " ボード選択メニュー "

# --- back to the board menu; W on #05 with a title: title line, no quote ---
e2e_keys_apart Escape
e2e_wait "新しいエディター"
e2e_keys_apart Escape
e2e_wait "ボード選択メニュー"
e2e_keys_apart w
e2e_wait "タイトル："
e2e_literal "My title"
e2e_keys_apart Enter
e2e_wait " 書き込みファイル "
e2e_keys_apart y
e2e_wait "ハンドルの自動付加"
e2e_keys_apart n
e2e_wait_gone "ハンドルの自動付加"
[ -f res/ent1.#05 ] || e2e_fail "no ent1.#05: $(res_files)"
[ "$(cat res/ent1.#05)" = $'My title\r\nmy reply\r' ] || e2e_fail "ent1.#05: $(od -c res/ent1.#05 | head)"
tail -n 1 "$ARGS" | grep -qxF "[./res/ent1.#05] " || e2e_fail "editor arguments: $(tail -n 1 "$ARGS")"

# --- the free message board: the ruler and unprefixed lines ---
e2e_keys_apart Up
e2e_keys_apart Enter
e2e_wait "Free Post"
e2e_keys_apart Enter
e2e_wait "伝言その一です。"
e2e_keys_apart r
e2e_wait " レスポンスファイル "
e2e_keys_apart y
e2e_wait "ハンドルの自動付加"
e2e_keys_apart n
e2e_wait_gone "ハンドルの自動付加"
[ -f res/freepost.001 ] || e2e_fail "no freepost.001: $(res_files)"
[ "$(head -n 1 res/freepost.001)" = $'1---+---10----+---20----+---30----+---40----+---50----+---60--64\r' ] ||
  e2e_fail "no ruler: $(head -n 1 res/freepost.001)"
[ "$(sed -n 3p res/freepost.001)" = "$(cp932 伝言その一です。)"$'\r' ] || e2e_fail "the free board's lines carry a prompt"
grep -qF "[call.log] [-$LINEFREE] [./res/freepost.001]" "$ARGS" || e2e_fail "editor arguments: $(tail -n 1 "$ARGS")"

e2e_keys_apart Escape
e2e_wait "Free Post"
e2e_keys_apart Escape
e2e_wait "ボード選択メニュー"
e2e_quit_reading
e2e_stop

# --- an editor known to take "+N" (vi): "+line log upload", in a response directory whose name
# holds blanks, quotes and ';' ---
E2E_DIR=$(mktemp -d /tmp/revuva-e2e.XXXXXX)
ODD="res dir 'q' \"d\"; touch PWNED"
mkdir -p "$WORK/$ODD"
: >"$ARGS"
editor "FAKE_EDITOR_MODE=append"
E2E_ENV="EDITOR=$WORK/bin/vi FAKE_EDITOR_LOG=$ARGS FAKE_EDITOR_CONTROL=$CONTROL" \
  e2e_start 80 25 "$REVUVA" --editor-sjis -ns "-rp$ODD" call.log
e2e_wait "ボード選択メニュー"
open_123
e2e_keys_apart r
e2e_wait " レスポンスファイル "
e2e_keys_apart y
e2e_wait_gone " レスポンスファイル "
sleep 0.3
e2e_screen | grep -qF "ハンドルの自動付加" && e2e_fail "the handle question without a handle set"
grep -qxF "[+$LINE123] [call.log] [$ODD/0123_1.#05] " "$ARGS" || e2e_fail "vi arguments: $(cat "$ARGS")"
[ -f "$WORK/$ODD/0123_1.#05" ] || e2e_fail "no response in the odd directory"
# Shift+Enter without a pager: the editor on the log at the article's line, no file.
e2e_keys -H 1b 5b 31 33 3b 32 75
for i in $(seq 1 100); do [ "$(wc -l <"$ARGS")" -ge 2 ] && break; sleep 0.05; done
tail -n 1 "$ARGS" | grep -qxF "[+$LINE123] [call.log] " || e2e_fail "log view with the editor: $(cat "$ARGS")"
e2e_wait "エディターを替えました。"
[ "$(ls -A "$WORK/$ODD")" = "0123_1.#05" ] || e2e_fail "the log view made a file: $(ls -A "$WORK/$ODD")"
[ -e "$WORK/PWNED" ] && e2e_fail "a name in the command line ran something"
e2e_stop

# --- VISUAL names the editor when EDITOR is not set ---
E2E_DIR=$(mktemp -d /tmp/revuva-e2e.XXXXXX)
: >"$ARGS"
E2E_ENV="VISUAL=$WORK/bin/vi FAKE_EDITOR_LOG=$ARGS FAKE_EDITOR_CONTROL=$CONTROL" \
  e2e_start 80 25 env -u EDITOR "$REVUVA" --editor-sjis -ns -rp./res call.log
e2e_wait "ボード選択メニュー"
open_123
e2e_keys_apart r
e2e_wait " レスポンスファイル "
grep -qF "[+$LINE123] [call.log] [./res/" "$ARGS" || e2e_fail "VISUAL was not the editor: $(cat "$ARGS")"
e2e_keys_apart n
e2e_wait_gone " レスポンスファイル "
e2e_pass

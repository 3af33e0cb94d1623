#!/usr/bin/env bash
# Mail in a real terminal, with a stand-in editor that records how it was called: R on a mail
# (Re: title, the quoted mail, the sender's ID in the name), Esc at the question deletes, the
# handle with CR LF, and W in the board menu with the recipient typed: sysop, znb123, a bad ID
# asked again, Esc.
. "$(dirname "$0")/lib.sh"
REVUVA=$1
SRC=$(cd "$(dirname "$0")/../.." && pwd)

WORK=$(mktemp -d /tmp/revuva-writing-mail.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/res"
ARGS=$WORK/editor-args

e2e_write_sjis "$WORK/call.log" <<'EOF'
ＺＮＢ ホストへようこそ
MAIN (1-9,H,G,?): N
Private Message  From: ZNB00456 はなこ
Time: 95/07/01 23:00
Subj: Hello
メールの本文です。
二行目です。
EDIT (S:end)
EOF
cd "$WORK"
LINEMAIL=$("$REVUVA" --list call.log | awk -F'\t' '$1=="A" && $2==456 {print $7; exit}')
[ -n "$LINEMAIL" ] || { echo "FAIL: the mail was not analysed"; exit 1; }

cp932() { printf '%s' "$1" | iconv -f UTF-8 -t CP932; }
res_files() { (cd res && ls -A | tr '\n' ' '); }

E2E_ENV="REVUVA_EDITOR_SJIS=1 EDITOR=$SRC/tests/e2e/bin/fake-editor FAKE_EDITOR_LOG=$ARGS RES_PATH=./res USER_HANDLE=はなこ" \
  e2e_start 80 25 "$REVUVA" -ns call.log
e2e_wait "ボード選択メニュー"

# --- R on the mail: Re:Hello, the quoted mail, the handle with CR LF ---
e2e_keys_apart Enter
e2e_wait "Hello"
e2e_keys_apart Enter
e2e_wait "メールの本文です。"
e2e_keys_apart r
e2e_wait " レスポンスファイル "
e2e_keys_apart y
e2e_wait "ハンドルの自動付加"
e2e_keys_apart y
e2e_wait_gone "ハンドルの自動付加"
[ -f res/mal00456.#01 ] || e2e_fail "no mal00456.#01: $(res_files)"
want=$( (printf 'Re:Hello\r\n'; cp932 ">Private Message  From: ZNB00456 はなこ"; printf '\r\n'
        cp932 ">Time: 95/07/01 23:00"; printf '\r\n>Subj: Hello\r\n'
        cp932 ">メールの本文です。"; printf '\r\n'; cp932 ">二行目です。"; printf '\r\n'
        printf 'my reply\r\n'; cp932 はなこ; printf '\r\n') | od -An -tx1)
[ "$(od -An -tx1 res/mal00456.#01)" = "$want" ] ||
  e2e_fail "mal00456.#01: $(iconv -f CP932 -t UTF-8 res/mal00456.#01 | od -c | head -20)"
grep -qxF "[call.log] [-$LINEMAIL] [./res/mal00456.#01] " "$ARGS" || e2e_fail "editor arguments: $(cat "$ARGS")"

# --- Esc at the question deletes (mail does not ask again) ---
e2e_keys_apart r
e2e_wait " レスポンスファイル "
e2e_keys_apart Escape
e2e_wait_gone " レスポンスファイル "
sleep 0.2
e2e_screen | grep -qF "ハンドルの自動付加" && e2e_fail "asked for the handle after Esc"
[ "$(res_files)" = "mal00456.#01 " ] || e2e_fail "Esc kept: $(res_files)"

e2e_keys_apart Escape
e2e_wait "Hello"
e2e_keys_apart Escape
e2e_wait "ボード選択メニュー"

# new_mail RECIPIENT: W on the mail board line, the recipient, an empty title, keep, no handle.
new_mail() {
  e2e_keys_apart w
  e2e_wait "送り先ＩＤ（ＩＤ番号）："
  e2e_literal "$1"
  e2e_keys_apart Enter
}
finish_mail() {
  e2e_wait "タイトル："
  e2e_keys_apart Enter
  e2e_wait " 書き込みファイル "
  e2e_keys_apart y
  e2e_wait "ハンドルの自動付加"
  e2e_keys_apart n
  e2e_wait_gone "ハンドルの自動付加"
}

new_mail sysop
finish_mail
[ -f res/mal00000.#01 ] || e2e_fail "sysop: $(res_files)"
[ "$(od -An -tx1 res/mal00000.#01)" = "$(printf '\r\nmy reply\r\n' | od -An -tx1)" ] || e2e_fail "new mail content"
tail -n 1 "$ARGS" | grep -qxF "[./res/mal00000.#01] " || e2e_fail "editor arguments: $(tail -n 1 "$ARGS")"

new_mail znb123
finish_mail
[ -f res/mal00123.#01 ] || e2e_fail "znb123: $(res_files)"

new_mail abc
e2e_wait "ＩＤ番号が誤りです。正しい数値を入力して下さい"
e2e_keys_apart Space
e2e_wait "送り先ＩＤ（ＩＤ番号）："
e2e_literal 77
e2e_keys_apart Enter
finish_mail
[ -f res/mal00077.#01 ] || e2e_fail "asked again: $(res_files)"

# Esc at the recipient: nothing made, the board menu as it was.
e2e_keys_apart w
e2e_wait "送り先ＩＤ（ＩＤ番号）："
e2e_keys_apart Escape
e2e_wait_gone "送り先ＩＤ（ＩＤ番号）："
[ "$(res_files)" = "mal00000.#01 mal00077.#01 mal00123.#01 mal00456.#01 " ] || e2e_fail "after Esc: $(res_files)"

e2e_quit_reading
e2e_pass

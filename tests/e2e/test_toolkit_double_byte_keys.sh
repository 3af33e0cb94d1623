#!/usr/bin/env bash
# A double-byte character typed where a key is awaited is one key: its second byte presses
# nothing. (ス is 83 58, and 58 is 'X', the resume command of the board menu and the viewer.)
. "$(dirname "$0")/lib.sh"
REVUVA=$(realpath "$1")
SRC=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d /tmp/revuva-dbcs-keys.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"  # a resume file written by mistake would land here

bar_on() {
  local row=$1 end=$((SECONDS + E2E_TIMEOUT))
  until e2e_screen_e | sed -n "${row}p" | grep -qF $'\e[47m'; do
    ((SECONDS < end)) || e2e_fail "the bar did not reach row $row"
    sleep 0.05
  done
}

e2e_start 80 25 "$REVUVA" "$SRC/samples/znb-960502.log"
e2e_wait "ボード選択メニュー"
bar_on 2
# The board menu: the character, then Down, which moves the board menu's bar (inside a question
# it would move the question's bar instead).
e2e_literal "ス"
e2e_keys Down
bar_on 3
e2e_screen | grep -qF "レジューム処理" && e2e_fail "the second byte of ス pressed X in the board menu"

# The viewer: the character, then Esc, which goes back to the tree (it would only close a
# question).
e2e_keys Down Down Down Down
bar_on 7
e2e_wait "#12 プログラミング"
e2e_keys Enter
e2e_wait "［#12 プログラミング］"
e2e_keys Enter
e2e_wait "Message  #"
e2e_literal "ス"
e2e_keys Escape
e2e_wait "［#12 プログラミング］"
e2e_screen | grep -qF "Message  #" && e2e_fail "the viewer did not close: the second byte of ス was a key"
e2e_keys Escape
e2e_wait "ボード選択メニュー"
e2e_quit_reading
[ -z "$(ls -A "$WORK")" ] || e2e_fail "files were written: $(ls -A "$WORK")"
e2e_pass
